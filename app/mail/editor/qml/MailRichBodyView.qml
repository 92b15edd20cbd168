pragma ComponentBehavior: Bound
import QtQuick
import Mervanta
import Mervanta.Mail

// The read-only view of a mail body: the body's delta operations drawn in
// its format, quote bars and list markers in front. Images show only from
// data URIs (any other source shows "Remote image blocked" and is never
// fetched); a click on a link opens it only when it is a web or mail
// address. A click on an inline image, or a mouse drag of it by more than
// a pixel, is handed on (inlineImageTapped, inlineImageDragged). The view
// shows the body it was created with.
Item {
    id: view

    // The body's operations (a JSON array, or a MailDelta as the reader
    // gives it) and its MailFormat (a JSON object).
    property var body: []
    property var format: ({})
    readonly property MailEditorState editorState: bodyState
    readonly property alias bodyText: edit

    signal inlineImageTapped(string source)
    signal inlineImageDragged(Item item, string source)

    objectName: "mailRichBodyView"
    implicitWidth: 400
    implicitHeight: edit.implicitHeight

    MailEditorState {
        id: bodyState

        format: view.format
        textColor: Theme.onSurface
        secondaryColor: Theme.onSurfaceVariant
        linkColor: Theme.primary
        remoteImageText: Tr.mailRemoteImageBlocked
        unavailableImageText: Tr.mailImageUnavailable
        Component.onCompleted: bodyState.loadWhenLaidOut(view.body)
    }

    // The text, laid out only where the view around it shows it.
    MailBodyText {
        id: edit

        objectName: "mailBodyText"
        anchors.left: parent.left
        anchors.right: parent.right
        editorState: bodyState
        color: Theme.onSurface
        Accessible.role: Accessible.StaticText
        Accessible.name: edit.accessibleText

        HoverHandler {
            id: hover

            cursorShape: edit.linkAt(hover.point.position.x, hover.point.position.y) !== ""
                         ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: (eventPoint) => {
                const link = edit.linkAt(eventPoint.position.x, eventPoint.position.y)
                if (link !== "")
                    bodyState.openLink(link)
            }
        }
    }

    // Over each inline image: a click opens it, a mouse drag carries it out.
    Repeater {
        model: bodyState.embeds

        Item {
            id: inlineImage

            // The embed's row: {source, position, ...} (a QVariantMap).
            required property var modelData
            readonly property bool shown: modelData.source !== "" && modelData.position + 1 <= edit.length
            // Read again whenever the text's layout changes (a narrower
            // pane wraps the text anew).
            readonly property var layout: [edit.width, edit.contentHeight]
            readonly property rect start: layout && shown ? edit.positionToRectangle(modelData.position)
                                                          : Qt.rect(0, 0, 0, 0)
            readonly property rect end: layout && shown ? edit.positionToRectangle(modelData.position + 1)
                                                        : Qt.rect(0, 0, 0, 0)

            objectName: "mailInlineImage"
            visible: shown
            x: edit.x + Math.min(start.x, end.x)
            y: edit.y + start.y + 12
            width: Math.max(0, Math.abs(end.x - start.x))
            height: Math.max(0, start.height - 24)
            Accessible.role: Accessible.Graphic
            Accessible.name: Tr.photo

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                acceptedButtons: Qt.LeftButton
                onTapped: view.inlineImageTapped(inlineImage.modelData.source)
            }
            // Mouse only, from the second pixel on.
            DragHandler {
                id: imageDrag

                target: null
                acceptedDevices: PointerDevice.Mouse
                dragThreshold: 1
                onActiveChanged: if (imageDrag.active) view.inlineImageDragged(inlineImage, inlineImage.modelData.source)
            }
        }
    }

    MailQuoteBarsOverlay {
        objectName: "mailQuoteBars"
        anchors.fill: edit
        editor: bodyState
        colour: Theme.divider
        rightToLeft: view.LayoutMirroring.enabled
    }
    MailListMarkersOverlay {
        objectName: "mailListMarkers"
        anchors.fill: edit
        editor: bodyState
    }
}
