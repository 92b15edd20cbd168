pragma ComponentBehavior: Bound
import QtQml
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Attachments

// Shows the engine's export sheets (ExportSheets) as bottom sheets above the
// window's content: progress, failure, and success with the link that opens
// the folder. Placed once in the root view; sheets are shown only while it
// is there.
Item {
    id: host
    readonly property textStyle textStyle: Theme.h5Regular
    // The sheets on screen, oldest first.
    readonly property Instantiator sheets: sheetInstances

    anchors.fill: parent

    Component.onCompleted: ExportSheets.attached = true
    Component.onDestruction: ExportSheets.attached = false

    Instantiator {
        id: sheetInstances
        model: ExportSheets

        delegate: Popup {
            id: sheet

            required property int sheetId
            required property string sheetState
            required property bool multiple

            objectName: "exportSheet_" + sheetState
            parent: host
            modal: true
            // The sheet takes the keys while open, so that Escape closes it
            // rather than reaching the page under it (a viewer would close).
            focus: true
            width: host.width
            height: Math.min(implicitHeight, host.height)
            x: 0
            y: host.height - height
            padding: 0
            topPadding: 20
            bottomPadding: 20
            leftPadding: 16
            rightPadding: 16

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
            }

            contentItem: sheetContent
            // A property of its own: an id in the deferred contentItem makes it immediate.
            readonly property Item sheetContent: Row {
                spacing: 16

                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    sourceSize.width: 80
                    sourceSize.height: 80
                    source: sheet.sheetState === "exporting" ? "qrc:/assets/sheets/hourglass.svg"
                          : sheet.sheetState === "failure" ? "qrc:/assets/sheets/error.svg"
                          : "qrc:/assets/sheets/check_circle.svg"
                }

                Text {
                    id: message
                    objectName: "exportSheetText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: sheet.availableWidth - 56
                    wrapMode: Text.Wrap
                    color: Theme.onSurface
                    linkColor: "#1e88e5"
                    font.family: host.textStyle ? host.textStyle.renderFamily : font.family
                    font.weight: host.textStyle ? host.textStyle.renderWeight : font.weight
                    font.pixelSize: host.textStyle ? host.textStyle.pixelSize : 16
                    textFormat: sheet.sheetState === "success" ? Text.StyledText : Text.PlainText
                    text: {
                        if (sheet.sheetState === "exporting")
                            return Tr.exporting
                        if (sheet.sheetState === "failure")
                            return Tr.exportFailed
                        const done = sheet.multiple ? Tr.exportMultipleSuccessful : Tr.exportSuccessful
                        return host.escaped(done) + "<br><br><a href=\"folder\">" + host.escaped(Tr.openFolder) + "</a>"
                    }
                    onLinkActivated: ExportSheets.openFolder(sheet.sheetId)

                    HoverHandler {
                        cursorShape: message.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
            }

            Component.onCompleted: open()
            // The row goes after the signal: removing it deletes this sheet.
            // (Qt.callLater through a name: Qt 6.4's qmllint takes it for a property.)
            onClosed: {
                const later = Qt.callLater
                later(ExportSheets.sheetClosed, sheet.sheetId)
            }
        }
    }

    // Catalogue texts go into styled text: their markup characters are
    // written as text.
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
