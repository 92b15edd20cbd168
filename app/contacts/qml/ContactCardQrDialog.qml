pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Mervanta
import Mervanta.Contacts

// The user's own contact card as a QR code, over a blurred window; a tap
// beside the card closes it. "Generating QR Code..." until the user has
// an alias.
Popup {
    id: dialog

    // The window content to blur behind the dialog.
    property Item blurSource: null
    objectName: "contactCardQrDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the focus, so that a back key closes it (its navigator refuses
    // to pop the page under it meanwhile).
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24

    ContactCardQrState {
        id: cardState
    }

    onOpened: cardState.start()

    Overlay.modal: Item {
        // The blurred copy stands where its source stands, at its size (the
        // modal layer fills the window from its top left corner).
        BlurEffect {
            objectName: "contactCardQrBlur"
            readonly property point at: dialog.blurSource ? dialog.blurSource.mapToItem(null, 0, 0) : Qt.point(0, 0)
            x: at.x
            y: at.y
            width: dialog.blurSource ? dialog.blurSource.width : 0
            height: dialog.blurSource ? dialog.blurSource.height : 0
            source: dialog.blurSource
            radius: 8
            deviation: 3
            visible: dialog.blurSource !== null
        }
    }

    contentItem: Column {
        spacing: 16

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Tr.qrCodeShare
            font.pixelSize: 20
            color: Theme.onSurface
        }

        Row {
            objectName: "qrGenerating"
            visible: cardState.generating
            spacing: 10
            BusyIndicator { width: 24; height: 24; running: parent.visible }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.qrCodeGenerating
                color: Theme.onSurface
            }
        }

        QrCodeItem {
            objectName: "contactCardQr"
            visible: !cardState.generating
            width: 240
            height: 240
            text: cardState.payload
            color: Theme.onSurface
        }
    }
}
