import QtQuick
import QtQuick.Controls
import Mervanta

// The page frame with the shared top bar: a TopBar of the full width in a
// slot 56 pixels high, 86 during a call (the call banner fits under the
// bar), when `showTopBar`; the page's content (its children) in the body;
// `bottomNavigationBar` and `bottomSheet` at the foot; the floating button
// over the body. With `handlesBack` the bar's back button emits
// backRequested() instead of navigating back; its call button callRequested().
//     AdaptiveScaffold {
//         title: Tr.settings
//         showBack: true
//         actions: [ TopBarAction { label: ...; svgIcon: ...; onTriggered: ... } ]
//         ListView { anchors.fill: parent ... }
//     }
Page {
    id: scaffold

    property bool showBack: false
    // The chat's peer or group for the bar, a map (see TopBar), or null.
    property var contact: null
    property bool isGroup: false
    property bool showTopBar: true
    property alias actions: topBar.actions
    property color backgroundColor: "transparent"
    property Item floatingActionButton: null
    property Item bottomNavigationBar: null
    property Item bottomSheet: null
    property bool handlesBack: false
    signal backRequested()
    signal callRequested()
    property alias topBar: topBar
    default property alias body: bodyArea.data

    readonly property TopBarState frameState: TopBarState {
        inCall: EngineContext.calling ? EngineContext.calling.isInCall : false
    }
    function placeViews() {
        if (floatingActionButton)
            floatingActionButton.parent = fabLayer
        if (bottomSheet)
            bottomSheet.parent = sheetHolder
    }

    onFloatingActionButtonChanged: placeViews()
    onBottomSheetChanged: placeViews()
    Component.onCompleted: placeViews()

    footer: bottomNavigationBar

    background: Rectangle {
        color: scaffold.backgroundColor.a > 0 ? scaffold.backgroundColor : Theme.pageBackground
    }

    header: Item {
        objectName: "topBarSlot"
        visible: scaffold.showTopBar
        implicitHeight: scaffold.showTopBar ? scaffold.frameState.slotHeight : 0
        clip: true

        TopBar {
            id: topBar
            width: parent.width
            title: scaffold.title
            showBack: scaffold.showBack
            contact: scaffold.contact
            isGroup: scaffold.isGroup
            handlesBack: scaffold.handlesBack
            onBackRequested: scaffold.backRequested()
            onCallRequested: scaffold.callRequested()
        }
    }

    Item {
        id: bodyArea
        anchors.fill: parent
    }

    Item {
        id: sheetHolder
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: childrenRect.height
    }

    Item {
        id: fabLayer
        anchors.fill: parent
    }
}
