/*
 * Maps missing permission names to warning rows and counts down the seconds until the warning can
 * be continued. The rows are computed at each read from two inputs whose setters emit only on a
 * real change. The countdown is a chain of one-second single shots, with m_timer holding the
 * pending one so that stop() can cancel it.
 */
#include "app/permissions/states/permission_request_warning_state.h"

namespace mervanta {

PermissionRequestWarningState::PermissionRequestWarningState(QObject* parent)
    : QObject(parent)
{
}

PermissionRequestWarningState::~PermissionRequestWarningState()
{
    stop();
}

void PermissionRequestWarningState::setMissing(const QStringList& missing)
{
    if (missing == m_missing)
        return;
    m_missing = missing;
    emit rowsChanged();
}

void PermissionRequestWarningState::setBackgroundMissing(bool missing)
{
    if (missing == m_backgroundMissing)
        return;
    m_backgroundMissing = missing;
    emit rowsChanged();
}

// The order is fixed here and media appears once: missing videos, camera and photos give camera,
// media.
QStringList PermissionRequestWarningState::rows() const
{
    QStringList rows;
    const auto holds = [this](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (m_missing.contains(QLatin1String(name)))
                return true;
        }
        return false;
    };
    if (holds({"microphone"}))
        rows.append(QStringLiteral("microphone"));
    if (holds({"notifications"}))
        rows.append(QStringLiteral("notifications"));
    if (holds({"camera"}))
        rows.append(QStringLiteral("camera"));
    if (holds({"photos", "videos", "storage"}))
        rows.append(QStringLiteral("media"));
    if (holds({"bluetoothConnect"}))
        rows.append(QStringLiteral("bluetooth"));
    if (m_backgroundMissing)
        rows.append(QStringLiteral("background"));
    return rows;
}

void PermissionRequestWarningState::start()
{
    // Cancelling first keeps a repeated start from running two chains, which would count twice as
    // fast.
    stop();
    if (m_countdown != countdownStart) {
        m_countdown = countdownStart;
        emit countdownChanged();
    }
    schedule();
}

void PermissionRequestWarningState::stop()
{
    if (m_timer)
        Clock::instance().cancel(*m_timer);
    m_timer.reset();
}

void PermissionRequestWarningState::schedule()
{
    m_timer = Clock::instance().singleShot(std::chrono::seconds(1), this, [this] {
        // This shot has fired, so its id is dropped before schedule() stores the next. From 5, the
        // fifth shot reaches 0 and ends the chain.
        m_timer.reset();
        m_countdown = std::max(0, m_countdown - 1);
        emit countdownChanged();
        if (m_countdown > 0)
            schedule();
    });
}

} // namespace mervanta

#include "moc_permission_request_warning_state.cpp"
