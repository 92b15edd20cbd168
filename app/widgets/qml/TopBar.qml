pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Mervanta

// The bar at the top of the pages: back button, leading button, the title
// with the connection line (or, on a chat, the contact's avatar, title and
// status line), the actions as icon buttons and in an overflow menu, the
// trailing views, and on a chat the information and call buttons. The call
// banner sits under the 56-pixel bar, so the caller's slot is 86 pixels
// high during a call (TopBarState.slotHeight; AdaptiveScaffold applies it).
//
// `contact` is the chat's peer or group (an object with uid, display,
// username, email, mainAlias, fingerprint, sendMessageAllowed), absent on
// other pages. `memberCount` is the group's member count once known (-1
// before). With `handlesBack` the back button emits backRequested() instead of
// navigating back; the call button emits callRequested() and the information
// panel's share row shareRequested().
Item {
    id: bar

    property string title: ""
    property bool showBack: false
    // The chat's peer or group, a map from the chat's state (see above), or null.
    property var contact: null
    property bool isGroup: false
    property list<TopBarAction> actions
    property Component leading: null
    default property alias trailing: trailingRow.data
    property bool handlesBack: false
    property int memberCount: -1

    readonly property TopBarState barState: TopBarState {
        router: EngineContext.router
        inCall: EngineContext.calling ? EngineContext.calling.isInCall : false
        onlineState: EngineContext.core ? onlineStateName(EngineContext.core.onlineState) : "online"
    }
    readonly property bool rightToLeft: EngineContext.appState ? EngineContext.appState.rightToLeft : false
    readonly property textStyle titleStyle: Theme.h4Medium
    readonly property textStyle lineStyle: Theme.h6Regular
    readonly property textStyle menuStyle: Theme.linkButtonMediumStrong
    readonly property color dimmedSurface: Theme.surfaceDim.a > 0 ? Theme.surfaceDim : Theme.surface
    readonly property color surfaceContainer: Theme.surfaceContainer.a > 0 ? Theme.surfaceContainer : Theme.surface
    readonly property list<TopBarAction> iconActions: visibleActions(true)
    readonly property list<TopBarAction> menuActions: visibleActions(false)
    readonly property bool infoShown: infoPanel.opened
    readonly property alias infoPanel: infoPanel
    readonly property string alias: contact ? (contact.username || contact.email || contact.mainAlias || "") : ""

    function visibleActions(asIcon) {
        const out = []
        for (let i = 0; i < actions.length; ++i) {
            if (actions[i].shown && actions[i].showAsIcon === asIcon)
                out.push(actions[i])
        }
        return out
    }

    signal backRequested()
    signal callRequested()
    signal shareRequested()

    function goBack() {
        if (handlesBack)
            backRequested()
        else
            barState.goBack()
    }

    function profileLocation() {
        return "/conversations/" + contact.uid + "/profile"
    }

    // The information panel: hidden or closing opens it, else it closes.
    function toggleInfo() {
        if (infoPanel.visible && !infoPanel.closing) {
            infoPanel.close()
            return
        }
        const button = infoButton.mapToItem(null, 0, 0)
        infoPanel.infoTop = button.y + infoButton.height + 4
        infoPanel.open()
    }

    objectName: "topBar"
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right

        Rectangle {
            width: parent.width
            height: 56
            color: bar.dimmedSurface

            RowLayout {
                anchors.fill: parent
                spacing: 0

                Item {
                    Layout.preferredWidth: 8
                }

                AbstractButton {
                    id: backButton
                    objectName: "topBarBack"
                    visible: bar.showBack
                    Accessible.name: Tr.back
                    Layout.preferredWidth: 36
                    Layout.fillHeight: true
                    onClicked: bar.goBack()
                    contentItem: WidgetIcon {
                        name: "arrow_back"
                        size: 20
                        color: Theme.primary
                        rotation: bar.rightToLeft ? 180 : 0
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    FocusRing {
                        gap: -2
                        shown: backButton.visualFocus
                    }
                }
                Item {
                    visible: bar.showBack
                    Layout.preferredWidth: 4
                }

                Loader {
                    visible: bar.leading !== null
                    sourceComponent: bar.leading
                }
                Item {
                    visible: bar.leading !== null
                    Layout.preferredWidth: 4
                }

                // The title block.
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    RowLayout {
                        anchors.fill: parent
                        spacing: 8

                        ContactAvatar {
                            visible: bar.contact !== null
                            contact: bar.contact
                            isGroup: bar.isGroup
                            radius: 18
                        }

                        Column {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter

                            Text {
                                objectName: "topBarTitle"
                                width: parent.width
                                text: bar.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Theme.onSurface
                                font.family: bar.titleStyle ? bar.titleStyle.renderFamily : font.family
                                font.weight: bar.titleStyle ? bar.titleStyle.renderWeight : font.weight
                                font.pixelSize: bar.titleStyle ? bar.titleStyle.pixelSize : 20
                            }

                            Text {
                                objectName: "topBarLine"
                                width: parent.width
                                visible: text !== ""
                                // Connecting and offline read the same on every page.
                                text: bar.barState.connectionKey !== ""
                                      ? Tr[bar.barState.connectionKey]
                                      : bar.contact === null
                                        ? ""
                                        : bar.barState.statusLine(bar.isGroup, bar.memberCount, bar.alias,
                                                                  Tr.group, Tr.members,
                                                                  Tr.connecting, Tr.offline)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: bar.contact !== null ? bar.surfaceContainer : Theme.onSurface
                                font.family: bar.lineStyle ? bar.lineStyle.renderFamily : font.family
                                font.weight: bar.lineStyle ? bar.lineStyle.renderWeight : font.weight
                                font.pixelSize: bar.lineStyle ? bar.lineStyle.pixelSize : 12
                            }
                        }
                    }

                    // On a chat the whole block opens the contact's profile.
                    // Tab reaches it there, Enter and Space open the profile.
                    MouseArea {
                        id: titleArea
                        anchors.fill: parent
                        enabled: bar.contact !== null
                        activeFocusOnTab: bar.contact !== null
                        Accessible.role: Accessible.Button
                        Accessible.name: bar.title
                        Accessible.ignored: bar.contact === null
                        Accessible.onPressAction: EngineContext.router.push(bar.profileLocation())
                        cursorShape: bar.contact !== null ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: EngineContext.router.push(bar.profileLocation())
                        Keys.onReturnPressed: EngineContext.router.push(bar.profileLocation())
                        Keys.onEnterPressed: EngineContext.router.push(bar.profileLocation())
                        Keys.onSpacePressed: EngineContext.router.push(bar.profileLocation())

                        FocusRing {
                            gap: -2
                            cornerRadius: 8
                            shown: titleArea.activeFocus
                        }
                    }
                }

                Repeater {
                    model: bar.iconActions

                    AbstractButton {
                        id: actionButton
                        required property TopBarAction modelData
                        objectName: "topBarAction_" + actionButton.modelData.label
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 62
                        ToolTip.text: actionButton.modelData.label
                        Accessible.name: actionButton.modelData.label
                        ToolTip.visible: hovered
                        ToolTip.delay: 500
                        hoverEnabled: true
                        onClicked: actionButton.modelData.triggered()
                        contentItem: Item {
                            ActionIcon {
                                anchors.centerIn: parent
                                svgIcon: actionButton.modelData.svgIcon
                                icon: actionButton.modelData.icon
                                size: 24
                                color: Theme.primary
                            }
                        }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        FocusRing {
                            gap: -4
                            cornerRadius: 8
                            shown: actionButton.visualFocus
                        }
                    }
                }

                // An item rather than a button: Qt 6.4 gives its buttons their
                // own role whatever the view says, and this one is a menu
                // button to assistive technology.
                Item {
                    id: overflowButton
                    objectName: "topBarOverflow"
                    visible: bar.menuActions.length > 0
                    // The bar has no caption of its own for the menu: the
                    // button is named after the entries it opens.
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: Array.from(bar.menuActions, action => action.label).join(", ")
                    Accessible.onPressAction: overflowMenu.open()
                    activeFocusOnTab: true
                    Keys.onReturnPressed: overflowMenu.open()
                    Keys.onEnterPressed: overflowMenu.open()
                    Keys.onSpacePressed: overflowMenu.open()
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 62

                    WidgetIcon {
                        anchors.centerIn: parent
                        name: "more_vert"
                        size: 24
                        color: Theme.primary
                    }
                    FocusRing {
                        gap: -4
                        cornerRadius: 8
                        shown: overflowButton.activeFocus
                    }
                    TapHandler {
                        onTapped: overflowMenu.open()
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }

                    PaneMenu {
                        id: overflowMenu
                        objectName: "topBarMenu"
                        y: overflowButton.height

                        Instantiator {
                            model: bar.menuActions
                            onObjectAdded: (index, object) => overflowMenu.insertItem(index, object)
                            onObjectRemoved: (index, object) => overflowMenu.removeItem(object)

                            MenuItem {
                                id: entry
                                required property TopBarAction modelData
                                readonly property color entryColour: Theme.onSurface
                                objectName: "topBarMenuEntry_" + modelData.label
                                height: 48
                                text: modelData.label
                                onTriggered: modelData.triggered()
                                background: Rectangle {
                                    color: entry.hovered ? Qt.rgba(entry.entryColour.r, entry.entryColour.g,
                                                                   entry.entryColour.b, 0.08) : "transparent"
                                }
                                contentItem: Row {
                                    spacing: 12
                                    ActionIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        svgIcon: entry.modelData.svgIcon
                                        icon: entry.modelData.icon
                                        size: 20
                                        color: entry.entryColour
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: entry.text
                                        textFormat: Text.PlainText
                                        color: entry.entryColour
                                        font.family: bar.menuStyle ? bar.menuStyle.renderFamily : font.family
                                        font.weight: bar.menuStyle ? bar.menuStyle.renderWeight : font.weight
                                        font.pixelSize: bar.menuStyle ? bar.menuStyle.pixelSize : 16
                                    }
                                }
                            }
                        }
                    }
                }

                Row {
                    id: trailingRow
                    Layout.fillHeight: true
                }

                AbstractButton {
                    id: infoButton
                    objectName: "topBarInfo"
                    visible: bar.contact !== null && !bar.isGroup
                    Accessible.name: Tr.contactProfile
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 62
                    onClicked: bar.toggleInfo()
                    contentItem: Item {
                        WidgetIcon {
                            anchors.centerIn: parent
                            name: "info"
                            size: 24
                            color: Theme.primary
                        }
                    }
                    FocusRing {
                        gap: -4
                        cornerRadius: 8
                        shown: infoButton.visualFocus
                    }
                }

                AbstractButton {
                    id: callButton
                    objectName: "topBarCall"
                    visible: bar.contact !== null
                    Accessible.name: Tr.call
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 62
                    onClicked: {
                        bar.callRequested()
                    }
                    contentItem: Item {
                        WidgetIcon {
                            anchors.centerIn: parent
                            name: "phone"
                            size: 24
                            color: Theme.primary
                        }
                    }
                    FocusRing {
                        gap: -4
                        cornerRadius: 8
                        shown: callButton.visualFocus
                    }
                }

                Item {
                    Layout.preferredWidth: 8
                }
            }
        }

        CallBanner {
            width: parent.width

            // Outside a call: a 1-pixel line in the primary colour that
            // takes no height.
            Item {
                width: parent ? parent.width : 0
                height: 0
                Rectangle {
                    width: parent.width
                    height: 1
                    color: Theme.primary
                }
            }
        }
    }

    TopBarInfoPanel {
        id: infoPanel
        contact: bar.contact
        isGroup: bar.isGroup
        barState: bar.barState
        onShareRequested: bar.shareRequested()
    }
}
