#pragma once

class QAccessibleEvent;

namespace mervanta {

// How the views' items present themselves to assistive technology, where Qt
// Quick's own presentation falls short:
// - a password field (a text input whose echo mode hides its text) never
//   gives its text away: its text reads as the mask characters the screen
//   shows (nothing when it echoes nothing), and the text changes it reports
//   carry masks too. Shown (the eye pressed), it reads as any field;
// - a password field keeps its name (Qt withholds it): its caption, the
//   hint it shows while empty, when the view gave no other;
// - a disabled item says so, rather than reporting itself enabled;
// - a list row that is a button (an item delegate) offers the press.
class AccessibleQuickItems {
public:
    // Installs the interfaces for every item asked for from now on, in the
    // whole program; a second call does nothing. Call at start, before the
    // first window shows.
    static void install();

    // What the program does with each accessibility event once installed:
    // passes it on to the platform's bridge (or to the handler installed
    // before), a text change of a hidden field with masks in place of the
    // characters that came and went.
    static void report(QAccessibleEvent* event);
};

} // namespace mervanta
