import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta
import Mervanta.Contacts

// The contact picker: the dashboard in picking mode over the caller's list,
// the mode's title and a round Done button at the bottom end corner.
AdaptiveScaffold {
    id: page

    required property RoutePage route
    // The route goes first when the page is popped (Done): nothing then.
    readonly property SelectParticipantsExtra extra: route ? route.extra : null
    objectName: "selectParticipants"
    title: Tr[pickerState.titleKey]
    showBack: true

    SelectParticipantsState {
        id: pickerState
        participants: page.extra ? page.extra.participants : null
        selectionType: page.extra ? page.extra.selectionType : 1
    }

    ContactDashboard {
        anchors.fill: parent
        participants: page.extra ? page.extra.participants : null
        selectionType: page.extra ? page.extra.selectionType : 1
        hideGroups: page.extra ? page.extra.hideGroups : false
    }

    RoundButton {
        objectName: "selectParticipantsDone"
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        width: 56
        height: 56
        Material.background: Theme.primary
        Accessible.name: Tr.confirm
        ToolTip.text: Tr.confirm
        ToolTip.visible: hovered
        onClicked: {
            const changed = pickerState.done()
            const extra = page.extra
            EngineContext.router.pop()
            if (extra)
                extra.finished(changed)
        }

        WidgetIcon {
            anchors.centerIn: parent
            name: "check"
            color: Theme.onPrimary
        }
    }
}
