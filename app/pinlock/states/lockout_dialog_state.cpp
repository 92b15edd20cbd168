/*
 * Turns the chosen row of the time-out dialog into a stored option and the stored option back into
 * a row. Rows are positions in TimeoutOptionsExtension::values, and one write runs at a time. A
 * stored choice ends in closed(), an error in failed() with the dialog ready for another try.
 */
#include "app/pinlock/states/lockout_dialog_state.h"

#include "api/async/detached_task.h"
#include "app/core/timeout_options.h"
#include "app/pinlock/engine/pin_lock_backend.h"
#include "app/pinlock/engine/service_pin_lock_backend.h"

#include <QPointer>

#include <exception>

namespace mervanta {

LockoutDialogState::LockoutDialogState(QObject* parent)
    : LockoutDialogState(ServicePinLockBackend::current(), parent)
{
}

LockoutDialogState::LockoutDialogState(PinLockBackend& backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
{
    // The backend has one signal for all its values, so this may also announce an index that is
    // still the same.
    connect(&backend, &PinLockBackend::changed, this, &LockoutDialogState::selectedIndexChanged);
}

QStringList LockoutDialogState::optionKeys()
{
    // The order must match TimeoutOptionsExtension::values, because selectedIndex() and choose()
    // use the position alone.
    return {QStringLiteral("immediately"), QStringLiteral("thirtySeconds"), QStringLiteral("oneMinute"),
            QStringLiteral("fiveMinutes"), QStringLiteral("halfHour"),      QStringLiteral("oneHour"),
            QStringLiteral("sixHours")};
}

int LockoutDialogState::selectedIndex() const
{
    const auto& values = TimeoutOptionsExtension::values;
    const TimeoutOptions current = m_backend.lockTimeout();
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == current)
            return int(i);
    }
    // A time-out that is none of the choices shows as the first row.
    return 0;
}

void LockoutDialogState::choose(int index)
{
    // A second tap during a write is dropped, and the range check guards the array access in
    // chooseAsync().
    if (m_choosing || index < 0 || index >= int(TimeoutOptionsExtension::values.size()))
        return;
    m_choosing = true;
    DetachedTask::start(chooseAsync(index));
}

QCoro::Task<void> LockoutDialogState::chooseAsync(int index)
{
    QPointer<LockoutDialogState> self(this);
    const TimeoutOptions option = TimeoutOptionsExtension::values[size_t(index)];
    try {
        co_await m_backend.saveLockTimeout(option);
    } catch (const std::exception& error) {
        // The dialog may have been destroyed during the write; its members and signals are touched
        // only after this test.
        if (!self)
            co_return;
        m_choosing = false;
        emit failed(QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    m_choosing = false;
    emit selectedIndexChanged();
    emit closed();
}

} // namespace mervanta

#include "moc_lockout_dialog_state.cpp"
