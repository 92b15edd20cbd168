pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import Mervanta
import Mervanta.Mail

// A pop-out compose window's view: the page with the composer in its
// window layout, laid out right to left for
// the languages written so, under what covers it: the locked page while the
// main window shows its PIN lock, else a dark privacy shield over a blur of
// the page while it is in the background. The page stays underneath either,
// so what was typed and the caret survive; while locked it takes no focus.
Item {
    id: root

    required property MailComposeWindowAppState app

    objectName: "mailComposeWindowApp"
    anchors.fill: parent
    LayoutMirroring.enabled: root.app.rightToLeft
    LayoutMirroring.childrenInherit: true
    // The theme's accent, as in the main window, here and in the popups
    // that stand in the window's overlay.
    Material.primary: Theme.primary
    Material.accent: Theme.primary

    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "Material.primary"
        value: Theme.primary
    }
    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "Material.accent"
        value: Theme.primary
    }

    Rectangle {
        id: page
        objectName: "mailComposeWindowPage"
        anchors.fill: parent
        color: Theme.background
        enabled: !root.app.showsLocked
        focus: !root.app.showsLocked

        MailComposer {
            objectName: "mailComposeWindowComposer"
            anchors.fill: parent
            session: root.app.session
            layout: root.app.composerLayout
        }
    }

    BlurEffect {
        anchors.fill: parent
        source: page
        deviation: 30
        visible: root.app.showsShield
    }

    Rectangle {
        objectName: "mailComposeShield"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.85)
        visible: root.app.showsShield
    }

    MailComposeLocked {
        anchors.fill: parent
        visible: root.app.showsLocked
        onOpenMain: root.app.showMain()
    }
}
