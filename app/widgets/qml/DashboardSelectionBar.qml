pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Mervanta

// The row of action buttons that replaces the navigation bar while rows of
// a list (or messages of a chat) are selected: the given actions, then a
// cancel button, each taking an equal share of the width, at least
// `minHeight` high, on the surface colour under a faint top border.
Rectangle {
    id: bar

    property list<DashboardSelectionAction> actions
    property real minHeight: 0

    signal cancelled()
    readonly property color defaultColour: Theme.surfaceContainer.a > 0 ? Theme.surfaceContainer : Theme.surface
    readonly property textStyle labelStyle: Theme.navBarText
    readonly property list<DashboardSelectionAction> buttons: {
        const list = []
        for (let i = 0; i < actions.length; ++i)
            list.push(actions[i])
        list.push(cancelAction)
        return list
    }

    objectName: "dashboardSelectionBar"
    color: Theme.surface
    implicitHeight: Math.max(minHeight, row.implicitHeight + 4)

    DashboardSelectionAction {
        id: cancelAction
        icon: "close"
        label: Tr.cancel
        onTriggered: bar.cancelled()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Qt.rgba(bar.defaultColour.r, bar.defaultColour.g, bar.defaultColour.b, 64 / 255)
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        spacing: 0

        Repeater {
            model: bar.buttons

            Item {
                id: button
                required property DashboardSelectionAction modelData
                readonly property color colour: {
                    const own = modelData.colour.a > 0 ? modelData.colour : bar.defaultColour
                    return modelData.enabled ? own : Qt.rgba(own.r, own.g, own.b, 64 / 255)
                }
                objectName: "selectionButton_" + modelData.label
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                implicitHeight: column.implicitHeight + 4
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: {
                    if (button.modelData.enabled)
                        button.modelData.triggered()
                }

                Column {
                    id: column
                    anchors.centerIn: parent
                    width: parent.width - 4
                    spacing: 2

                    ActionIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        svgIcon: button.modelData.svgIcon
                        icon: button.modelData.icon
                        size: 22
                        color: button.colour
                    }
                    Text {
                        objectName: "selectionLabel"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: button.modelData.label
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        // Too long a label shrinks to fit; it never wraps.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 6
                        color: button.colour
                        font.family: bar.labelStyle ? bar.labelStyle.renderFamily : font.family
                        font.weight: bar.labelStyle ? bar.labelStyle.renderWeight : font.weight
                        font.pixelSize: bar.labelStyle ? bar.labelStyle.pixelSize : 12
                    }
                }

                TapHandler {
                    enabled: button.modelData.enabled
                    onTapped: button.modelData.triggered()
                }
            }
        }
    }
}
