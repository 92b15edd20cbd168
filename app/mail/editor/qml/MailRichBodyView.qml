import QtQuick
import Mervanta
import Mervanta.Mail

// The read-only view of a mail body: the body's delta operations drawn in
// its format, quote bars and list markers in front. Images show only from
// data URIs (any other source shows "Remote image blocked" and is never
// fetched); a click on a link opens it only when it is a web or mail
// address. The view shows the body it was created with.
Item {
    id: view

    // The body's operations (a JSON array) and its MailFormat (a JSON
    // object), as the mail engine gives them.
    property var body: []
    property var format: ({})
    readonly property MailEditorState editorState: bodyState
    readonly property alias textEdit: edit

    objectName: "mailRichBodyView"
    implicitWidth: 400
    implicitHeight: edit.implicitHeight

    MailEditorState {
        id: bodyState

        textDocument: edit.textDocument
        format: view.format
        textColor: Theme.onSurface
        secondaryColor: Theme.onSurfaceVariant
        linkColor: Theme.primary
        remoteImageText: Tr.mailRemoteImageBlocked
        unavailableImageText: Tr.mailImageUnavailable
        Component.onCompleted: bodyState.loadWhenLaidOut(view.body)
    }

    TextEdit {
        id: edit

        objectName: "mailBodyText"
        anchors.left: parent.left
        anchors.right: parent.right
        readOnly: true
        selectByMouse: true
        persistentSelection: false
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        color: Theme.onSurface
        selectionColor: Theme.highlight
        Accessible.role: Accessible.StaticText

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

    MailQuoteBarsOverlay {
        objectName: "mailQuoteBars"
        anchors.fill: edit
        editor: bodyState
        origin: Qt.point(edit.leftPadding, edit.topPadding)
        colour: Theme.divider
        rightToLeft: view.LayoutMirroring.enabled
    }
    MailListMarkersOverlay {
        objectName: "mailListMarkers"
        anchors.fill: edit
        editor: bodyState
        origin: Qt.point(edit.leftPadding, edit.topPadding)
    }
}
