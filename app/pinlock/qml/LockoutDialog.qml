pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.PinLock

// The lock time-out choice: the seven time-outs with the stored one
// selected; choosing stores it and closes, "Cancel" closes unchanged.
Page {
    id: page

    required property RoutePage route
    // The dialog's state, for tests.
    readonly property LockoutDialogState dialogState: dialog

    objectName: "lockoutDialog"
    background: Rectangle { color: "#80000000" }

    LockoutDialogState {
        id: dialog

        objectName: "lockoutDialogState"
        onClosed: EngineContext.router.maybePop()
        onFailed: (detail) => errorText.text = Tr.errorMessage(detail)
    }

    Pane {
        anchors.centerIn: parent
        width: Math.min(360, page.width - 32)
        Material.elevation: 8

        ColumnLayout {
            anchors.fill: parent
            spacing: 4

            Label {
                text: Tr.lockTimeout
                font.pixelSize: 20
                textFormat: Text.PlainText
                Layout.bottomMargin: 8
            }
            Repeater {
                model: dialog.optionKeys

                RadioButton {
                    required property string modelData
                    required property int index

                    objectName: "timeout_" + modelData
                    Layout.fillWidth: true
                    // A name the catalogue does not know is shown unchanged.
                    text: (Tr[modelData] !== undefined ? Tr[modelData] : modelData).toUpperCase()
                    checked: index === dialog.selectedIndex
                    onClicked: dialog.choose(index)
                }
            }
            Label {
                id: errorText

                Layout.fillWidth: true
                visible: text !== ""
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            Button {
                objectName: "cancelButton"
                Layout.alignment: Qt.AlignRight
                flat: true
                text: Tr.cancel
                onClicked: EngineContext.router.maybePop()
            }
        }
    }
}
