import QtQuick
import Mervanta

// Wraps a contact or conversation row (its children) for spring-loading:
// files dragged over it and held there for 500 ms open the row's
// conversation with a 400 ms flash of the primary colour; a drop onto the
// row does nothing. `contactUid` and `contactName` name the row's contact;
// `springState.cancelSpringTimer()` when the row's configuration changes.
Item {
    id: area

    property string contactUid: ""
    property string contactName: ""
    default property alias content: holder.data
    readonly property UserListItemState springState: UserListItemState {
        router: EngineContext.router
        contactUid: area.contactUid
        contactName: area.contactName
        onFlashRequested: flash.restart()
    }
    // 1.0 at rest; the flash runs it from 0 to 1.
    property real flashValue: 1.0
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Rectangle {
        objectName: "springFlash"
        anchors.fill: parent
        color: Theme.primary
        opacity: (1 - area.flashValue) * 0.2
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    NumberAnimation {
        id: flash
        target: area
        property: "flashValue"
        from: 0
        to: 1
        duration: 400
    }

    DropArea {
        objectName: "springDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: (drag) => {
            drag.accept(Qt.CopyAction)
            area.springState.dragHovered()
        }
        onPositionChanged: (drag) => {
            drag.accept(Qt.CopyAction)
            area.springState.dragHovered()
        }
        onExited: area.springState.dragLeft()
        onDropped: (drop) => area.springState.dragLeft()
    }
}
