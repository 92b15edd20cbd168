pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta
import Mervanta.Shell

// The shell's floating add button (contacts): a circle with a plus, 8 pixels
// from the end edge and `bottomMargin` above the bottom; a tap opens the
// sheet with "Create Group" and "Add Contact".
AbstractButton {
    id: button

    required property ResponsiveShellState shellState
    property real bottomMargin: 8
    readonly property textStyle rowStyle: Theme.linkButtonMediumStrong

    objectName: "shellAddButton"
    // The plus has no caption: the button is named after the choices it opens.
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: Tr.createGroup + ", " + Tr.addContact
    width: 56
    height: 56
    anchors.right: parent ? parent.right : undefined
    anchors.rightMargin: 8
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: bottomMargin
    onClicked: addSheet.open()

    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 230 / 255)
    }
    contentItem: Item {
        WidgetIcon {
            anchors.centerIn: parent
            name: "add"
            size: 24
            color: Theme.onPrimary
        }
    }

    Popup {
        id: addSheet
        objectName: "shellAddSheet"
        parent: Overlay.overlay
        modal: true
        width: parent ? parent.width : 0
        // Without an explicit height the popup keeps the height it had
        // before its rows were laid out (the padding alone) and shows an
        // empty strip.
        height: implicitHeight
        x: 0
        y: parent ? parent.height - height : 0
        padding: 8
        background: Rectangle {
            radius: 16
            color: Theme.surface
        }

        contentItem: sheetContent
        // A property of its own: an id in the deferred contentItem makes it immediate.
        readonly property Item sheetContent: Column {
            Repeater {
                model: [
                    { name: "createGroup", icon: "group_add", label: Tr.createGroup },
                    { name: "addContact", icon: "person_add", label: Tr.addContact },
                ]

                ItemDelegate {
                    id: row
                    required property var modelData
                    objectName: "addSheet_" + modelData.name
                    width: addSheet.availableWidth
                    Accessible.name: modelData.label
                    onClicked: {
                        addSheet.close()
                        if (modelData.name === "createGroup")
                            button.shellState.createGroup()
                        else
                            button.shellState.addContact()
                    }
                    contentItem: Row {
                        spacing: 16
                        WidgetIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.modelData.icon
                            size: 20
                            color: Theme.primary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.label
                            textFormat: Text.PlainText
                            color: Theme.onSurface
                            font.family: button.rowStyle ? button.rowStyle.renderFamily : font.family
                            font.weight: button.rowStyle ? button.rowStyle.renderWeight : font.weight
                            font.pixelSize: button.rowStyle ? button.rowStyle.pixelSize : 16
                        }
                    }
                }
            }
        }
    }
}
