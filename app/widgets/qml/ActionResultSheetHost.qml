pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import Mervanta

// Shows the result sheets of ModalManager as bottom sheets above the main
// window's content: an icon (green check, red error mark, blue hourglass)
// and the text. A tap on the dimmed area or dragging the sheet down closes
// it. Placed once in the root view; no sheet is shown before it is there.
Item {
    id: host
    readonly property textStyle textStyle: Theme.h5Regular

    // The sheets on screen, oldest first.
    readonly property Instantiator sheets: sheetInstances

    anchors.fill: parent

    Component.onCompleted: ModalManager.attached = true
    Component.onDestruction: ModalManager.attached = false

    Instantiator {
        id: sheetInstances
        model: ModalManager

        delegate: Popup {
            id: sheet

            required property int sheetId
            required property string text
            required property string sheetState

            objectName: "resultSheet_" + sheetState
            parent: host
            modal: true
            // Takes the keyboard while shown, so that Escape closes it (and
            // does not reach the page under it); without it the sheet stayed
            // up and ate the next click as a tap outside.
            focus: true
            closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
            width: host.width
            height: Math.min(implicitHeight, host.height)
            x: 0
            y: host.height - height + dragOffset
            padding: 0
            topPadding: 20
            bottomPadding: 20
            leftPadding: 16
            rightPadding: 16

            property real dragOffset: 0

            background: Item {
                // Rounded at the top only.
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: Theme.surface
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 16
                    color: Theme.surface
                }
                DragHandler {
                    target: null
                    yAxis.enabled: true
                    xAxis.enabled: false
                    onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
                    onActiveChanged: {
                        if (active)
                            return
                        if (sheet.dragOffset > sheet.height / 3)
                            sheet.close()
                        sheet.dragOffset = 0
                    }
                }
            }

            contentItem: Row {
                spacing: 16

                Image {
                    objectName: "resultSheetIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    sourceSize.width: 80
                    sourceSize.height: 80
                    source: sheet.sheetState === "processing" ? "qrc:/assets/sheets/hourglass.svg"
                          : sheet.sheetState === "failure" ? "qrc:/assets/sheets/error.svg"
                          : "qrc:/assets/sheets/check_circle.svg"
                }

                Text {
                    objectName: "resultSheetText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: sheet.availableWidth - 56
                    wrapMode: Text.Wrap
                    color: Theme.onSurface
                    font.family: host.textStyle ? host.textStyle.renderFamily : font.family
                    font.weight: host.textStyle ? host.textStyle.renderWeight : font.weight
                    font.pixelSize: host.textStyle ? host.textStyle.pixelSize : 16
                    textFormat: Text.PlainText
                    text: sheet.text
                }
            }

            Component.onCompleted: open()
            // The row goes after the signal: removing it deletes this sheet.
            // (Qt.callLater through a name: Qt 6.4's qmllint takes it for a property.)
            onClosed: {
                const later = Qt.callLater
                later(ModalManager.sheetClosed, sheet.sheetId)
            }
        }
    }
}
