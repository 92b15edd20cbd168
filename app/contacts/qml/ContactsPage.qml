import QtQuick
import QtQuick.Controls
import Mervanta

// The shell's contacts destination: the dashboard in browsing mode.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    readonly property var l10n: EngineContext.l10n.localizations

    objectName: "contactsPage"
    title: l10n.contacts

    ContactDashboard {
        anchors.fill: parent
    }
}
