import QtQuick
import Mervanta

// The one sign of the keyboard focus: a ring two pixels wide in the theme's
// on-surface colour (dark on the light themes' pages, light on the dark
// ones), laid just outside its parent, so that it stands against the page
// rather than the control's own fill. The parent says when it shows:
//     FocusRing { shown: control.visualFocus }
Rectangle {
    id: ring

    property bool shown: false
    // The parent's corner radius; the ring follows it at its distance.
    property real cornerRadius: 4
    // How far outside the parent's edges the ring lies.
    property real gap: 2
    // Over a dark picture whatever the theme (the onboarding pages): white.
    property bool overDark: false

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -ring.gap
    visible: ring.shown
    radius: ring.cornerRadius + ring.gap
    color: "transparent"
    // Two pixels on the screen in a scaled parent too.
    border.width: 2 / Math.max(0.1, ring.parent ? ring.parent.scale : 1)
    border.color: ring.overDark ? "white" : Theme.onSurface
}
