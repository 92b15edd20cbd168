import QtQuick
import QtQuick.Controls
import Mervanta

// The shell's contacts destination: the dashboard in browsing mode.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    objectName: "contactsPage"
    title: Tr.contacts

    ContactDashboard {
        anchors.fill: parent
    }
}
