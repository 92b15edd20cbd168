import QtQuick
import Mervanta.Chats

// The top row of a viewer, left to right 15 apart: Back, Open externally,
// Print (PDF only), Export and Share.
Row {
    id: row

    required property MediaViewerState viewer
    // The PDF viewer's Print button.
    property bool canPrint: false

    spacing: 15

    ChatTexts {
        id: texts
    }

    MediaViewerButton {
        objectName: "viewerBack"
        label: texts.back
        iconName: "arrow_back"
        onClicked: row.viewer.close()
    }
    MediaViewerButton {
        objectName: "viewerOpenExternal"
        label: texts.openExternal
        iconName: row.viewer.kind === MediaViewerState.Pdf ? "picture_as_pdf" : "open_in_new"
        onClicked: row.viewer.openExternally()
    }
    MediaViewerButton {
        objectName: "viewerPrint"
        visible: row.canPrint
        label: texts.printDocument
        iconName: "print"
        onClicked: row.viewer.print()
    }
    MediaViewerButton {
        objectName: "viewerExport"
        label: texts.exportText
        iconName: "upload_file"
        onClicked: row.viewer.exportFile()
    }
    MediaViewerButton {
        objectName: "viewerShare"
        label: texts.share
        iconName: "share"
        onClicked: row.viewer.share()
    }
}
