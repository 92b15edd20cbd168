/*
 * Answers the PIN lock pages from the preferences and adds what a single preference write does not
 * give them. Reads pass straight through, while checks and writes are coroutines that the pages'
 * states await. The added steps are undoing a half-made change of PIN or kill code, announcing
 * switches and the time-out once they are stored, and putting the steps of a data-clearing
 * sign-out in order. The states reach this object through current(), where a test may have put
 * another backend.
 */
#include "app/pinlock/engine/service_pin_lock_backend.h"

#include "api/app/app.h"
#include "api/async/stream_first.h"
#include "api/settings/setting_key.h"
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/core/setting_kind.h"

#include <exception>

namespace mervanta {

namespace {

// Not owned here; null means that current() answers with the application's own backend.
PinLockBackend* g_testBackend = nullptr;

} // namespace

ServicePinLockBackend::ServicePinLockBackend(Preferences& theme, QObject* parent)
    : PinLockBackend(parent)
    , m_theme(theme)
{
    // Only the PIN and the kill code are forwarded from the preferences' signals; the switches and
    // the time-out emit changed() in their own save methods below.
    connect(&theme, &Preferences::pinChanged, this, &PinLockBackend::changed);
    connect(&theme, &Preferences::killCodeChanged, this, &PinLockBackend::changed);
}

// The application's backend is built on the first call made without a test backend and then lives
// until the process ends, so the preferences it refers to must stay alive as long as it is used.
// Page states keep the reference they get at construction, so a later replacement does not reach
// them.
PinLockBackend& ServicePinLockBackend::current()
{
    if (g_testBackend)
        return *g_testBackend;
    static ServicePinLockBackend backend(CoreService::instance().preferences());
    return backend;
}

// Call it before the page states are built. The caller keeps ownership and must keep the object
// alive while a state refers to it; null brings the application's backend back.
void ServicePinLockBackend::setCurrentForTest(PinLockBackend* backend)
{
    g_testBackend = backend;
}

int ServicePinLockBackend::pinLength() const
{
    return m_theme.pinLength();
}

int ServicePinLockBackend::killCodeLength() const
{
    return m_theme.killCodeLength();
}

PinLockType ServicePinLockBackend::pinLockType() const
{
    return m_theme.pinLockType();
}

// The candidate is taken by value, so the coroutine holds its own copy while it is suspended and
// the page may change its entry meanwhile.
QCoro::Task<bool> ServicePinLockBackend::verifyPin(QString candidate)
{
    const bool right = co_await m_theme.verifyPin(candidate);
    co_return right;
}

QCoro::Task<bool> ServicePinLockBackend::verifyKillCode(QString candidate)
{
    const bool right = co_await m_theme.verifyKillCode(candidate);
    co_return right;
}

bool ServicePinLockBackend::lockedOut() const
{
    return m_theme.lockedOut();
}

QCoro::Task<void> ServicePinLockBackend::setLockedOut()
{
    co_await m_theme.setLockedOut();
}

QCoro::Task<int> ServicePinLockBackend::failedAttempts()
{
    // The count is no preference of the table, so its key is made here.
    const SettingKey key = SettingKey::create(QString::fromLatin1(failedAttemptsKey));
    const QVariant value = co_await m_theme.getKeyValue(key, SettingKind::integer);
    // A key with no stored value gives an invalid QVariant, which counts as no wrong entries.
    co_return value.isValid() ? int(value.toLongLong()) : 0;
}

QCoro::Task<void> ServicePinLockBackend::storeFailedAttempts(int count)
{
    const SettingKey key = SettingKey::create(QString::fromLatin1(failedAttemptsKey));
    // Widened to the 64-bit form that failedAttempts() reads back with toLongLong().
    const QVariant value = qlonglong(count);
    co_await m_theme.saveToSecureStorage(key, value, SettingKind::integer);
}

bool ServicePinLockBackend::clearDatabaseOnLockout() const
{
    return m_theme.clearDBLockout();
}

QCoro::Task<void> ServicePinLockBackend::signOutClearingData()
{
    // The signed-in services close before the account and its data go
    // away (their followers are told first, and keep nothing since the data
    // is erased); the preferences let go of the session's store (the
    // application's preferences are torn down with the session already).
    CoreService& core = CoreService::instance();
    QCoro::Task<void> preparing = core.prepareTeardown(true);
    co_await preparing;
    core.teardownMessagingServices();
    m_theme.teardown();
    // Waits for the sign-out's stream to end (its failure reaches the
    // caller, which ends the process or leaves the page all the same).
    Stream<Done> signout = App::signout(true);
    // Refusing each event keeps the search going to the end of the stream; accepting one would let
    // the wait finish at that event instead.
    const auto noItemCounts = [](const Done&) { return false; };
    QCoro::Task<std::optional<Done>> ended = StreamFirst<Done>::matching(std::move(signout), noItemCounts);
    co_await ended;
}

// Makes one change out of two writes, the PIN and then its type. If the type's write throws after
// the PIN was stored, the old values return to memory, both are written back to the store, and the
// caller gets the first error.
QCoro::Task<void> ServicePinLockBackend::savePin(QString pin, PinLockType type)
{
    // Both old values must be read before the first write, since they are all the restoring below
    // has to work with.
    const QString oldPin = m_theme.pin();
    const PinLockType oldType = m_theme.pinLockType();
    const QString typeKey = QStringLiteral("settings.pinlock.type");
    // C++ does not allow co_await inside a catch handler, so the handler only records the error
    // and resets memory; the writes that restore the store wait until it has been left.
    bool rollback = false;
    std::exception_ptr failed;
    try {
        co_await m_theme.savePin(pin);
        const QVariant typeText = PinLockTypeExtension::storedForm(type);
        co_await m_theme.saveToSecureStorage(typeKey, typeText, SettingKind::string);
    } catch (...) {
        // Back to the PIN and type that were in force; whatever the store
        // took of the change is written back as well as it can be.
        failed = std::current_exception();
        m_theme.setPinValue(oldPin);
        m_theme.setPinLockTypeValue(oldType);
        rollback = true;
    }
    if (rollback) {
        // An error while restoring is dropped, so that the caller learns why the change itself
        // failed.
        try {
            const QVariant oldForm = oldPin;
            const QString valueKey = QStringLiteral("settings.pinlock.value");
            co_await m_theme.saveToSecureStorage(valueKey, oldForm, SettingKind::string);
            const QVariant oldTypeText = PinLockTypeExtension::storedForm(oldType);
            co_await m_theme.saveToSecureStorage(typeKey, oldTypeText, SettingKind::string);
        } catch (...) {
        }
        std::rethrow_exception(failed);
    }
    // The type in memory moves only after both writes have succeeded.
    m_theme.setPinLockTypeValue(type);
}

// With a single write there is nothing else to undo in the store: on failure the old kill code
// returns to memory and the same error goes on to the caller.
QCoro::Task<void> ServicePinLockBackend::saveKillCode(QString killCode)
{
    const QString oldKillCode = m_theme.killCode();
    try {
        co_await m_theme.saveKillCode(killCode);
    } catch (...) {
        m_theme.setKillCodeValue(oldKillCode);
        throw;
    }
}

QCoro::Task<void> ServicePinLockBackend::removePin()
{
    // An empty text stands for no secret, both here and in removeKillCode(). If clearing the PIN
    // throws, the kill code is not touched.
    const QString none;
    co_await m_theme.savePin(none);
    co_await m_theme.saveKillCode(none);
}

QCoro::Task<void> ServicePinLockBackend::removeKillCode()
{
    const QString none;
    co_await m_theme.saveKillCode(none);
}

bool ServicePinLockBackend::requiredForCalls() const
{
    return m_theme.requiredForCalls();
}

QCoro::Task<void> ServicePinLockBackend::saveRequiredForCalls(bool on)
{
    m_theme.setRequiredForCallsValue(on);
    const QString name = QStringLiteral("settings.pinlock.incoming_calls_locked");
    const QVariant value = on;
    co_await m_theme.saveToSecureStorage(name, value, SettingKind::boolean);
    // Reached only when the write has succeeded. Without it the pages would not hear of the new
    // value, as the constructor forwards no signal for it.
    emit changed();
}

QCoro::Task<void> ServicePinLockBackend::saveClearDatabaseOnLockout(bool on)
{
    m_theme.setClearDBLockoutValue(on);
    const QString name = QStringLiteral("settings.pinlock.clear_database_on_locked_out");
    const QVariant value = on;
    co_await m_theme.saveToSecureStorage(name, value, SettingKind::boolean);
    emit changed();
}

TimeoutOptions ServicePinLockBackend::lockTimeout() const
{
    return m_theme.lockTimeout();
}

QCoro::Task<void> ServicePinLockBackend::saveLockTimeout(TimeoutOptions timeout)
{
    m_theme.setLockTimeoutValue(timeout);
    const QString name = QStringLiteral("settings.pinlock.timeout");
    // Stores the length of the time-out rather than its place in the list, so the stored number
    // does not depend on the order in which the dialog shows its choices.
    const QVariant value = qlonglong(TimeoutOptionsExtension::duration(timeout).count());
    co_await m_theme.saveToSecureStorage(name, value, SettingKind::integer);
    emit changed();
}

} // namespace mervanta

#include "moc_service_pin_lock_backend.cpp"
