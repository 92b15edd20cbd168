pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The dialog that adds a replacement, or edits one:
//     dialog.ask(null).then(result => ...)                 // add
//     dialog.ask({key: "teh", replacement: "the"}).then(...) // edit
// ask() yields {original, replacement} (both trimmed) when confirmed, null
// when cancelled or dismissed. The word to replace must be one word of
// letters and digits; the confirm button follows the fields.
Dialog {
    id: dialog

    // The resolve functions of the promises ask() returned.
    property var pendingResolvers: []
    // The entry given, {key, replacement}, or null when cancelled.
    property var answer: null
    readonly property textStyle titleStyle: Theme.h4Regular
    readonly property textStyle bodyStyle: Theme.h5Regular
    // The fields and their checks, for tests.
    readonly property AutoCorrectDialogState dialogState: fields

    function ask(initial) {
        fields.reset()
        if (initial)
            fields.edit(initial.key, initial.replacement)
        answer = null
        open()
        return new Promise(resolve => { pendingResolvers = pendingResolvers.concat([resolve]) })
    }

    function submit() {
        const result = fields.result()
        if (!result)
            return
        answer = result
        close()
    }

    function cancel() {
        answer = null
        close()
    }

    objectName: "autoCorrectDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width - 48 : 400, 440)
    title: fields.editing ? Tr.autoCorrectEdit : Tr.autoCorrectAdd
    Material.background: Theme.surface

    onOpened: originalField.forceActiveFocus()
    onClosed: {
        const result = answer
        const resolvers = pendingResolvers
        pendingResolvers = []
        for (const resolve of resolvers)
            resolve(result)
    }

    AutoCorrectDialogState {
        id: fields
    }

    header: Label {
        text: dialog.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 0
        color: Theme.onSurface
        font.family: dialog.titleStyle ? dialog.titleStyle.renderFamily : font.family
        font.weight: dialog.titleStyle ? dialog.titleStyle.renderWeight : font.weight
        font.pixelSize: dialog.titleStyle ? dialog.titleStyle.pixelSize : 20
    }

    component Field: TextField {
        Layout.fillWidth: true
        leftPadding: 44
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        color: Theme.onSurface
        font.pixelSize: dialog.bodyStyle ? dialog.bodyStyle.pixelSize : 16
        selectByMouse: true
        // The hint is the only caption the field shows.
        Accessible.name: placeholderText
    }

    contentItem: fieldsContent
    // A property of its own: an id in the deferred contentItem makes it immediate.
    readonly property Item fieldsContent: ColumnLayout {
        spacing: 8

        Field {
            id: originalField

            objectName: "autoCorrectOriginalField"
            placeholderText: Tr.autoCorrectOriginal
            text: fields.original
            onTextEdited: fields.original = text
            onAccepted: replacementField.forceActiveFocus()
            KeyNavigation.tab: replacementField

            WidgetIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "spellcheck"
                size: 20
                color: Theme.onSurface
            }
        }
        Label {
            objectName: "autoCorrectOriginalError"
            Layout.fillWidth: true
            visible: fields.originalRejected
            text: Tr.autoCorrectLettersOnly
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
            font.pixelSize: 12
        }
        Field {
            id: replacementField

            objectName: "autoCorrectReplacementField"
            placeholderText: Tr.autoCorrectReplacement
            text: fields.replacement
            onTextEdited: fields.replacement = text
            onAccepted: dialog.submit()

            WidgetIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "find_replace"
                size: 20
                color: Theme.onSurface
            }
        }
    }

    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }

        Button {
            objectName: "autoCorrectDialogCancel"
            flat: true
            text: Tr.cancel
            font.bold: true
            Material.foreground: Theme.onSurface
            Layout.bottomMargin: 16
            onClicked: dialog.cancel()
        }
        Button {
            id: confirmButton

            objectName: "autoCorrectDialogConfirm"
            text: fields.editing ? Tr.autoCorrectSaveButton : Tr.autoCorrectAddButton
            enabled: fields.valid
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            onClicked: dialog.submit()
            background: Rectangle {
                implicitWidth: 64
                implicitHeight: 40
                radius: 8
                color: confirmButton.enabled ? Theme.primary
                                             : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
                                                       Theme.onSurface.b, 0.12)
            }
            contentItem: Text {
                text: confirmButton.text
                font: confirmButton.font
                color: confirmButton.enabled ? Theme.onPrimary
                                             : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
                                                       Theme.onSurface.b, 0.38)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
            }
        }
    }
}
