pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Mervanta
import Mervanta.Permissions

// The shell's navigation bar: conversations, contacts and settings, each
// with its 24-pixel icon and the branch title; the selected item in the
// primary colour, the others in the surface-container colour. The
// conversations icon carries the unread badge, the settings icon sits in
// the permission-attention indicator.
Rectangle {
    id: bar

    property int selectedTab: -1
    property string badgeText: ""

    signal tabTapped(int branch)
    readonly property color idleColour: Theme.surfaceContainer.a > 0 ? Theme.surfaceContainer : Theme.surface
    readonly property textStyle selectedStyle: Theme.navBarTextSelected
    readonly property textStyle idleStyle: Theme.navBarText

    objectName: "shellNavigationBar"
    color: Theme.surface
    implicitHeight: 64

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: [
                { branch: 0, icon: "home_navbar_conversations", title: Tr.conversations },
                { branch: 1, icon: "home_navbar_contacts", title: Tr.contacts },
                { branch: 2, icon: "home_navbar_settings", title: Tr.settings },
            ]

            Item {
                id: item
                // A tab: {branch, icon, title}.
                required property var modelData
                required property int index
                readonly property bool selected: bar.selectedTab === index
                readonly property color colour: selected ? Theme.primary : bar.idleColour
                readonly property textStyle style: selected ? bar.selectedStyle : bar.idleStyle

                objectName: "navItem_" + modelData.branch
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                // A tab to assistive technology: its title, whether it is the
                // selected one, and the unread count on conversations.
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                Accessible.description: modelData.branch === 0 ? bar.badgeText : ""
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: bar.tabTapped(modelData.branch)
                // A control of the keyboard's too: Tab reaches each tab,
                // Enter and Space select it, Left and Right move along the bar.
                activeFocusOnTab: true
                Keys.onReturnPressed: bar.tabTapped(item.modelData.branch)
                Keys.onEnterPressed: bar.tabTapped(item.modelData.branch)
                Keys.onSpacePressed: bar.tabTapped(item.modelData.branch)
                Keys.onLeftPressed: item.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                Keys.onRightPressed: item.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)

                Rectangle {
                    objectName: "navFocusRing"
                    anchors.fill: parent
                    anchors.margins: 2
                    visible: item.activeFocus
                    radius: 8
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.primary
                }

                Column {
                    anchors.centerIn: parent
                    spacing: 4

                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 24
                        height: 24

                        SvgIcon {
                            visible: item.modelData.branch !== 2
                            name: item.modelData.branch !== 2 ? item.modelData.icon : ""
                            iconWidth: 24
                            iconHeight: 24
                            color: item.colour
                        }
                        PermissionAttentionIndicator {
                            visible: item.modelData.branch === 2
                            SvgIcon {
                                name: item.modelData.branch === 2 ? item.modelData.icon : ""
                                iconWidth: 24
                                iconHeight: 24
                                color: item.colour
                            }
                        }

                        Rectangle {
                            objectName: "unreadBadge"
                            visible: item.modelData.branch === 0 && bar.badgeText !== ""
                            x: 14
                            y: -6
                            height: 16
                            width: Math.max(16, badgeLabel.implicitWidth + 8)
                            radius: 8
                            color: Qt.rgba(1, 0, 0, 192 / 255)

                            Text {
                                id: badgeLabel
                                objectName: "unreadBadgeText"
                                anchors.centerIn: parent
                                text: bar.badgeText
                                textFormat: Text.PlainText
                                color: "white"
                                font.pixelSize: 10
                            }
                        }
                    }

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: item.modelData.title
                        textFormat: Text.PlainText
                        color: item.colour
                        font.family: item.style ? item.style.renderFamily : font.family
                        font.weight: item.style ? item.style.renderWeight : font.weight
                        font.pixelSize: item.style ? item.style.pixelSize : 12
                    }
                }

                // No splash or highlight on taps.
                TapHandler {
                    onTapped: bar.tabTapped(item.modelData.branch)
                }
            }
        }
    }
}
