pragma ComponentBehavior: Bound

import QtQuick
import Mervanta
import Mervanta.Chats

// The reaction chips under a message, the user's own first; new chips grow
// in over 620 ms, withdrawn ones shrink and fade out over 220 ms before
// they leave. Without chips the strip takes no space. A click on any chip
// opens the reaction details.
Item {
    id: strip

    // The message's reactions, a list of maps from the message model.
    property var reactions: []
    property string ownReaction: ""
    property bool outgoing: false
    signal clicked()

    readonly property ReactionSummaryModel chips: chipModel

    objectName: "reactionSummary"
    implicitHeight: chipModel.count > 0 ? Math.max(0, flow.implicitHeight - 8 + 6) : 0
    implicitWidth: flow.implicitWidth
    visible: chipModel.count > 0

    ReactionSummaryModel {
        id: chipModel
        reactions: strip.reactions
        ownReaction: strip.ownReaction
    }

    Flow {
        id: flow
        // Drawn 8 px up, into the bubble's gap.
        y: -8
        anchors.right: strip.outgoing ? parent.right : undefined
        width: Math.min(implicitWidth, strip.width)
        spacing: 4
        Repeater {
            model: chipModel
            delegate: Item {
                id: wrapper
                required property string emoji
                required property int count
                required property bool mine
                required property bool removing
                required property bool animateIn

                objectName: "reactionChipWrapper"
                property real progress: wrapper.animateIn ? 0 : 1
                property real shown: progress
                implicitWidth: chip.implicitWidth * Math.min(1, progress / 0.35)
                implicitHeight: chip.implicitHeight
                width: implicitWidth
                height: implicitHeight
                clip: true

                ReactionChip {
                    id: chip
                    emoji: wrapper.emoji
                    count: wrapper.count
                    selected: wrapper.mine
                    scale: Math.max(0, wrapper.progress)
                    // Hidden while it is too small for its emoji's glyph to be
                    // drawn (see the reaction panel's buttons).
                    visible: wrapper.progress >= 0.1
                    opacity: Math.min(1, wrapper.progress * 4)
                    onClicked: strip.clicked()
                }
                NumberAnimation {
                    id: grow
                    target: wrapper; property: "progress"; to: 1
                    duration: 620
                    easing.type: Easing.OutElastic
                }
                NumberAnimation {
                    id: shrink
                    target: wrapper; property: "progress"; to: 0
                    duration: 220
                    easing.type: Easing.InBack
                    onFinished: if (wrapper.removing) chipModel.chipGone(wrapper.emoji)
                }
                Component.onCompleted: if (wrapper.animateIn && !wrapper.removing) grow.start()
                onRemovingChanged: {
                    if (wrapper.removing) {
                        grow.stop()
                        shrink.start()
                    } else {
                        shrink.stop()
                        grow.start()
                    }
                }
            }
        }
    }
    MouseArea {
        anchors.fill: flow
        z: -1
        cursorShape: Qt.PointingHandCursor
        Accessible.ignored: true
        onClicked: strip.clicked()
    }
}
