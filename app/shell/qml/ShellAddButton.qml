import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mervanta

// The shell's floating add button (contacts): a circle with a plus, 8 pixels
// from the end edge and `bottomMargin` above the bottom; a tap opens the
// sheet with "Create Group" and "Add Contact".
AbstractButton {
    id: button

    required property ResponsiveShellState shellState
    property real bottomMargin: 8

    readonly property var l10n: EngineContext.l10n.localizations
    readonly property var theme: AppThemes.current
    readonly property var rowStyle: AppThemes.getStyle("linkButtonMediumStrong")

    objectName: "shellAddButton"
    // The plus has no caption: the button is named after the choices it opens.
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: l10n.createGroup + ", " + l10n.addContact
    width: 56
    height: 56
    anchors.right: parent ? parent.right : undefined
    anchors.rightMargin: 8
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: bottomMargin
    onClicked: addSheet.open()

    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(button.theme.primary.r, button.theme.primary.g, button.theme.primary.b, 230 / 255)
    }
    contentItem: Item {
        WidgetIcon {
            anchors.centerIn: parent
            name: "add"
            size: 24
            color: button.theme.onPrimary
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
            color: button.theme.surface
        }

        contentItem: Column {
            Repeater {
                model: [
                    { name: "createGroup", icon: "group_add", label: button.l10n.createGroup },
                    { name: "addContact", icon: "person_add", label: button.l10n.addContact },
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
                            color: button.theme.primary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.label
                            textFormat: Text.PlainText
                            color: button.theme.onSurface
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
