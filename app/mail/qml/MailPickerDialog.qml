pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The pop-out window's recipient picker: a search field over the matching
// suggestions, each with a check box; Confirm reports true, Cancel false.
Dialog {
    id: dialog

    required property MailPickerDialogState picker

    // The height of the window the dialog opens over.
    readonly property real windowHeight: Overlay.overlay ? Overlay.overlay.height : 0

    objectName: "mailPickerDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    title: Tr.selectContact
    closePolicy: Popup.CloseOnEscape
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    onRejected: dialog.picker.answer(false)
    onAccepted: dialog.picker.answer(true)

    footer: Item {
        implicitHeight: 56
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Button {
                objectName: "mailPickerCancel"
                flat: true
                text: Tr.cancel
                onClicked: dialog.reject()
            }
            Button {
                objectName: "mailPickerConfirm"
                highlighted: true
                text: Tr.confirm
                onClicked: dialog.accept()
            }
        }
    }

    contentWidth: 480
    contentHeight: Math.min(Math.max(0.7 * dialog.windowHeight, 320), 620)

    Column {
        anchors.fill: parent
        spacing: 8

        TextField {
            id: search
            objectName: "mailPickerSearch"
            width: parent.width
            focus: true
            placeholderText: Tr.search
            Accessible.name: Tr.search
            leftPadding: 36
            text: dialog.picker.query
            onTextEdited: dialog.picker.query = search.text
            WidgetIcon {
                name: "search"
                size: 20
                color: Theme.onSurfaceVariant
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        ListView {
            objectName: "mailPickerList"
            width: parent.width
            height: parent.height - search.height - 8
            clip: true
            model: dialog.picker
            delegate: CheckDelegate {
                id: row

                required property int index
                required property string title
                required property string alias
                required property string displayName
                required property bool isGroup
                required property bool ticked

                width: ListView.view.width
                checkState: row.ticked ? Qt.Checked : Qt.Unchecked
                Accessible.name: row.title
                onClicked: dialog.picker.toggle(row.index)
                contentItem: Row {
                    spacing: 12
                    ContactAvatarRaw {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36
                        height: 36
                        personName: row.displayName
                        alias: row.alias
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.width - 120
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: row.title
                            color: Theme.onSurface
                            font.pixelSize: 14
                            font.weight: Font.Medium
                        }
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            text: row.isGroup ? Tr.group : row.alias
                            color: Theme.onSurfaceVariant
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }
}
