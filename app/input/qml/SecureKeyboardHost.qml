pragma ComponentBehavior: Bound
import QtQuick
import Mervanta
import Mervanta.Input

// Wraps the application's content and slides the secure keyboard panel in
// at the foot of the window while the keyboard controller wants it shown.
// The content shrinks by the panel's visible height; with the panel hidden
// the window's own insets pass through.
SecureKeyboardDirection {
    id: host

    default property alias content: contentArea.data
    readonly property SecureKeyboardHostState hostState: slide
    // The window's own bottom insets (none on a desktop window).
    property real windowBottomInset: 0
    property real windowSafeAreaBottom: 0
    // The insets the pages see.
    readonly property real bottomInset: slide.contentBottomInset
    readonly property real safeAreaBottom: slide.contentSafeAreaBottom

    // The window's back request goes through the keyboard binding.
    function popRoute(router) {
        return slide.popRoute(router)
    }

    SecureKeyboardHostState {
        id: slide

        shortestSide: host.Window.window ? Math.min(host.Window.width, host.Window.height)
                                         : Math.min(host.width, host.height)
        windowBottomInset: host.windowBottomInset
        windowSafeAreaBottom: host.windowSafeAreaBottom
    }

    Item {
        id: contentArea

        objectName: "secureKeyboardContent"
        anchors.fill: parent
        anchors.bottomMargin: slide.contentBottomInset
    }

    // The panel, built while the slide is not at rest at 0; a fresh one for
    // every attachment, as the model changes with the attachment's key.
    Repeater {
        objectName: "secureKeyboardPanelSlot"
        model: slide.panelBuilt ? [slide.panelKey] : []

        SecureKeyboard {
            width: host.width
            height: slide.panelHeight
            y: host.height - slide.panelHeight - slide.panelBottom
            // Touches reach the panel only while the keyboard is wanted (not
            // while it slides out); it never takes the keyboard focus.
            enabled: slide.panelTouchable
            focus: false
            activeFocusOnTab: false
        }
    }
}
