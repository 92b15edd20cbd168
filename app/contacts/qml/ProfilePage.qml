pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The profile route's page: follows the partner's contact and shows the
// contact profile or, for a group, the group profile; empty, without a top
// bar, until the first snapshot. When no contact can be shown the page has
// its top bar and says why.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    objectName: "profilePage"
    showTopBar: pageState.loaded || pageState.error !== ""
    showBack: true
    title: pageState.isGroup ? Tr.groupProfile : Tr.contactProfile

    readonly property ProfilePageState hostState: pageState


    ProfilePageState {
        id: pageState
        uid: page.route.parameter("uid")
    }

    Label {
        objectName: "profileError"
        anchors.fill: parent
        anchors.margins: 16
        visible: !pageState.loaded && pageState.error !== ""
        text: Tr.errorMessage(pageState.error)
        textFormat: Text.PlainText
        color: Theme.onSurface
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    // The profile of the partner's kind, made once the state has loaded.
    // Made by repeaters of at most one item, not a Loader: the components
    // of this file are bound, and a Loader of Qt 6.4 cannot make a bound
    // component. Inside the profile `pageState` names its own property: the
    // page's state is reached through the page.
    Repeater {
        model: pageState.loaded && !pageState.isGroup ? 1 : 0
        ContactProfile {
            anchors.fill: parent
            pageState: page.hostState
        }
    }

    Repeater {
        model: pageState.loaded && pageState.isGroup ? 1 : 0
        GroupProfile {
            anchors.fill: parent
            pageState: page.hostState
        }
    }
}
