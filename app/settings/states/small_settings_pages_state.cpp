/*
 * Backs two small pages: one switch read from and written to Preferences, and two backup rows that
 * write a log event and do nothing else. The switch value is not cached here, so QML reads it anew
 * from the preferences after a change signal.
 */
#include "app/settings/states/small_settings_pages_state.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/settings/states/settings_event_log.h"
#include "app/settings/states/settings_setter.h"

#include <exception>

namespace mervanta {

NotificationsState::NotificationsState(QObject* parent)
    : NotificationsState(CoreService::instance().preferences(), parent)
{
}

NotificationsState::NotificationsState(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(&preferences)
{
}

// Also false when the preferences have been destroyed.
bool NotificationsState::messageNotifications() const
{
    return m_preferences && m_preferences->enableMessageNotifications();
}

void NotificationsState::setMessageNotifications(bool on)
{
    if (!m_preferences)
        return;
    // The write can outlast the page, so the callback tests the page before it emits.
    QPointer<NotificationsState> self(this);
    startSetterThenAnnounce(m_preferences->setEnableMessageNotifications(on), [self] {
        if (self)
            emit self->messageNotificationsChanged();
    });
}

void BackupState::importTapped()
{
    logSettingsEvent(QStringLiteral("import_backup_tapped"), LogCategory::settings, QStringLiteral("backup"));
}

void BackupState::exportTapped()
{
    logSettingsEvent(QStringLiteral("export_backup_tapped"), LogCategory::settings, QStringLiteral("backup"));
}

} // namespace mervanta

#include "moc_small_settings_pages_state.cpp"
