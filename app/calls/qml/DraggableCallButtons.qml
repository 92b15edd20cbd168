import QtQuick
import Mervanta
import Mervanta.Calls

// The decline and answer controls of a ringing incoming call: click one, or
// drag it toward the middle and release it past the threshold. The call
// icons wiggle; a released control springs back.
Item {
    id: buttons

    signal rejectRequested()
    signal answerRequested(bool byClick)

    readonly property alias dragState: drag
    // The catalogue the screen shows (names the controls for readers).
    readonly property appTheme scheme: AppThemes.darkTheme
    readonly property color arrowTint: Qt.rgba(scheme.onSurface.r, scheme.onSurface.g, scheme.onSurface.b, 128 / 255)
    property real wiggle

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    DraggableCallButtonsState {
        id: drag
        onRejectRequested: buttons.rejectRequested()
        onAnswerRequested: byClick => buttons.answerRequested(byClick)
    }

    SequentialAnimation on wiggle {
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 300 }
        NumberAnimation { from: 1; to: 0; duration: 300 }
    }

    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 100

        Row {
            id: declineGroup
            objectName: "declineGroup"
            spacing: 15
            transform: Translate { x: drag.declineShown }
            Accessible.role: Accessible.Button
            Accessible.name: Tr.declineCall
            Accessible.onPressAction: drag.clickDecline()
            // Tab reaches it; Enter and Space press it.
            activeFocusOnTab: true
            Keys.onReturnPressed: drag.clickDecline()
            Keys.onEnterPressed: drag.clickDecline()
            Keys.onSpacePressed: drag.clickDecline()

            CallIcon {
                name: "decline_call"
                size: 70
                Rectangle {
                    anchors.fill: parent
                    visible: declineGroup.activeFocus
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: "white"
                }
                rotation: buttons.wiggle * 0.1 * 180 / Math.PI
                HoverHandler { cursorShape: Qt.OpenHandCursor }
            }
            CallIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "decline_arrow"
                size: 30
                color: buttons.arrowTint
            }

            DragHandler {
                id: declineDrag
                target: null
                xAxis.enabled: true
                yAxis.enabled: false
                property real last: 0
                onActiveChanged: {
                    if (active)
                        last = 0
                    else
                        drag.releaseDecline()
                }
                onTranslationChanged: {
                    drag.dragDecline(translation.x - last)
                    last = translation.x
                }
            }
            TapHandler { onTapped: drag.clickDecline() }
        }

        Row {
            id: answerGroup
            objectName: "answerGroup"
            spacing: 15
            transform: Translate { x: drag.answerShown }
            Accessible.role: Accessible.Button
            Accessible.name: Tr.answerCall
            Accessible.onPressAction: drag.clickAnswer()
            // Tab reaches it; Enter and Space press it.
            activeFocusOnTab: true
            Keys.onReturnPressed: drag.clickAnswer()
            Keys.onEnterPressed: drag.clickAnswer()
            Keys.onSpacePressed: drag.clickAnswer()

            CallIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "accept_arrow"
                size: 30
                color: buttons.arrowTint
            }
            CallIcon {
                name: "accept_call"
                size: 70
                Rectangle {
                    anchors.fill: parent
                    visible: answerGroup.activeFocus
                    radius: width / 2
                    color: "transparent"
                    border.width: 2
                    border.color: "white"
                }
                rotation: -buttons.wiggle * 0.1 * 180 / Math.PI
                HoverHandler { cursorShape: Qt.OpenHandCursor }
            }

            DragHandler {
                target: null
                xAxis.enabled: true
                yAxis.enabled: false
                property real last: 0
                onActiveChanged: {
                    if (active)
                        last = 0
                    else
                        drag.releaseAnswer()
                }
                onTranslationChanged: {
                    drag.dragAnswer(translation.x - last)
                    last = translation.x
                }
            }
            TapHandler { onTapped: drag.clickAnswer() }
        }
    }
}
