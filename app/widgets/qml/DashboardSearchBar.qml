import QtQuick
import QtQuick.Controls
import Mervanta

// The rounded search field at the top of the lists: a 17-pixel search icon,
// the text (each change calls `textEdited` with the new text), the hint,
// and a clear button while there is text, which empties the field, reports
// the empty text and takes the focus away.
Item {
    id: bar

    property alias text: field.text
    property string hint: ""

    signal textEdited(string text)
    readonly property textStyle textStyle: Theme.linkButtonSmallRegular
    readonly property color surfaceContainer: Theme.surfaceContainer.a > 0 ? Theme.surfaceContainer : Theme.surface
    readonly property color borderBase: Theme.secondaryFixed.a > 0 ? Theme.secondaryFixed : Theme.secondary

    function clear() {
        field.text = ""
        bar.textEdited("")
        field.focus = false
        bar.forceActiveFocus()
    }

    objectName: "dashboardSearchBar"
    implicitHeight: 52
    implicitWidth: 300

    // The bar is a frame around the field, not a control of its own.
    Accessible.ignored: true

    // A tap outside the field takes the focus away.
    TapHandler {
        onTapped: bar.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        radius: 8
        color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 64 / 255)
        border.width: 1
        border.color: Qt.rgba(bar.borderBase.r, bar.borderBase.g, bar.borderBase.b,
                              (field.activeFocus ? 128 : 32) / 255)

        WidgetIcon {
            id: searchIcon
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 17
            color: bar.surfaceContainer
        }

        TextInput {
            id: field
            objectName: "searchField"
            anchors.left: searchIcon.right
            anchors.leftMargin: 8
            anchors.right: clearButton.visible ? clearButton.left : parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            color: Theme.onSurface
            selectByMouse: true
            activeFocusOnTab: true
            font.family: bar.textStyle ? bar.textStyle.renderFamily : font.family
            font.weight: bar.textStyle ? bar.textStyle.renderWeight : font.weight
            font.pixelSize: bar.textStyle ? bar.textStyle.pixelSize : 14
            Accessible.role: Accessible.EditableText
            Accessible.name: bar.hint
            Accessible.searchEdit: true
            onTextEdited: bar.textEdited(text)

            Text {
                objectName: "searchHint"
                anchors.verticalCenter: parent.verticalCenter
                visible: field.text === ""
                text: bar.hint
                textFormat: Text.PlainText
                color: bar.surfaceContainer
                font.family: field.font.family
                font.pixelSize: 15
            }
        }

        AbstractButton {
            id: clearButton
            objectName: "searchClear"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            visible: field.text !== ""
            Accessible.name: Tr.clear
            onClicked: bar.clear()
            contentItem: Item {
                WidgetIcon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 16
                    color: bar.surfaceContainer
                }
            }
        }
    }
}
