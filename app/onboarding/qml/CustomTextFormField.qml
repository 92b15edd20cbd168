import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta

// The text field of the onboarding forms: filled, rounded, 450 wide, the
// hint inside, the field's message under it. In invite-code mode only
// letters and digits go in, shown in capitals. Enter runs `submitted`.
Column {
    id: field

    property alias text: input.text
    property alias hint: input.placeholderText
    property alias input: input
    property bool obscured: false
    property bool inviteCode: false
    // The message of the form's last check of this field; empty when valid.
    property string error: ""
    property int inputHints: Qt.ImhNone
    // Shown before the text: an icon's address, empty for none.
    property url leadingIcon: ""
    // A button after the text (the eye of password fields): its icon's address.
    property url trailingIcon: ""

    signal submitted()
    signal trailingClicked()

    width: 450
    spacing: 4

    TextField {
        id: input

        width: parent.width
        echoMode: field.obscured ? TextInput.Password : TextInput.Normal
        // The hint is the only caption the field shows, and names it;
        // obscured too, where Qt withholds the name and the program's
        // accessible items name the field after its hint.
        Accessible.name: field.hint
        inputMethodHints: field.inviteCode ? (Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText) : field.inputHints
        validator: field.inviteCode ? inviteCodeCharacters : null
        font.pixelSize: 16
        leftPadding: String(field.leadingIcon) !== "" ? 48 : 16
        rightPadding: String(field.trailingIcon) !== "" ? 48 : 16
        color: "#1C1B1F"
        placeholderTextColor: "#80000000"
        background: Rectangle {
            radius: 12
            color: "#F2FFFFFF"
            border.width: input.activeFocus ? 2 : 0
            border.color: AppThemes.lightTheme.accent
        }
        onTextEdited: {
            if (field.inviteCode && input.text !== input.text.toUpperCase())
                input.text = input.text.toUpperCase()
        }
        onAccepted: field.submitted()

        Image {
            visible: String(field.leadingIcon) !== ""
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            source: field.leadingIcon
            sourceSize.width: 40
            sourceSize.height: 40
        }
        ToolButton {
            objectName: "trailingButton"
            visible: String(field.trailingIcon) !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon.source: field.trailingIcon
            icon.color: "transparent"
            focusPolicy: Qt.NoFocus
            // The eye shows or hides the field's text: named for what a
            // press does now, with the field's name as its description.
            Accessible.name: field.obscured ? Tr.showPassword : Tr.hidePassword
            Accessible.description: field.hint
            onClicked: field.trailingClicked()
        }
    }

    RegularExpressionValidator {
        id: inviteCodeCharacters
        regularExpression: /[a-zA-Z0-9]*/
    }

    Label {
        visible: field.error !== ""
        width: parent.width
        leftPadding: 12
        text: field.error
        textFormat: Text.PlainText
        color: "#FFB4AB"
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
