import QtQuick
import QtQuick.Controls

// The backdrop of a modal dialog that draws its own: the whole window
// blurred (Gaussian, sigma 3) under a black barrier at 54 %. Set it as the
// dialog's Overlay.modal; a press on it reaches the dialog's close policy,
// so a dialog with CloseOnPressOutside closes unchanged.
//
// It blurs the window's content beneath the popups' overlay: the overlay
// itself holds the dialog, and blurring it would take the dialog in too.
Item {
    id: backdrop

    // What to blur instead of the window's content.
    property Item source: null
    property real deviation: 3
    // The item that is blurred: `source`, else the window's content.
    readonly property Item blurred: source !== null ? source : contentBelow(Overlay.overlay)

    // The first visible item of the window beside the overlay.
    function contentBelow(overlay) {
        if (!overlay || !overlay.parent)
            return null
        const siblings = overlay.parent.children
        for (let i = 0; i < siblings.length; ++i) {
            if (siblings[i] !== overlay && siblings[i].visible)
                return siblings[i]
        }
        return null
    }

    BlurEffect {
        objectName: "dialogBackdropBlur"
        anchors.fill: parent
        visible: backdrop.blurred !== null
        deviation: backdrop.deviation
        radius: Math.ceil(backdrop.deviation * 3)
        source: backdrop.blurred
    }
    Rectangle {
        objectName: "dialogBackdropBarrier"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.54)
    }
}
