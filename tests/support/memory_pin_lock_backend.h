#pragma once

#include "app/pinlock/engine/pin_lock_backend.h"

#include <QStringList>

#include <optional>

namespace mervanta::test {

// The PIN lock's stored state kept in memory, with switches for failing
// writes and a record of what was asked of it.
class MemoryPinLockBackend : public PinLockBackend {
    Q_OBJECT

public:
    QString pin;
    QString killCode;
    PinLockType type = PinLockType::fourDigits;
    bool locked = false;
    int failed = 0;
    bool clearOnLockout = false;
    bool forCalls = false;
    TimeoutOptions timeout = TimeoutOptions::oneMinute;
    // Writes throw while set.
    bool failWrites = false;
    int signOuts = 0;
    // Calls in order: "verifyPin", "storeFailed:2", "signOut"…
    QStringList calls;

    int pinLength() const override { return int(pin.size()); }
    int killCodeLength() const override { return int(killCode.size()); }
    PinLockType pinLockType() const override { return type; }
    QCoro::Task<bool> verifyPin(QString candidate) override;
    QCoro::Task<bool> verifyKillCode(QString candidate) override;
    bool lockedOut() const override { return locked; }
    QCoro::Task<void> setLockedOut() override;
    QCoro::Task<int> failedAttempts() override;
    QCoro::Task<void> storeFailedAttempts(int count) override;
    bool clearDatabaseOnLockout() const override { return clearOnLockout; }
    QCoro::Task<void> signOutClearingData() override;
    QCoro::Task<void> savePin(QString value, PinLockType valueType) override;
    QCoro::Task<void> saveKillCode(QString value) override;
    QCoro::Task<void> removePin() override;
    QCoro::Task<void> removeKillCode() override;
    bool requiredForCalls() const override { return forCalls; }
    QCoro::Task<void> saveRequiredForCalls(bool on) override;
    QCoro::Task<void> saveClearDatabaseOnLockout(bool on) override;
    TimeoutOptions lockTimeout() const override { return timeout; }
    QCoro::Task<void> saveLockTimeout(TimeoutOptions value) override;

    // For view tests: the state as QML sets and reads it.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void setSecrets(const QString& newPin, const QString& newKillCode, bool sixDigits);
    Q_INVOKABLE void setTimeoutMs(int ms) { timeout = TimeoutOptionsExtension::fromInt(ms); }
    Q_INVOKABLE QString storedPin() const { return pin; }
    Q_INVOKABLE bool isLockedOut() const { return locked; }
    Q_INVOKABLE int signOutCount() const { return signOuts; }

private:
    void write(const QString& what);
};

} // namespace mervanta::test
