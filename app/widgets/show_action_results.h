#pragma once

#include "app/widgets/action_result_state.h"

#include <QString>

namespace mervanta {

// Shows a result sheet with `text` in `state` on the main window and returns
// at once: a success or failure sheet takes the place of the result sheet
// shown before, a processing sheet opens above it (see ModalManager).
// Nothing is shown while the main window's sheet host is not in place.
void showActionResults(const QString& text, ActionResultState state);

} // namespace mervanta
