#pragma once

#include "app/pinlock/engine/pin_lock_backend.h"

namespace mervanta {

class Preferences;

// The PIN lock over the application's preferences (Preferences), the
// session (CoreService) and the core library's sign-out.
class ServicePinLockBackend : public PinLockBackend {
    Q_OBJECT

public:
    explicit ServicePinLockBackend(Preferences& theme, QObject* parent = nullptr);

    // The one the pages use: the application's, unless a test put another
    // in place.
    static PinLockBackend& current();
    static void setCurrentForTest(PinLockBackend* backend);

    int pinLength() const override;
    int killCodeLength() const override;
    PinLockType pinLockType() const override;
    QCoro::Task<bool> verifyPin(QString candidate) override;
    QCoro::Task<bool> verifyKillCode(QString candidate) override;
    bool lockedOut() const override;
    QCoro::Task<void> setLockedOut() override;
    QCoro::Task<int> failedAttempts() override;
    QCoro::Task<void> storeFailedAttempts(int count) override;
    bool clearDatabaseOnLockout() const override;
    QCoro::Task<void> signOutClearingData() override;
    QCoro::Task<void> savePin(QString pin, PinLockType type) override;
    QCoro::Task<void> saveKillCode(QString killCode) override;
    QCoro::Task<void> removePin() override;
    QCoro::Task<void> removeKillCode() override;
    bool requiredForCalls() const override;
    QCoro::Task<void> saveRequiredForCalls(bool on) override;
    QCoro::Task<void> saveClearDatabaseOnLockout(bool on) override;
    TimeoutOptions lockTimeout() const override;
    QCoro::Task<void> saveLockTimeout(TimeoutOptions timeout) override;

    // The store key of the wrong-entry count.
    static constexpr const char* failedAttemptsKey = "settings.pinlock.failed_attempts";

private:
    Preferences& m_theme;
};

} // namespace mervanta
