#pragma once

#include "app/core/pin_lock_type.h"
#include "app/core/timeout_options.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace mervanta {

// What the PIN lock pages need of the preferences and the session: the
// lengths and checks of the PIN and the kill code (never their texts), the
// lock-out state and the wrong-entry count, and signing out with clearing of
// all data. The application's own is ServicePinLockBackend.
class PinLockBackend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The length kept beside each secret's hash; 0 when none is set.
    virtual int pinLength() const = 0;
    virtual int killCodeLength() const = 0;
    virtual PinLockType pinLockType() const = 0;

    // Whether `candidate` is the PIN (the kill code); computed off the GUI
    // thread.
    virtual QCoro::Task<bool> verifyPin(QString candidate) = 0;
    virtual QCoro::Task<bool> verifyKillCode(QString candidate) = 0;

    // The stored lock-out flag and the stored count of wrong entries since
    // the last right one.
    virtual bool lockedOut() const = 0;
    virtual QCoro::Task<void> setLockedOut() = 0;
    virtual QCoro::Task<int> failedAttempts() = 0;
    virtual QCoro::Task<void> storeFailedAttempts(int count) = 0;
    virtual bool clearDatabaseOnLockout() const = 0;

    // Closes the signed-in services, signs out in the core library deleting
    // all of the account's data and completes once its stream has ended,
    // whatever its outcome.
    virtual QCoro::Task<void> signOutClearingData() = 0;

    // Stores a new PIN and its type as one change: on failure (it throws)
    // the old PIN and type stay in force, in the store and in memory.
    virtual QCoro::Task<void> savePin(QString pin, PinLockType type) = 0;
    virtual QCoro::Task<void> saveKillCode(QString killCode) = 0;
    // Removes the PIN and then the kill code; the type, the time-out and the
    // lock-out flag stay.
    virtual QCoro::Task<void> removePin() = 0;
    virtual QCoro::Task<void> removeKillCode() = 0;

    virtual bool requiredForCalls() const = 0;
    virtual QCoro::Task<void> saveRequiredForCalls(bool on) = 0;
    virtual QCoro::Task<void> saveClearDatabaseOnLockout(bool on) = 0;
    virtual TimeoutOptions lockTimeout() const = 0;
    virtual QCoro::Task<void> saveLockTimeout(TimeoutOptions timeout) = 0;

signals:
    // Any of the values above changed.
    void changed();
};

} // namespace mervanta
