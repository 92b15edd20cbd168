import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta
import Mervanta.Settings

// The value dialog of the advanced settings: one text checked on sending by
// the validator of its kind; a secret value is masked and has an eye button.
//     dialog.ask(title, kind, initial, hint, secret, (text) => save(text))
Dialog {
    id: dialog

    property string hint: ""
    // The function ask() was given, called with the saved text.
    property var saveAction: null
    readonly property SetConfigValueState valueState: fields
    readonly property alias field: valueField

    function ask(titleText, kind, initial, hintText, secret, save) {
        title = titleText
        fields.kind = kind
        fields.secret = secret
        fields.hidden = secret
        hint = hintText
        saveAction = save
        valueField.text = initial
        open()
    }

    function submit() {
        if (fields.submit(valueField.text))
            close()
    }

    objectName: "setConfigValueDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard on opening: Escape closes it, Tab stays in it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width - 48 : 400, 400)
    padding: 16
    Material.background: Theme.surface
    background: Rectangle { radius: 12; color: Theme.surface }
    Overlay.modal: DialogBackdrop {}

    onOpened: valueField.forceActiveFocus()

    SetConfigValueState {
        id: fields

        onSaved: (text) => { if (dialog.saveAction) dialog.saveAction(text) }
    }

    Flickable {
        anchors.fill: parent
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column

            width: parent.width
            spacing: 12

            Label {
                Layout.fillWidth: true
                text: dialog.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                font.pixelSize: 18
                color: Theme.onSurface
            }
            TextField {
                id: valueField

                objectName: "configValueField"
                Layout.fillWidth: true
                placeholderText: dialog.hint
                echoMode: fields.hidden ? TextInput.Password : TextInput.Normal
                inputMethodHints: fields.numeric ? Qt.ImhDigitsOnly
                                                 : (fields.kind === "url" ? Qt.ImhUrlCharactersOnly : Qt.ImhNone)
                rightPadding: fields.secret ? 44 : 12
                selectByMouse: true
                color: Theme.onSurface
                Accessible.name: placeholderText
                onAccepted: dialog.submit()

                AbstractButton {
                    objectName: "configValueEye"
                    visible: fields.secret
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 32
                    implicitHeight: 32
                    Accessible.role: Accessible.Button
                    // The field's hint names the eye, which shows or hides its text.
                    Accessible.name: dialog.hint
                    Accessible.checkable: true
                    Accessible.checked: !fields.hidden
                    onClicked: fields.hidden = !fields.hidden
                    contentItem: Item {
                        WidgetIcon {
                            anchors.centerIn: parent
                            name: fields.hidden ? "visibility" : "visibility_off"
                            size: 20
                            color: Theme.onSurface
                        }
                    }
                }
            }
            Label {
                objectName: "configValueError"
                Layout.fillWidth: true
                visible: fields.error !== ""
                text: fields.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.error
                font.pixelSize: 12
            }
            Button {
                objectName: "configValueSend"
                Layout.alignment: Qt.AlignHCenter
                Layout.minimumWidth: 120
                Layout.minimumHeight: 40
                text: Tr.send.toUpperCase()
                highlighted: true
                Material.accent: Theme.primary
                onClicked: dialog.submit()
            }
        }
    }
}
