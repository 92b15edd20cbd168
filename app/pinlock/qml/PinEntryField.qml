import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta
import Mervanta.PinLock

// The entry field of the PIN pages: white centred text on a black fill,
// dots while hidden, the message as error text under it, an eye button and
// Enter as its submit action. It follows and edits the page state's entry.
Column {
    id: entryField

    required property PinEntryState entryState
    property real fieldWidth: 250
    // The page's heading over the field, its name to assistive technology.
    property string label: ""
    // The state's message in the user's language; empty for none.
    readonly property string message: {
        const key = entryState.messageKey
        if (key === "")
            return ""
        if (key === "incorrectPIN")
            return Tr.incorrectPIN(Number(entryState.messageDetail))
        if (key === "errorMessage")
            return Tr.errorMessage(entryState.messageDetail)
        return Tr[key]
    }

    signal submitted()

    function takeFocus() { field.forceActiveFocus() }
    function dropFocus() { field.focus = false }

    spacing: 4

    TextField {
        id: field

        objectName: "pinField"
        width: entryField.fieldWidth
        horizontalAlignment: TextInput.AlignHCenter
        color: "white"
        text: entryField.entryState.entry
        echoMode: entryField.entryState.hidden ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        rightPadding: eye.width + 8
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        // The heading names the field. A hidden entry's name, which Qt
        // withholds, comes from the field's hint: the heading again, as a
        // hint not drawn since it shows above.
        Accessible.name: entryField.label
        placeholderText: entryField.label
        placeholderTextColor: "transparent"
        background: Rectangle {
            radius: 12
            color: "black"
            border.color: entryField.message !== "" ? AppThemes.darkTheme.error : "#66FFFFFF"
        }
        onTextEdited: entryField.entryState.entry = text
        onAccepted: entryField.submitted()

        ToolButton {
            id: eye

            objectName: "eyeButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            // Tab reaches it; a tap leaves the focus in the field.
            focusPolicy: Qt.TabFocus
            icon.source: entryField.entryState.hidden ? "qrc:/pinlock/icons/eye_off.svg" : "qrc:/pinlock/icons/eye.svg"
            icon.color: "white"
            // Named for what a press does now, with the field's name as its
            // description.
            Accessible.name: entryField.entryState.hidden ? Tr.showPassword : Tr.hidePassword
            Accessible.description: entryField.label
            onClicked: entryField.entryState.toggleHidden()
        }
    }
    Label {
        objectName: "pinMessage"
        width: entryField.fieldWidth
        visible: text !== ""
        text: entryField.message
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: AppThemes.darkTheme.error
    }
}
