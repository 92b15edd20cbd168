#pragma once

// What a screen reader finds in a window: the controls of its accessibility
// tree (buttons, check boxes, switches, text fields, links, tabs, list and
// menu items) and those among them without a name, plus the places that
// take a tap (MouseArea, TapHandler) without belonging to any control, so a
// clickable item that never became a control is caught too. A tap area
// whose item or parent says `Accessible.ignored: true` is not content (a
// scrim, an input blocker, words that repeat a named control's caption).

#include <QStringList>

class QQuickWindow;

namespace mervanta::test {

struct AccessibleControls {
    int controls = 0;
    // One line per control without a name: its role and where it sits.
    QStringList unnamed;
    // One line per tap area that belongs to no control.
    QStringList bareTapAreas;
};

// Turns accessibility on for the walk (as a screen reader's presence does)
// and back to what it was.
AccessibleControls inspectAccessibleControls(QQuickWindow* window);

} // namespace mervanta::test
