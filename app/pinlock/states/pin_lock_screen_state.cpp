/*
 * Runs the lock page from the stored lock-out state to unlocking, lock-out or wiping. Input counts
 * only after start() has read that state; then each change of the entry may start a check by
 * itself, and submit() starts one that counts. Both go through check(), which asks outcomeOf()
 * which secret was entered and acts on the answer. The busy flag keeps checks from overlapping,
 * and m_finished closes the page to input for good. Coroutines may outlive the page, so they test
 * a QPointer after waiting before they touch members.
 */
#include "app/pinlock/states/pin_lock_screen_state.h"

#include "api/async/detached_task.h"
#include "app/pinlock/engine/pin_lock_backend.h"
#include "app/pinlock/engine/service_pin_lock_backend.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <utility>

namespace mervanta {

PinLockScreenState::PinLockScreenState(QObject* parent)
    : PinLockScreenState(ServicePinLockBackend::current(), parent)
{
}

PinLockScreenState::PinLockScreenState(PinLockBackend& backend, QObject* parent)
    : PinEntryState(parent)
    , m_backend(backend)
    , m_exit([](int code) { QCoreApplication::exit(code); })
{
    // Pad keys, keyboard text and the page's own clearing of the entry all arrive through this
    // signal.
    connect(this, &PinEntryState::entryChanged, this, &PinLockScreenState::onEntryChanged);
}

bool PinLockScreenState::passwordType() const
{
    return m_backend.pinLockType() == PinLockType::password;
}

void PinLockScreenState::start()
{
    // Later calls do nothing, even while the first read is still running.
    if (std::exchange(m_startRequested, true))
        return;
    DetachedTask::start(startAsync());
}

QCoro::Task<void> PinLockScreenState::startAsync()
{
    QPointer<PinLockScreenState> self(this);
    int failed = 0;
    // The stored flag outranks the count: when it is set, the count is not read and all attempts
    // are taken as used.
    if (!m_backend.lockedOut()) {
        try {
            failed = co_await m_backend.failedAttempts();
        } catch (const std::exception&) {
            // An unreadable count gives no fresh attempts either: the page
            // starts with the ones a single wrong entry would leave.
            failed = 1;
        }
        if (!self)
            co_return;
    } else {
        failed = maxAttempts;
    }
    // Keeps a stored number outside the range usable: 5 becomes 3 and leaves no attempts, -1
    // becomes 0 and leaves three.
    m_failed = std::clamp(failed, 0, maxAttempts);
    setAttemptsLeft(maxAttempts - m_failed);
    if (lockedOut()) {
        setMessage(QStringLiteral("maxBadAttempts"));
        emit focusRequested(false);
    }
    m_started = true;
    emit startedChanged();
    // Whatever was typed while the stored state was read is checked now.
    onEntryChanged();
}

void PinLockScreenState::onEntryChanged()
{
    if (!m_started || lockedOut() || busy() || m_finished)
        return;
    // A length of 0 means that no PIN is set, so an empty entry never starts a check.
    const int pinLength = m_backend.pinLength();
    if (pinLength > 0 && entry().size() == pinLength)
        DetachedTask::start(check(true));
}

void PinLockScreenState::submit()
{
    if (!m_started || lockedOut() || m_finished)
        return;
    if (busy()) {
        // OK while the entry is being checked by itself: it counts once that
        // check has found neither secret.
        m_submitQueued = m_checkingByItself;
        return;
    }
    DetachedTask::start(check(false));
}

// Tries the PIN first, so it wins if both secrets are equal. With a PIN of 4 and a kill code of 6
// characters, a check by itself happens at 4 and asks for the PIN alone; the kill code waits for
// OK. A submitted entry is tried against the PIN whatever its length, and then against the kill
// code if one is set.
QCoro::Task<PinLockScreenState::Outcome> PinLockScreenState::outcomeOf(QString candidate, bool byItself)
{
    const int pinLength = m_backend.pinLength();
    const int killCodeLength = m_backend.killCodeLength();
    if (!byItself || candidate.size() == pinLength) {
        const bool isPin = co_await m_backend.verifyPin(candidate);
        if (isPin)
            co_return Outcome::pin;
    }
    const bool killCodeNow = killCodeLength > 0
        && (byItself ? killCodeLength == pinLength && candidate.size() == killCodeLength : true);
    if (killCodeNow) {
        const bool isKillCode = co_await m_backend.verifyKillCode(candidate);
        if (isKillCode)
            co_return Outcome::killCode;
    }
    co_return Outcome::wrong;
}

QCoro::Task<void> PinLockScreenState::check(bool byItself)
{
    QPointer<PinLockScreenState> self(this);
    // A copy, because the entry may change while the check runs; the wrong case below compares the
    // two.
    const QString candidate = entry();
    setBusy(true);
    m_checkingByItself = byItself;
    Outcome outcome = Outcome::wrong;
    try {
        outcome = co_await outcomeOf(candidate, byItself);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_submitQueued = false;
        setBusy(false);
        setMessage(QStringLiteral("errorMessage"), QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    const bool submitQueued = std::exchange(m_submitQueued, false);
    switch (outcome) {
    case Outcome::pin: {
        // Set before the write, so nothing typed or pressed while the count is being reset starts
        // anything new.
        m_finished = true;
        if (m_failed > 0) {
            try {
                co_await m_backend.storeFailedAttempts(0);
            } catch (const std::exception&) {
                // The count stays; the next lock page starts lower. The user
                // is let in all the same.
            }
            if (!self)
                co_return;
        }
        m_failed = 0;
        setBusy(false);
        emit unlocked();
        co_return;
    }
    case Outcome::killCode:
        co_await killCodeEntered();
        co_return;
    case Outcome::wrong:
        if (byItself) {
            // Nothing happens until OK; typing on is checked afresh.
            setBusy(false);
            // A queued OK checks the entry as it stands now, and this time a wrong one counts.
            // Otherwise text typed during the check, which onEntryChanged() ignored while busy,
            // gets its own look.
            if (submitQueued)
                co_await check(false);
            else if (entry() != candidate)
                onEntryChanged();
            co_return;
        }
        co_await countWrongEntry();
        co_return;
    }
}

// Runs with busy still set by check(), so clearing the entry here does not start another check.
QCoro::Task<void> PinLockScreenState::countWrongEntry()
{
    QPointer<PinLockScreenState> self(this);
    setEntry({});
    const int failed = std::min(m_failed + 1, maxAttempts);
    m_failed = failed;
    // Stored before the result shows, so closing the application now gives
    // no fresh attempts.
    try {
        // The count goes before the flag: should the flag's write fail, a stored count of 3 still
        // locks the page at its next start.
        co_await m_backend.storeFailedAttempts(failed);
        if (self && failed >= maxAttempts)
            co_await m_backend.setLockedOut();
    } catch (const std::exception&) {
        // The attempt still counts on this page.
    }
    if (!self)
        co_return;
    // On the third wrong entry m_failed goes from 2 to 3, which leaves 0 attempts and makes
    // lockedOut() true.
    setAttemptsLeft(maxAttempts - failed);
    if (lockedOut()) {
        setMessage(QStringLiteral("maxBadAttempts"));
        emit focusRequested(false);
        // Busy ends before the optional wipe; from then on lockedOut() turns entries away, and
        // m_finished stops a second sign-out.
        setBusy(false);
        if (m_backend.clearDatabaseOnLockout())
            co_await signOutAsync();
        co_return;
    }
    setMessage(QStringLiteral("incorrectPIN"), QString::number(attemptsLeft()));
    setBusy(false);
}

// Shared by the kill code, the Sign Out control and the wipe after a lock-out. The result is false
// when the page was destroyed during the wait, and callers must then leave its members alone.
QCoro::Task<bool> PinLockScreenState::signOutUnderOverlay()
{
    QPointer<PinLockScreenState> self(this);
    m_finished = true;
    setOverlayShown(true);
    try {
        co_await m_backend.signOutClearingData();
    } catch (...) {
        // The sign-out's stream has ended either way; nothing is shown.
    }
    if (!self)
        co_return false;
    setOverlayShown(false);
    co_return true;
}

// The exit function is copied into the coroutine before the wait, because m_exit is destroyed with
// the page. The result of the sign-out step is ignored for the same reason: the process ends
// either way.
QCoro::Task<void> PinLockScreenState::killCodeEntered()
{
    // The process ends even when the page went away meanwhile.
    const std::function<void(int)> exit = m_exit;
    co_await signOutUnderOverlay();
    exit(0);
}

void PinLockScreenState::signOut()
{
    // Still works after a lock-out, but not once the page is unlocked or already signing out.
    if (m_finished)
        return;
    DetachedTask::start(signOutAsync());
}

QCoro::Task<void> PinLockScreenState::signOutAsync()
{
    const bool stillShown = co_await signOutUnderOverlay();
    if (stillShown)
        emit signedOut();
}

void PinLockScreenState::setAttemptsLeft(int left)
{
    // With no stored wrong entries the value stays at 3, so start() announces only
    // startedChanged(). The same signal also tells the page that lockedOut() may have changed.
    if (left == m_attemptsLeft)
        return;
    m_attemptsLeft = left;
    emit attemptsLeftChanged();
}

void PinLockScreenState::setOverlayShown(bool shown)
{
    if (shown == m_overlayShown)
        return;
    m_overlayShown = shown;
    emit overlayShownChanged();
}

} // namespace mervanta

#include "moc_pin_lock_screen_state.cpp"
