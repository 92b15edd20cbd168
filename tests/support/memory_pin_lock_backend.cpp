/*
 * Keeps a PIN lock's secrets, settings and counters in plain members, so that tests can preset
 * them, make writes fail and look through the log of calls. The save, store, remove and lockout
 * calls wait for a later event loop turn, pass through write and only then change their members,
 * so a refused write leaves the state as it was. Changes to secrets and settings end with changed;
 * the failed count, the lockout and signing out do not emit it.
 */
#include "tests/support/memory_pin_lock_backend.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace mervanta::test {

namespace {

// Answers on a later turn of the event loop, as the real checks and writes do.
QCoro::Task<void> laterTurn()
{
    QTimer timer;
    timer.setSingleShot(true);
    // The timer must run before it is awaited: QCoro does not suspend on an inactive one.
    timer.start(0);
    co_await timer;
}

} // namespace

void MemoryPinLockBackend::reset()
{
    pin.clear();
    killCode.clear();
    type = PinLockType::fourDigits;
    locked = false;
    failed = 0;
    clearOnLockout = false;
    forCalls = false;
    timeout = TimeoutOptions::oneMinute;
    failWrites = false;
    signOuts = 0;
    // Emptied before the signal, so calls a directly connected listener makes in answer stay in
    // the log.
    calls.clear();
    emit changed();
}

void MemoryPinLockBackend::setSecrets(const QString& newPin, const QString& newKillCode, bool sixDigits)
{
    pin = newPin;
    killCode = newKillCode;
    type = sixDigits ? PinLockType::sixDigits : PinLockType::fourDigits;
    emit changed();
}

void MemoryPinLockBackend::write(const QString& what)
{
    // Logged before the refusal, so calls also holds the writes that failed.
    calls << what;
    if (failWrites)
        throw std::runtime_error("the store refused the write");
}

QCoro::Task<bool> MemoryPinLockBackend::verifyPin(QString candidate)
{
    calls << QStringLiteral("verifyPin");
    co_await laterTurn();
    // With no PIN set even an empty candidate is refused, though the two strings would compare
    // equal.
    co_return !pin.isEmpty() && candidate == pin;
}

QCoro::Task<bool> MemoryPinLockBackend::verifyKillCode(QString candidate)
{
    calls << QStringLiteral("verifyKillCode");
    co_await laterTurn();
    co_return !killCode.isEmpty() && candidate == killCode;
}

QCoro::Task<void> MemoryPinLockBackend::setLockedOut()
{
    co_await laterTurn();
    write(QStringLiteral("lockedOut"));
    locked = true;
}

QCoro::Task<int> MemoryPinLockBackend::failedAttempts()
{
    co_await laterTurn();
    co_return failed;
}

QCoro::Task<void> MemoryPinLockBackend::storeFailedAttempts(int count)
{
    co_await laterTurn();
    // The count is part of the entry: a count of 3 is logged as "storeFailed:3".
    write(QStringLiteral("storeFailed:%1").arg(count));
    failed = count;
}

QCoro::Task<void> MemoryPinLockBackend::signOutClearingData()
{
    // Logged directly and not through write, so failWrites cannot stop a sign-out.
    calls << QStringLiteral("signOut");
    co_await laterTurn();
    ++signOuts;
    pin.clear();
    killCode.clear();
    locked = false;
    failed = 0;
}

QCoro::Task<void> MemoryPinLockBackend::savePin(QString value, PinLockType valueType)
{
    co_await laterTurn();
    write(QStringLiteral("savePin"));
    pin = value;
    type = valueType;
    emit changed();
}

QCoro::Task<void> MemoryPinLockBackend::saveKillCode(QString value)
{
    co_await laterTurn();
    write(QStringLiteral("saveKillCode"));
    killCode = value;
    emit changed();
}

QCoro::Task<void> MemoryPinLockBackend::removePin()
{
    co_await laterTurn();
    write(QStringLiteral("removePin"));
    pin.clear();
    // The kill code goes with the PIN under one write: a refusal keeps both.
    killCode.clear();
    emit changed();
}

QCoro::Task<void> MemoryPinLockBackend::removeKillCode()
{
    co_await laterTurn();
    write(QStringLiteral("removeKillCode"));
    killCode.clear();
    emit changed();
}

QCoro::Task<void> MemoryPinLockBackend::saveRequiredForCalls(bool on)
{
    co_await laterTurn();
    write(QStringLiteral("requiredForCalls"));
    forCalls = on;
    emit changed();
}

QCoro::Task<void> MemoryPinLockBackend::saveClearDatabaseOnLockout(bool on)
{
    co_await laterTurn();
    write(QStringLiteral("clearOnLockout"));
    clearOnLockout = on;
    emit changed();
}

QCoro::Task<void> MemoryPinLockBackend::saveLockTimeout(TimeoutOptions value)
{
    co_await laterTurn();
    write(QStringLiteral("timeout"));
    timeout = value;
    emit changed();
}

} // namespace mervanta::test
