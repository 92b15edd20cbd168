import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The profile route's page: follows the partner's contact and shows the
// contact profile or, for a group, the group profile; empty, without a top
// bar, until the first snapshot.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property var l10n: texts.localizations

    objectName: "profilePage"
    showTopBar: pageState.loaded
    showBack: true
    title: pageState.isGroup ? l10n.groupProfile : l10n.contactProfile

    readonly property ProfilePageState hostState: pageState

    ContactTexts {
        id: texts
    }

    ProfilePageState {
        id: pageState
        uid: page.route.parameters.uid || ""
    }

    Loader {
        anchors.fill: parent
        active: pageState.loaded
        // Inside the profile `pageState` names its own property: the page's
        // state is reached through the page.
        sourceComponent: pageState.isGroup ? groupProfile : contactProfile
    }

    Component {
        id: contactProfile
        ContactProfile {
            pageState: page.hostState
        }
    }

    Component {
        id: groupProfile
        GroupProfile {
            pageState: page.hostState
        }
    }
}
