pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// An address field of the composer (To, Cc, Bcc): the committed addresses
// as chips, then the text input with its suggestion list. The field keeps
// `controller` in step with what it shows after every keystroke. Chips are
// dragged between fields; a field takes only chips of another field and is
// highlighted while one hovers over it. In a recipient row the row asks
// `flow` for the field's height at the widths it tries.
FocusScope {
    id: field

    required property MailAddressController controller
    // The compose link (MailComposeLink) that suggests addresses and
    // expands groups.
    property QtObject link: null
    property bool autofocus: false
    // The input's accessible name (the field's label).
    property string label: ""
    // Where Tab and Shift+Tab go from the input when that is not the next or
    // previous control in the focus chain (a row's actions stand in another
    // order than they are made in); null: the chain's.
    property Item nextTab: null
    property Item previousTab: null
    readonly property MailRecipientFlow flow: chipFlow
    readonly property MailRecipientFieldState fieldState: recipients
    readonly property TextField input: entry
    // The field's first stop of Tab: its first chip's delete button, or
    // the input when it has no chip.
    readonly property Item firstStop: chipRepeater.count > 0 && field.firstRemove !== null ? field.firstRemove : entry
    // The first chip's delete button, which that chip sets.
    property Item firstRemove: null
    readonly property MailRecipientRow row: field.parent as MailRecipientRow
    readonly property bool suggesting: recipients.suggestions.length > 0 && entry.activeFocus
    // The suggestion the keyboard highlights.
    property int highlighted: 0
    property bool dropHover: false
    // The room below the input when the suggestions opened.
    property real listRoom: 280

    objectName: "mailRecipientField"
    implicitWidth: 240
    implicitHeight: chipFlow.implicitHeight

    Component.onCompleted: {
        if (field.autofocus)
            entry.forceActiveFocus()
    }

    MailRecipientFieldState {
        id: recipients
        controller: field.controller
        link: field.link
        onInputReplaced: {
            entry.text = recipients.input
            entry.cursorPosition = entry.length
        }
        onFocusRequested: entry.forceActiveFocus()
        onSuggestionsChanged: field.highlighted = 0
    }

    Rectangle {
        objectName: "mailRecipientDropHighlight"
        anchors.fill: parent
        radius: 8
        color: field.dropHover ? PaneStyle.activeSurface(AppThemes.current, true) : "transparent"
    }

    // A tap anywhere in the field (beside the chips) focuses the input; a
    // screen reader reaches the input itself.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
        onClicked: entry.forceActiveFocus()
    }

    DropArea {
        anchors.fill: parent
        keys: ["mervanta/mail-recipient"]
        onEntered: (drag) => {
            const chip = drag.source as MailRecipientChip
            drag.accepted = chip !== null && recipients.canAccept(chip.fieldState)
            field.dropHover = drag.accepted
        }
        onExited: field.dropHover = false
        onDropped: (drop) => {
            field.dropHover = false
            const chip = drop.source as MailRecipientChip
            if (chip !== null && recipients.acceptDrop(chip.address, chip.fieldState))
                drop.accept(Qt.MoveAction)
            else
                drop.accepted = false
        }
    }

    MailRecipientFlow {
        id: chipFlow
        width: field.width
        rightToLeft: field.LayoutMirroring.enabled

        Repeater {
            id: chipRepeater

            model: recipients.chips
            MailRecipientChip {
                id: chip

                required property string modelData
                fieldState: recipients
                address: modelData
                maxWidth: Math.min(field.width, 340)
                // Shift+Tab from the first chip goes where it goes from
                // the input of a field without chips.
                previousTab: index === 0 ? field.previousTab : null
                onFocusHandedBack: entry.forceActiveFocus(Qt.TabFocusReason)
                Binding {
                    target: field
                    property: "firstRemove"
                    value: chip.removeButton
                    when: chip.index === 0
                }
            }
        }

        TextField {
            id: entry
            objectName: "mailRecipientInput"
            implicitHeight: 40
            leftPadding: 4
            rightPadding: 4
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignLeft
            font.pixelSize: 14
            background: null
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            EnterKey.type: Qt.EnterKeyDone
            Accessible.name: field.label
            KeyNavigation.tab: field.nextTab
            KeyNavigation.backtab: chipRepeater.count > 0 ? null : field.previousTab

            onTextEdited: {
                recipients.type(entry.text)
                recipients.requestSuggestions()
            }
            onActiveFocusChanged: {
                if (!entry.activeFocus)
                    recipients.commit()
            }
            onAccepted: {
                if (field.suggesting)
                    recipients.choose(field.highlighted)
                else
                    recipients.commit()
            }
            Keys.onDownPressed: (event) => {
                event.accepted = field.suggesting
                if (field.suggesting)
                    field.highlighted = (field.highlighted + 1) % recipients.suggestions.length
            }
            Keys.onUpPressed: (event) => {
                event.accepted = field.suggesting
                if (field.suggesting) {
                    const count = recipients.suggestions.length
                    field.highlighted = (field.highlighted + count - 1) % count
                }
            }
        }
    }

    // The suggestions hang from the input's bottom start corner and follow
    // it; tapping one leaves the focus in the input.
    Popup {
        id: popup
        objectName: "mailSuggestionPopup"
        parent: entry
        y: entry.height
        x: field.LayoutMirroring.enabled ? entry.width - popup.width : 0
        width: field.row ? field.row.suggestionWidth : field.width
        padding: 0
        focus: false
        closePolicy: Popup.NoAutoClose
        visible: field.suggesting
        onAboutToShow: {
            const bottom = entry.mapToItem(null, 0, entry.height).y
            field.listRoom = field.Window.height > 0 ? field.Window.height - bottom : 280
        }

        contentItem: MailSuggestionList {
            available: field.listRoom
            suggestions: recipients.suggestions
            highlighted: field.highlighted
            onChosen: (index) => recipients.choose(index)
        }
    }
}
