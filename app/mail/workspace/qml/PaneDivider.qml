pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Mail

// The draggable divider between two mail panes: a 10 px strip with a centred
// line (3 px primary while hovered, 2 px while focused, else 1 px). A drag
// reports its start, each horizontal delta and its end (also when
// cancelled); a double click resets. Left and Right step it by 24 (start,
// step, end), Home resets; the caller applies its own limits. To assistive
// technology it is a slider that reads its rounded position.
FocusScope {
    id: divider

    property string label: ""
    property real position: 0
    property real minimum: 0
    property real maximum: 0
    property color color: "transparent"
    readonly property bool hovered: hover.hovered
    readonly property alias dividerState: values
    // What Qt's slider accessibility reads: the rounded position, the
    // limits and the step.
    readonly property real value: Math.round(position)
    readonly property real from: minimum
    readonly property real to: maximum
    readonly property real stepSize: values.step

    signal dragStarted()
    signal dragged(real delta)
    signal dragEnded()
    signal reset()

    function step(delta) {
        divider.dragStarted()
        divider.dragged(delta)
        divider.dragEnded()
    }

    implicitWidth: 10
    activeFocusOnTab: true

    Accessible.role: Accessible.Slider
    Accessible.name: divider.label
    Accessible.description: values.value
    Accessible.focusable: true
    Accessible.onIncreaseAction: if (values.canIncrease) divider.step(values.step)
    Accessible.onDecreaseAction: if (values.canDecrease) divider.step(-values.step)

    MailPaneDividerState {
        id: values
        position: divider.position
        minimum: divider.minimum
        maximum: divider.maximum
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left) {
            divider.step(-values.step)
            event.accepted = true
        } else if (event.key === Qt.Key_Right) {
            divider.step(values.step)
            event.accepted = true
        } else if (event.key === Qt.Key_Home) {
            divider.reset()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        color: divider.color
    }
    Rectangle {
        objectName: "dividerLine"
        anchors.horizontalCenter: parent.horizontalCenter
        height: parent.height
        width: divider.hovered ? 3 : (divider.activeFocus ? 2 : 1)
        color: divider.hovered ? Theme.primary
                               : (divider.activeFocus ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
                                                                Theme.onSurface.b, 96 / 255)
                                                      : Theme.divider)
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.SizeHorCursor
    }
    ToolTip.visible: divider.hovered && divider.label !== "" && !drag.active
    ToolTip.text: divider.label
    ToolTip.delay: 600

    TapHandler {
        onPressedChanged: if (pressed) divider.forceActiveFocus()
        onDoubleTapped: divider.reset()
    }
    DragHandler {
        id: drag
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        property real last: 0
        onActiveChanged: {
            if (active) {
                last = 0
                divider.forceActiveFocus()
                divider.dragStarted()
            } else {
                divider.dragEnded()
            }
        }
        onTranslationChanged: {
            if (!active)
                return
            const delta = translation.x - last
            last = translation.x
            if (delta !== 0)
                divider.dragged(delta)
        }
    }
}
