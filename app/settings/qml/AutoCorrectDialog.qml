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

    property var pendingResolvers: []
    property var answer: null

    readonly property var l10n: EngineContext.l10n.localizations
    readonly property var theme: AppThemes.current
    readonly property var titleStyle: AppThemes.getStyle("h4Regular")
    readonly property var bodyStyle: AppThemes.getStyle("h5Regular")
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
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width - 48 : 400, 440)
    title: fields.editing ? l10n.autoCorrectEdit : l10n.autoCorrectAdd
    Material.background: theme.surface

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
        color: dialog.theme.onSurface
        font.family: dialog.titleStyle ? dialog.titleStyle.renderFamily : font.family
        font.weight: dialog.titleStyle ? dialog.titleStyle.renderWeight : font.weight
        font.pixelSize: dialog.titleStyle ? dialog.titleStyle.pixelSize : 20
    }

    component Field: TextField {
        Layout.fillWidth: true
        leftPadding: 44
        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        color: dialog.theme.onSurface
        font.pixelSize: dialog.bodyStyle ? dialog.bodyStyle.pixelSize : 16
        selectByMouse: true
        // The hint is the only caption the field shows.
        Accessible.name: placeholderText
    }

    contentItem: ColumnLayout {
        spacing: 8

        Field {
            id: originalField

            objectName: "autoCorrectOriginalField"
            placeholderText: dialog.l10n.autoCorrectOriginal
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
                color: dialog.theme.onSurface
            }
        }
        Label {
            objectName: "autoCorrectOriginalError"
            Layout.fillWidth: true
            visible: fields.originalRejected
            text: dialog.l10n.autoCorrectLettersOnly
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: dialog.theme.error
            font.pixelSize: 12
        }
        Field {
            id: replacementField

            objectName: "autoCorrectReplacementField"
            placeholderText: dialog.l10n.autoCorrectReplacement
            text: fields.replacement
            onTextEdited: fields.replacement = text
            onAccepted: dialog.submit()

            WidgetIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "find_replace"
                size: 20
                color: dialog.theme.onSurface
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
            text: dialog.l10n.cancel
            font.bold: true
            Material.foreground: dialog.theme.onSurface
            Layout.bottomMargin: 16
            onClicked: dialog.cancel()
        }
        Button {
            id: confirmButton

            objectName: "autoCorrectDialogConfirm"
            text: fields.editing ? dialog.l10n.autoCorrectSaveButton : dialog.l10n.autoCorrectAddButton
            enabled: fields.valid
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            onClicked: dialog.submit()
            background: Rectangle {
                implicitWidth: 64
                implicitHeight: 40
                radius: 8
                color: confirmButton.enabled ? dialog.theme.primary
                                             : Qt.rgba(dialog.theme.onSurface.r, dialog.theme.onSurface.g,
                                                       dialog.theme.onSurface.b, 0.12)
            }
            contentItem: Text {
                text: confirmButton.text
                font: confirmButton.font
                color: confirmButton.enabled ? dialog.theme.onPrimary
                                             : Qt.rgba(dialog.theme.onSurface.r, dialog.theme.onSurface.g,
                                                       dialog.theme.onSurface.b, 0.38)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
            }
        }
    }
}
