pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Shell

// The shell's floating add button (contacts): a circle with a plus, 8 pixels
// from the end edge and `bottomMargin` above the bottom; a tap opens the
// sheet with "Create Group" and "Add Contact".
// An item rather than a button: Qt 6.4 gives its buttons their own role
// whatever the view says, and this one is a menu button to assistive
// technology. Tab reaches it; Enter and Space open the sheet.
Item {
    id: button

    required property ResponsiveShellState shellState
    property real bottomMargin: 8
    readonly property textStyle rowStyle: Theme.linkButtonMediumStrong

    objectName: "shellAddButton"
    // The plus has no caption: the button is named after the choices it opens.
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: Tr.createGroup + ", " + Tr.addContact
    Accessible.onPressAction: addSheet.open()
    activeFocusOnTab: true
    Keys.onReturnPressed: addSheet.open()
    Keys.onEnterPressed: addSheet.open()
    Keys.onSpacePressed: addSheet.open()
    width: 56
    height: 56
    anchors.right: parent ? parent.right : undefined
    anchors.rightMargin: 8
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: bottomMargin

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 230 / 255)
        border.width: button.activeFocus ? 3 : 0
        border.color: Theme.onSurface
    }
    WidgetIcon {
        anchors.centerIn: parent
        name: "add"
        size: 24
        color: Theme.onPrimary
    }
    TapHandler {
        onTapped: addSheet.open()
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    // A dialog for its name: the title reaches assistive technology, no
    // title bar shows.
    Dialog {
        id: addSheet
        objectName: "shellAddSheet"
        parent: Overlay.overlay
        title: Tr.createGroup + ", " + Tr.addContact
        header: null
        footer: null
        modal: true
        // Takes the keyboard on opening, on its first entry: Tab and the
        // arrow keys move between the entries, Enter and Space choose one,
        // Escape closes the sheet.
        focus: true
        width: parent ? parent.width : 0
        // Without an explicit height the popup keeps the height it had
        // before its rows were laid out (the padding alone) and shows an
        // empty strip.
        height: implicitHeight
        x: 0
        y: parent ? parent.height - height : 0
        padding: 8
        background: Rectangle {
            radius: 16
            color: Theme.surface
        }

        // The chosen entry opens its page once the sheet has closed: closing
        // gives the keyboard back to what had it before the sheet, which
        // would otherwise take it from the field of the page just opened.
        // Closed without a choice, the sheet gives it to the add button.
        property string chosen
        onClosed: {
            const choice = chosen
            chosen = ""
            if (choice === "createGroup")
                button.shellState.createGroup()
            else if (choice === "addContact")
                button.shellState.addContact()
            else
                button.forceActiveFocus(Qt.TabFocusReason)
        }

        contentItem: sheetContent
        // A property of its own: an id in the deferred contentItem makes it immediate.
        readonly property Item sheetContent: Column {
            Repeater {
                model: [
                    { name: "createGroup", icon: "group_add", label: Tr.createGroup },
                    { name: "addContact", icon: "person_add", label: Tr.addContact },
                ]

                ItemDelegate {
                    id: row
                    // An entry: {name, icon, label}.
                    required property var modelData
                    required property int index
                    objectName: "addSheet_" + modelData.name
                    width: addSheet.availableWidth
                    focus: index === 0
                    // A delegate takes no focus unless told: each entry is a
                    // stop of Tab and of the arrows.
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: modelData.label
                    Keys.onUpPressed: row.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    Keys.onDownPressed: row.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    onClicked: {
                        addSheet.chosen = modelData.name
                        addSheet.close()
                    }
                    FocusRing {
                        gap: -2
                        cornerRadius: 8
                        shown: row.visualFocus
                    }
                    contentItem: Row {
                        spacing: 16
                        WidgetIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.modelData.icon
                            size: 20
                            color: Theme.primary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.label
                            textFormat: Text.PlainText
                            color: Theme.onSurface
                            font.family: button.rowStyle ? button.rowStyle.renderFamily : font.family
                            font.weight: button.rowStyle ? button.rowStyle.renderWeight : font.weight
                            font.pixelSize: button.rowStyle ? button.rowStyle.pixelSize : 16
                        }
                    }
                }
            }
        }
    }
}
