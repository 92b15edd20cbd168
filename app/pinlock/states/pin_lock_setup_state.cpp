#include "app/pinlock/states/pin_lock_setup_state.h"

#include "api/async/detached_task.h"
#include "app/pinlock/engine/pin_lock_backend.h"
#include "app/pinlock/engine/service_pin_lock_backend.h"

#include <QPointer>

#include <exception>

namespace mervanta {

namespace {

int lengthOf(PinLockType type)
{
    switch (type) {
    case PinLockType::fourDigits: return 4;
    case PinLockType::sixDigits: return 6;
    case PinLockType::password: break;
    }
    return -1;
}

} // namespace

PinLockSetupState::PinLockSetupState(QObject* parent)
    : PinLockSetupState(ServicePinLockBackend::current(), parent)
{
}

PinLockSetupState::PinLockSetupState(PinLockBackend& backend, QObject* parent)
    : PinEntryState(parent)
    , m_backend(backend)
{
    connect(this, &PinEntryState::entryChanged, this, &PinLockSetupState::updateReady);
}

void PinLockSetupState::setForKillCode(bool forKillCode)
{
    m_forKillCode = forKillCode;
    if (forKillCode) {
        // The kill code is typed on the lock page's pad or field, so it has
        // the PIN's type.
        m_type = m_backend.pinLockType();
        m_expectedLength = lengthOf(*m_type);
        m_step = Step::entry;
    } else {
        m_type.reset();
        m_expectedLength = -1;
        m_step = Step::typeChoice;
    }
    emit stepChanged();
    updateReady();
}

void PinLockSetupState::chooseType(PinLockType type)
{
    if (m_forKillCode || m_step != Step::typeChoice)
        return;
    m_type = type;
    // A password keeps the length open.
    if (type != PinLockType::password)
        m_expectedLength = lengthOf(type);
    m_step = Step::entry;
    emit stepChanged();
    updateReady();
    emit focusRequested(true);
}

void PinLockSetupState::updateReady()
{
    bool ready = false;
    if (m_type)
        ready = *m_type == PinLockType::password || entry().size() == m_expectedLength;
    if (ready == m_ready)
        return;
    m_ready = ready;
    emit readyChanged();
}

void PinLockSetupState::submit()
{
    if (!m_ready || busy() || m_closed || m_step == Step::typeChoice)
        return;
    DetachedTask::start(submitAsync());
}

void PinLockSetupState::back()
{
    if (m_closed)
        return;
    m_closed = true;
    emit closed(false);
}

void PinLockSetupState::showError(const QString& key, const QString& detail)
{
    setMessage(key, detail);
    emit focusRequested(false);
}

QCoro::Task<bool> PinLockSetupState::refusedAtEntry(QString value)
{
    if (m_forKillCode) {
        const int pinLength = m_backend.pinLength();
        // The lock page checks the PIN by itself at its length, so a kill
        // code that starts with the PIN could never be typed to its end.
        const QString head = value.size() > pinLength && pinLength > 0 ? value.left(pinLength) : value;
        const bool isPin = co_await m_backend.verifyPin(head);
        co_return isPin;
    }
    if (m_backend.killCodeLength() == 0)
        co_return false;
    const bool isKillCode = co_await m_backend.verifyKillCode(value);
    co_return isKillCode;
}

QCoro::Task<void> PinLockSetupState::submitAsync()
{
    QPointer<PinLockSetupState> self(this);
    const QString value = entry();
    if (value.isEmpty()) {
        showError(m_forKillCode ? QStringLiteral("killCodeInvalid") : QStringLiteral("invalidPIN"));
        co_return;
    }
    setBusy(true);
    if (m_step == Step::entry) {
        bool refused = false;
        try {
            refused = co_await refusedAtEntry(value);
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            setBusy(false);
            showError(QStringLiteral("errorMessage"), QString::fromUtf8(error.what()));
            co_return;
        }
        if (!self)
            co_return;
        setBusy(false);
        if (refused) {
            showError(m_forKillCode ? QStringLiteral("killCodeSameAsPinCode")
                                    : QStringLiteral("pinCodeSameAsKillCode"));
            co_return;
        }
        m_first = value;
        m_step = Step::confirmation;
        emit stepChanged();
        setEntry({});
        emit focusRequested(true);
        co_return;
    }
    if (value != m_first) {
        setBusy(false);
        showError(m_forKillCode ? QStringLiteral("killCodeMismatch") : QStringLiteral("pinMismatch"));
        co_return;
    }
    co_await store(value);
}

QCoro::Task<void> PinLockSetupState::store(QString value)
{
    QPointer<PinLockSetupState> self(this);
    try {
        if (m_forKillCode) {
            co_await m_backend.saveKillCode(value);
        } else {
            const PinLockType type = *m_type;
            co_await m_backend.savePin(value, type);
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        setBusy(false);
        // The old secret and type stay in force; the user may confirm again.
        showError(QStringLiteral("errorMessage"), QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    m_closed = true;
    emit closed(true);
}

} // namespace mervanta

#include "moc_pin_lock_setup_state.cpp"
