#pragma once

// The screen picker shown as a dialog of the program: a window owned by the
// main window (modal to it) that lists the screens and the windows and ends
// the pick when the user shares one, cancels or closes it.

#include "plugin/capture/screencast_provider.h"

#include <QPointer>
#include <QWindow>

namespace lynthorn {

// A picker for ScreencastGraphics: from any thread it shows the dialog on
// the application's thread, owned by `owner` (none: a window of its own).
// Without an application object, or when the dialog cannot be made (logged),
// the pick ends without a choice.
messaging::video::ScreenPicker screenPickerDialog(QPointer<QWindow> owner);

// Shows the dialog now; the caller is on the application's thread. The
// window, which owns the state, goes once the pick is answered or closed.
// Null after a logged failure.
QWindow* showScreenPickerDialog(QWindow* owner, std::vector<ScreenItem> items,
                                std::shared_ptr<messaging::video::ScreenPickDone> done);

} // namespace lynthorn
