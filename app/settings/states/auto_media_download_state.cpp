/*
 * Maps five numbered page rows to five auto-download preferences, for reading and for writing. The
 * row number is the shared key, so mediaTypes, valueOf and the switch in change must keep the same
 * order. A change is handed to a detached task that waits for the store, logs, and then emits
 * rowsChanged. Only changes made through this object are announced.
 */
#include "app/settings/states/auto_media_download_state.h"

#include "api/async/detached_task.h"
#include "app/core/auto_download_settings.h"
#include "app/core/core_service.h"
#include "app/settings/states/settings_event_log.h"

namespace mervanta {

AutoMediaDownloadState::AutoMediaDownloadState(QObject* parent)
    : AutoMediaDownloadState(CoreService::instance().preferences(), parent)
{
}

AutoMediaDownloadState::AutoMediaDownloadState(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(&preferences)
{
}

int AutoMediaDownloadState::valueOf(int row) const
{
    if (!m_preferences)
        return -1;
    switch (row) {
    case 0: return int(m_preferences->autoDownloadVoiceNotes());
    case 1: return int(m_preferences->autoDownloadImages());
    case 2: return int(m_preferences->autoDownloadVideos());
    case 3: return int(m_preferences->autoDownloadAudio());
    case 4: return int(m_preferences->autoDownloadDocuments());
    default: return -1;
    }
}

QVariantList AutoMediaDownloadState::rows() const
{
    QVariantList rows;
    for (int row = 0; row < 5; ++row) {
        rows.append(QVariantMap{{QStringLiteral("mediaType"), QString::fromLatin1(mediaTypes[row])},
                                {QStringLiteral("value"), valueOf(row)}});
    }
    return rows;
}

void AutoMediaDownloadState::change(int row, int value)
{
    if (!m_preferences || row < 0 || row >= 5 || value < int(AutoDownloadSettings::always)
        || value > int(AutoDownloadSettings::never))
        return;
    // The checks above leave a value from always to never and a row from 0 to 4, so the cast is
    // valid and the default branch below can only mean row 4.
    const auto chosen = AutoDownloadSettings(value);
    Preferences& preferences = *m_preferences;
    QCoro::Task<void> setter = [&]() {
        switch (row) {
        case 0: return preferences.setAutoDownloadVoiceNotes(chosen);
        case 1: return preferences.setAutoDownloadImages(chosen);
        case 2: return preferences.setAutoDownloadVideos(chosen);
        case 3: return preferences.setAutoDownloadAudio(chosen);
        default: return preferences.setAutoDownloadDocuments(chosen);
        }
    }();
    // The lambda captures nothing on purpose: parameters are kept in the coroutine's frame, while
    // captures would die with the temporary lambda at the end of this statement, when the store
    // may still be running.
    DetachedTask::start([](QCoro::Task<void> setter, QPointer<AutoMediaDownloadState> self, int row,
                           AutoDownloadSettings chosen) -> QCoro::Task<void> {
        // If the store throws, neither the log entry nor the signal follows.
        co_await setter;
        logSettingsEvent(QStringLiteral("auto_download_changed"), LogCategory::settings,
                         QString::fromLatin1(screenName),
                         {{QStringLiteral("media_type"), QString::fromLatin1(mediaTypes[row])},
                          {QStringLiteral("setting"), AutoDownloadSettingsExtension::name(chosen)}});
        // The page may have been closed during the wait; the pointer is then null.
        if (self)
            emit self->rowsChanged();
    }(std::move(setter), QPointer<AutoMediaDownloadState>(this), row, chosen));
}

} // namespace mervanta

#include "moc_auto_media_download_state.cpp"
