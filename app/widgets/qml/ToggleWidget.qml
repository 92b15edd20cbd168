import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta

// A settings row with an optional icon, a title and an on/off control (a
// switch, or a ContactListCheckBox for the check-box form). Use the forms
// SwitchWidget and CheckBoxWidget.
//
// The control shows `shownValue`, which starts at `value` and follows it
// whenever the owner gives the row a different `value`. A change to v calls
// changeHandler(v); the value to show is its answer:
//   - a boolean returned at once;
//   - a promise (anything with then()) that resolves to the value;
//   - nothing: the owner answers later through answer(value) (a C++ state
//     that stores the preference asynchronously emits a signal and the page
//     routes it to answer()).
// Until the answer arrives the control keeps the old value; a handler that
// refuses the change answers the old value.
Item {
    id: row

    property string title: ""
    property bool value: false
    // The function a change calls (see above).
    property var changeHandler: null
    // "switchToggle" or "checkbox".
    property string type: "switchToggle"
    property color iconColour: "transparent"
    // The name of a vector icon of the asset table; none when empty.
    property string icon: ""

    property bool shownValue: value
    onValueChanged: shownValue = value
    readonly property textStyle titleStyle: Theme.linkButtonMediumMedium

    // The owner's late answer.
    function answer(shown) {
        shownValue = shown
    }

    function request(wanted) {
        // The owner's function (QML has no function type to declare it with).
        const handler = changeHandler
        if (typeof handler !== "function")
            return
        const reply = handler(wanted)
        if (typeof reply === "boolean")
            answer(reply)
        else if (reply && typeof reply.then === "function")
            reply.then(shown => row.answer(shown === true), () => {})
    }

    implicitWidth: layout.implicitWidth
    implicitHeight: Math.max(layout.implicitHeight, 40)

    Rectangle {
        anchors.fill: parent
        color: row.type === "checkbox" ? Theme.pageBackground : "transparent"
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        spacing: 0

        SvgIcon {
            visible: row.icon !== ""
            name: row.icon
            iconWidth: 28
            iconHeight: 28
            color: row.iconColour.a > 0 ? row.iconColour : Theme.primary
        }
        Item {
            visible: row.icon !== ""
            Layout.preferredWidth: 16
        }
        Label {
            objectName: "toggleTitle"
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.onSurface
            font.family: row.titleStyle ? row.titleStyle.renderFamily : font.family
            font.weight: row.titleStyle ? row.titleStyle.renderWeight : font.weight
            font.pixelSize: row.titleStyle ? row.titleStyle.pixelSize : 16
        }

        // The control at 70 % of its size in a box 24 pixels high.
        Item {
            Layout.preferredHeight: 24
            Layout.preferredWidth: row.type === "checkbox" ? checkBox.width * 0.7 + 20 : toggle.implicitWidth * 0.7
            Layout.topMargin: row.type === "checkbox" ? 3 : 0
            Layout.bottomMargin: row.type === "checkbox" ? 3 : 0

            Switch {
                id: toggle
                objectName: "toggleSwitch"
                visible: row.type !== "checkbox"
                anchors.centerIn: parent
                scale: 0.7
                // A switch to assistive technology too (a control that
                // cannot toggle itself is a plain button there). The owner
                // decides the value: a toggle, by the pointer, the keyboard
                // or a reader's action, asks for the new value, and the
                // switch goes on showing the owner's until it answers.
                checkable: true
                checked: row.shownValue
                Material.accent: Theme.primary
                Accessible.name: row.title
                onCheckedChanged: {
                    if (checked === row.shownValue)
                        return
                    const wanted = checked
                    checked = Qt.binding(() => row.shownValue)
                    row.request(wanted)
                }

                FocusRing {
                    cornerRadius: height / 2
                    shown: toggle.visualFocus
                }
            }

            ContactListCheckBox {
                id: checkBox
                objectName: "toggleCheckBox"
                visible: row.type === "checkbox"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 20
                scale: 0.7
                value: row.shownValue
                onChangeRequested: wanted => row.request(wanted)
                Accessible.name: row.title
            }
        }
    }
}
