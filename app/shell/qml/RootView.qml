pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Mervanta
import Mervanta.Shell
import Mervanta.Attachments
import Mervanta.Input

// The root view: the theme, the language's direction, the root navigator's
// pages under the secure keyboard's host and, above everything, the blur
// shown while the window is away.
Item {
    id: app

    readonly property RootViewState appState: EngineContext.appState as RootViewState
    readonly property AppRouter router: EngineContext.router
    property bool firstFrameSeen: false

    // Text-size changes reach every named style, animated like a theme change.
    property real textScale: appState.textScale
    Behavior on textScale { NumberAnimation { duration: 200; easing.type: Easing.Linear } }
    onTextScaleChanged: AppThemes.textScale = textScale

    anchors.fill: parent
    LayoutMirroring.enabled: appState.rightToLeft
    LayoutMirroring.childrenInherit: true
    Material.theme: appState.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.pageBackground
    Material.foreground: Theme.onSurface

    // Popups that stand in the window's overlay rather than under this
    // item (the file dialog, dialogs parented to the overlay) take their
    // style from the window: it gets the same theme and accents.
    Binding {
        target: app.Window.window
        when: app.Window.window !== null
        property: "Material.theme"
        value: app.Material.theme
    }
    Binding {
        target: app.Window.window
        when: app.Window.window !== null
        property: "Material.primary"
        value: Theme.primary
    }
    Binding {
        target: app.Window.window
        when: app.Window.window !== null
        property: "Material.accent"
        value: Theme.primary
    }
    // They stand beside this item, so they follow the language's direction
    // only when the window's content item is mirrored as well.
    Binding {
        target: app.Window.window ? app.Window.window.contentItem : null
        when: app.Window.window !== null
        property: "LayoutMirroring.enabled"
        value: app.appState.rightToLeft
    }
    Binding {
        target: app.Window.window ? app.Window.window.contentItem : null
        when: app.Window.window !== null
        property: "LayoutMirroring.childrenInherit"
        value: true
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
        Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.Linear } }
    }

    Item {
        id: content
        anchors.fill: parent

        // Every page under the secure keyboard's host.
        SecureKeyboardHost {
            id: keyboardHost

            objectName: "secureKeyboardHost"
            anchors.fill: parent

            RouteStack {
                objectName: "rootStack"
                anchors.fill: parent
                navigator: app.router.rootNavigator
            }

            // The result sheets and the export confirmations over the pages.
            ActionResultSheetHost {
                objectName: "actionResultSheets"
            }
            ExportConfirmationHost {}
            // The export sheets and the export folder picker.
            ExportSheetHost {}
            ExportPromptsHost {}
        }
    }

    // Made by a repeater of at most one item, not a Loader: a Loader of
    // Qt 6.4 cannot make the bound components of this file.
    Repeater {
        model: app.appState.blurShown ? 1 : 0
        BlurOverlay {
            objectName: "blurOverlay"
            anchors.fill: parent
            source: content
        }
    }

    Shortcut {
        sequences: app.router.backShortcuts
        onActivated: keyboardHost.popRoute(app.router)
    }

    Connections {
        target: app.Window.window
        function onFrameSwapped() {
            if (app.firstFrameSeen)
                return
            app.firstFrameSeen = true
            app.appState.afterFirstFrame()
        }
    }
}
