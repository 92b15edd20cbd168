/*
 * Carries out the switches and buttons of the PIN lock settings page. Nothing is cached: each
 * getter asks the backend, and the backend's changed() makes the page read again. An action is
 * logged first; then it either opens another page through the router or starts a backend write
 * through run(), which turns an error into failed(). Setting or changing a secret is left to the
 * setup page, so here secrets are only removed.
 */
#include "app/pinlock/states/pin_lock_settings_state.h"

#include "api/async/detached_task.h"
#include "app/core/log_service.h"
#include "app/pinlock/engine/pin_lock_backend.h"
#include "app/pinlock/engine/service_pin_lock_backend.h"
#include "app/pinlock/states/pin_lock_setup_extra.h"
#include "app/routing/app_router.h"

#include <QPointer>

#include <exception>

namespace mervanta {

namespace {

// Goes with each logged event as the name of the screen it came from.
constexpr const char* kScreen = "pin_lock_settings";

// Awaits a write that nobody else waits for and reports its error if the page still exists. The
// task is taken by value, so it lives in this coroutine until it has finished. The state is tested
// after the wait, since the user may have left the page by then.
QCoro::Task<void> reporting(QCoro::Task<void> task, QPointer<PinLockSettingsState> state,
                            std::function<void(const QString&)> report)
{
    try {
        co_await task;
    } catch (const std::exception& error) {
        if (state)
            report(QString::fromUtf8(error.what()));
    }
}

} // namespace

PinLockSettingsState::PinLockSettingsState(QObject* parent)
    : PinLockSettingsState(ServicePinLockBackend::current(), parent)
{
}

PinLockSettingsState::PinLockSettingsState(PinLockBackend& backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_log([](const QString& event, const OrderedJsonMap& details) {
        try {
            LogService::instance().logEvent(event, LogCategory::settings, QString::fromLatin1(kScreen), details);
        } catch (const std::exception&) {
            // The event log is best effort; the setting still changes.
        }
    })
{
    connect(&backend, &PinLockBackend::changed, this, &PinLockSettingsState::changed);
}

void PinLockSettingsState::setRouter(AppRouter* router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit routerChanged();
}

bool PinLockSettingsState::pinSet() const
{
    // A PIN counts as set by its stored length alone; the secret itself is not needed here.
    return m_backend.pinLength() > 0;
}

bool PinLockSettingsState::killCodeSet() const
{
    return m_backend.killCodeLength() > 0;
}

bool PinLockSettingsState::requiredForCalls() const
{
    return m_backend.requiredForCalls();
}

bool PinLockSettingsState::clearDBLockout() const
{
    return m_backend.clearDatabaseOnLockout();
}

void PinLockSettingsState::log(const char* event, const OrderedJsonMap& details)
{
    m_log(QString::fromLatin1(event), details);
}

// Starts the write and returns at once. The callback may use the pointer without a test of its
// own, because reporting() calls it only while the page exists.
void PinLockSettingsState::run(QCoro::Task<void> task)
{
    QPointer<PinLockSettingsState> self(this);
    DetachedTask::start(reporting(std::move(task), self, [self](const QString& detail) {
        emit self->failed(detail);
        // A switch in the page has already moved under the user's finger; this makes it read the
        // backend's value again after a failed write.
        emit self->changed();
    }));
}

// One setup page serves both secrets, and forKillCode tells it which to ask for. Without a router
// nothing opens.
void PinLockSettingsState::openSetup(bool forKillCode)
{
    if (!m_router)
        return;
    PinLockSetupExtra extra;
    extra.forKillCode = forKillCode;
    m_router->push(QStringLiteral("/settings/pin-lock/setup"), QVariant::fromValue(extra));
}

// Turning the switch on stores nothing yet: pinSet() stays false until a PIN has been saved, so
// leaving the setup page leaves the lock off. Turning it off removes the kill code along with the
// PIN.
void PinLockSettingsState::setPinEnabled(bool enabled)
{
    log("pin_lock_toggled", {{QStringLiteral("enabled"), enabled}});
    if (enabled) {
        openSetup(false);
        return;
    }
    // The type, the time-out, the other switches and the lock-out flag stay.
    run(m_backend.removePin());
}

// Works like the PIN's switch, except that turning it off leaves the PIN in place.
void PinLockSettingsState::setKillCodeEnabled(bool enabled)
{
    log("kill_code_toggled", {{QStringLiteral("enabled"), enabled}});
    if (enabled) {
        openSetup(true);
        return;
    }
    run(m_backend.removeKillCode());
}

// Opens the same setup page as turning the lock on; the old PIN stays in force until a new one is
// saved.
void PinLockSettingsState::changePin()
{
    log("redefine_pin_tapped");
    openSetup(false);
}

void PinLockSettingsState::changeKillCode()
{
    log("redefine_kill_code_tapped");
    openSetup(true);
}

void PinLockSettingsState::setRequiredForCallsEnabled(bool enabled)
{
    log("required_for_calls_toggled", {{QStringLiteral("enabled"), enabled}});
    run(m_backend.saveRequiredForCalls(enabled));
}

// This switch decides whether the lock page signs out and erases the account's data after the
// third wrong entry.
void PinLockSettingsState::setClearDBLockoutEnabled(bool enabled)
{
    log("clear_db_on_fail_toggled", {{QStringLiteral("enabled"), enabled}});
    run(m_backend.saveClearDatabaseOnLockout(enabled));
}

void PinLockSettingsState::openLockTimeout()
{
    log("lock_timeout_tapped");
    // The tap is logged even when there is no router to open the dialog.
    if (m_router)
        m_router->push(QStringLiteral("/settings/pin-lock/lockout"));
}

} // namespace mervanta

#include "moc_pin_lock_settings_state.cpp"
