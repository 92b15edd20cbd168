#pragma once

#include <QCoroTask>

#include <functional>

namespace mervanta {

// Runs a preference setter (which logs and stores) without waiting for it,
// and calls `announce` once it ended, also when it failed: the value held
// then did not change and the view shows it again. The failure goes on to
// the global error hooks.
void startSetterThenAnnounce(QCoro::Task<void> setter, std::function<void()> announce);

} // namespace mervanta
