#pragma once

#include "app/pinlock/states/pin_entry_state.h"

#include <QPointer>

#include <QCoroTask>

#include <functional>

namespace mervanta {

class PinLockBackend;

// The state of the lock page: checks the entry against the PIN and the kill
// code, counts wrong entries (stored, so restarting gives no fresh
// attempts), locks out after the third and carries out the kill code.
//
// Checks run by themselves only where typing a secret cannot pass through
// another one on its way: the PIN at its stored length, the kill code only
// when it has that same length; any other entry waits for OK or Enter. A
// check that runs by itself and fails changes nothing.
class PinLockScreenState : public mervanta::PinEntryState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int attemptsLeft READ attemptsLeft NOTIFY attemptsLeftChanged)
    Q_PROPERTY(bool lockedOut READ lockedOut NOTIFY attemptsLeftChanged)
    Q_PROPERTY(bool passwordType READ passwordType CONSTANT)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(bool overlayShown READ overlayShown NOTIFY overlayShownChanged)

public:
    static constexpr int maxAttempts = 3;
    // The pad enters at most this many digits, whatever the PIN's type.
    static constexpr int padDigits = 6;

    explicit PinLockScreenState(QObject* parent = nullptr);
    // Tests put their own in place before start(); else the application's.
    PinLockScreenState(PinLockBackend& backend, QObject* parent = nullptr);

    int attemptsLeft() const { return m_attemptsLeft; }
    bool lockedOut() const { return m_attemptsLeft <= 0; }
    bool passwordType() const;
    // The stored lock-out state has been read; until then input is ignored.
    bool started() const { return m_started; }
    bool overlayShown() const { return m_overlayShown; }

    // How the process ends after the kill code (tests record it).
    void setExitFunction(std::function<void(int)> exit) { m_exit = std::move(exit); }

    // Reads the stored lock-out flag and wrong-entry count, once.
    Q_INVOKABLE void start();
    // OK, Enter or "Submit": the entry is checked and, when it is neither
    // the PIN nor the kill code, counts as wrong.
    Q_INVOKABLE void submit();
    // The "Sign Out" control: signs out with clearing of all data.
    Q_INVOKABLE void signOut();

signals:
    void attemptsLeftChanged();
    void startedChanged();
    void overlayShownChanged();
    // The entry was the PIN: the route's unlock step runs.
    void unlocked();
    // The account's data is gone; the page goes to the first-run start.
    void signedOut();

protected:
    int padLimit() const override { return padDigits; }

private:
    enum class Outcome { pin, killCode, wrong };

    QCoro::Task<void> startAsync();
    QCoro::Task<void> check(bool byItself);
    QCoro::Task<Outcome> outcomeOf(QString candidate, bool byItself);
    QCoro::Task<void> countWrongEntry();
    QCoro::Task<void> killCodeEntered();
    // Shows the overlay while the account is signed out with clearing of all
    // its data; true when the page is still there afterwards.
    QCoro::Task<bool> signOutUnderOverlay();
    QCoro::Task<void> signOutAsync();
    void onEntryChanged();
    void setAttemptsLeft(int left);
    void setOverlayShown(bool shown);

    PinLockBackend& m_backend;
    std::function<void(int)> m_exit;
    int m_attemptsLeft = maxAttempts;
    // Wrong entries since the last right one, as stored.
    int m_failed = 0;
    bool m_started = false;
    bool m_startRequested = false;
    bool m_overlayShown = false;
    // Unlocked, signing out or wiping: the page takes no more input.
    bool m_finished = false;
    // The running check started by itself, and OK was pressed meanwhile.
    bool m_checkingByItself = false;
    bool m_submitQueued = false;
};

} // namespace mervanta
