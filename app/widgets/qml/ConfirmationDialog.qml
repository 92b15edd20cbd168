import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta

// A modal question with a cancel and a confirm button, centred over the
// window of the item it is declared in:
//     ConfirmationDialog {
//         id: confirm
//         title: Tr.exportAttachmentConfirmation
//         message: Tr.exportAttachmentNoticeShort
//         cancelLabel: Tr.cancel
//         confirmLabel: Tr.confirm
//     }
//     confirm.ask().then(result => { if (result === true) ... })
// ask() opens it and yields true (confirm), false (cancel) or undefined
// (dismissed by a tap outside or the escape key); `answered` carries the
// same value. Callers act on true only.
//
// With both `dontShowAgain` (its text) and `callback`, the dialog shows a
// don't-show-again box whose value is `dontShowAgainChecked` (the opposite
// of the preference "confirmation required"). Ticking it to v calls
// callback(!v), the value of "required" to store; when the callback answers
// a promise, the box shows v once that promise resolves, and stays as it
// was when it fails. The dialog stays open.
Dialog {
    id: dialog

    property string message: ""
    property string cancelLabel: ""
    property string confirmLabel: ""
    property string dontShowAgain: ""
    // The function the don't-show-again box calls (see above).
    property var callback: null
    property bool dontShowAgainChecked: false
    // The confirm button's colour; the primary colour unless the question
    // is about something that cannot be undone.
    property color confirmColor: Theme.primary

    // The answer of the current question: true, false or undefined.
    property var answer: undefined
    // The resolve functions of the promises ask() returned.
    property var pendingResolvers: []

    readonly property bool showsDontShowAgain: dontShowAgain !== "" && typeof callback === "function"
    readonly property textStyle titleStyle: Theme.h4Regular
    readonly property textStyle bodyStyle: Theme.h5Regular

    signal answered(var result)

    function ask() {
        answer = undefined
        open()
        return new Promise(resolve => { pendingResolvers = pendingResolvers.concat([resolve]) })
    }

    function finish(result) {
        answer = result
        close()
    }

    function changeDontShowAgain(ticked) {
        const required = !ticked
        // The owner's function (QML has no function type to declare it with).
        const store = dialog.callback
        const reply = store(required)
        if (reply && typeof reply.then === "function")
            reply.then(() => { dialog.dontShowAgainChecked = ticked }, () => {})
        else
            dialog.dontShowAgainChecked = ticked
    }

    objectName: "confirmationDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // The dialog takes the keys while open, so that Escape dismisses it
    // rather than reaching the page under it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width - 48 : 400, 480)
    Material.background: Theme.surface

    onClosed: {
        const result = answer
        const resolvers = pendingResolvers
        pendingResolvers = []
        answered(result)
        for (const resolve of resolvers)
            resolve(result)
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

    contentItem: ColumnLayout {
        spacing: 0

        Label {
            objectName: "confirmationMessage"
            Layout.fillWidth: true
            text: dialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.onSurface
            font.family: dialog.bodyStyle ? dialog.bodyStyle.renderFamily : font.family
            font.weight: dialog.bodyStyle ? dialog.bodyStyle.renderWeight : font.weight
            font.pixelSize: dialog.bodyStyle ? dialog.bodyStyle.pixelSize : 16
        }

        Item {
            Layout.preferredHeight: 20
        }

        RowLayout {
            objectName: "dontShowAgainRow"
            Layout.alignment: Qt.AlignRight
            visible: dialog.showsDontShowAgain
            spacing: 4

            ContactListCheckBox {
                objectName: "dontShowAgainBox"
                value: dialog.dontShowAgainChecked
                Accessible.name: dialog.dontShowAgain
                onChangeRequested: ticked => dialog.changeDontShowAgain(ticked)
            }
            Label {
                text: dialog.dontShowAgain
                textFormat: Text.PlainText
                color: Theme.onSurface
                font.family: dialog.bodyStyle ? dialog.bodyStyle.renderFamily : font.family
                font.pixelSize: dialog.bodyStyle ? dialog.bodyStyle.pixelSize : 16
                font.bold: true
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        layoutDirection: Qt.LeftToRight

        Item {
            Layout.fillWidth: true
        }

        Button {
            objectName: "confirmationCancel"
            flat: true
            text: dialog.cancelLabel
            font.bold: true
            font.pixelSize: dialog.bodyStyle ? dialog.bodyStyle.pixelSize : 16
            Material.foreground: Theme.onSurface
            Layout.bottomMargin: 16
            onClicked: dialog.finish(false)
        }
        Button {
            id: confirmButton
            objectName: "confirmationConfirm"
            text: dialog.confirmLabel
            font.pixelSize: dialog.bodyStyle ? dialog.bodyStyle.pixelSize : 16
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            onClicked: dialog.finish(true)
            background: Rectangle {
                implicitWidth: 64
                implicitHeight: 40
                radius: 8
                color: dialog.confirmColor
            }
            contentItem: Text {
                text: confirmButton.text
                font: confirmButton.font
                color: Theme.onPrimary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
            }
        }
    }
}
