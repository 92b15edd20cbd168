#pragma once

#include <functional>

class QQuickWindow;

namespace mervanta {

// Runs `step` once, after `window` has drawn its next frame, or after a
// second when it draws none (hidden, minimised); without a window, on the
// next turn of the event loop. Used to act once a page just shown is on
// the screen (a call placed over the conversation it opens, a sheet over a
// new page).
void runAfterNextFrame(QQuickWindow* window, std::function<void()> step);

} // namespace mervanta
