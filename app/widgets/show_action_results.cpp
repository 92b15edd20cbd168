/*
 * Passes the text and state on to the shared ModalManager.
 */
#include "app/widgets/show_action_results.h"

#include "app/widgets/modal_manager.h"

namespace mervanta {

void showActionResults(const QString& text, ActionResultState state)
{
    ModalManager::instance().show(text, state);
}

} // namespace mervanta
