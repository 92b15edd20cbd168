#pragma once

#include "app/core/pin_lock_type.h"
#include "app/pinlock/states/pin_entry_state.h"

#include <QCoroTask>

#include <optional>

namespace mervanta {

class PinLockBackend;

// The state of the page that defines the PIN (type, entry, confirmation) or
// the kill code (entry and confirmation, in the PIN's type). Nothing is
// stored before a confirmation matches; a failed write leaves the old
// secret and type in force and says so under the field.
class PinLockSetupState : public mervanta::PinEntryState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool forKillCode READ forKillCode WRITE setForKillCode NOTIFY stepChanged)
    Q_PROPERTY(bool choosingType READ choosingType NOTIFY stepChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY stepChanged)
    Q_PROPERTY(bool passwordType READ passwordType NOTIFY stepChanged)
    Q_PROPERTY(int expectedLength READ expectedLength NOTIFY stepChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    enum class Step { typeChoice, entry, confirmation };

    explicit PinLockSetupState(QObject* parent = nullptr);
    PinLockSetupState(PinLockBackend& backend, QObject* parent = nullptr);

    bool forKillCode() const { return m_forKillCode; }
    // Set once, before the page shows: a kill code takes the PIN's type.
    void setForKillCode(bool forKillCode);
    Step step() const { return m_step; }
    bool choosingType() const { return m_step == Step::typeChoice; }
    bool confirming() const { return m_step == Step::confirmation; }
    bool passwordType() const { return m_type == PinLockType::password; }
    // 4, 6, or -1 for no fixed length.
    int expectedLength() const { return m_expectedLength; }
    bool ready() const { return m_ready; }

    // One of the type buttons (the PIN's set-up only).
    Q_INVOKABLE void chooseType(mervanta::PinLockType type);
    Q_INVOKABLE void chooseFourDigits() { chooseType(PinLockType::fourDigits); }
    Q_INVOKABLE void chooseSixDigits() { chooseType(PinLockType::sixDigits); }
    Q_INVOKABLE void choosePassword() { chooseType(PinLockType::password); }
    // OK, "Submit"/"Confirm" or Enter: one step, only while ready.
    Q_INVOKABLE void submit();
    // The back arrow: closes with false, storing nothing.
    Q_INVOKABLE void back();

signals:
    void stepChanged();
    void readyChanged();
    // The page closes: true when the secret was stored.
    void closed(bool stored);

protected:
    int padLimit() const override { return m_expectedLength; }

private:
    QCoro::Task<void> submitAsync();
    QCoro::Task<bool> refusedAtEntry(QString value);
    QCoro::Task<void> store(QString value);
    void showError(const QString& key, const QString& detail = {});
    void updateReady();

    PinLockBackend& m_backend;
    bool m_forKillCode = false;
    Step m_step = Step::typeChoice;
    std::optional<PinLockType> m_type;
    int m_expectedLength = -1;
    bool m_ready = false;
    bool m_closed = false;
    // The entry kept for the confirmation step; empty at the entry step.
    QString m_first;
};

} // namespace mervanta
