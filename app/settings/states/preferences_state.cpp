/*
 * Backs the preferences page and its text-size and launch-at-startup dialogs, with the Preferences
 * object as their shared source of values. The page's getters read it on each call and keep no
 * copy, so a change shows up once `changed` makes QML read again. Changes go back either through
 * an awaited setter, announced after it finishes, or as an immediate value with a detached write.
 * The launch-at-startup dialog differs: it holds a pick of its own from load() or select() until
 * confirm() stores it. Preferences is held through a QPointer, and without it getters return
 * defaults and setters do nothing.
 */
#include "app/settings/states/preferences_state.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/preference_labels.h"
#include "app/settings/states/settings_event_log.h"
#include "app/settings/states/settings_setter.h"
#include "app/utils/formatters.h"
#include "app/widgets/onboarding_catalogue.h"

#include "app_localizations.h"

#include <exception>

namespace mervanta {

namespace {

// The options' names as the event log writes them.
constexpr const char* kOptionNames[] = {"disabled", "systemTray", "enabled"};

} // namespace

PreferencesState::PreferencesState(QObject* parent)
    : PreferencesState(CoreService::instance().preferences(), parent)
{
}

PreferencesState::PreferencesState(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(&preferences)
{
    // These signals all feed the one `changed`, which makes QML read all the value properties
    // again. Low-bandwidth mode, the two confirmations and the export folder are not in this list;
    // awaitSetter() and exportFolderChosen() announce them.
    for (auto signal : {&Preferences::textScaleChanged, &Preferences::minimizeToTrayChanged,
                        &Preferences::launchAtStartupChanged, &Preferences::spellCheckChanged,
                        &Preferences::autoCapitalizeChanged, &Preferences::crashReportingChanged})
        connect(&preferences, signal, this, &PreferencesState::changed);
}

void PreferencesState::setRouter(AppRouter* router)
{
    // Assigning the same router again emits nothing, which keeps a QML binding from being notified
    // without a change.
    if (router == m_router)
        return;
    m_router = router;
    emit routerChanged();
}

double PreferencesState::textScale() const
{
    // 1.0 is the unscaled size, used when the preferences object is gone.
    return m_preferences ? m_preferences->textScale() : 1.0;
}

bool PreferencesState::minimizeToTray() const
{
    return m_preferences && m_preferences->minimizeToTray();
}

int PreferencesState::launchAtStartup() const
{
    return m_preferences ? int(m_preferences->getLaunchAtStartup()) : int(LaunchAtStartupOption::disabled);
}

bool PreferencesState::lowBandwidthMode() const
{
    return m_preferences && m_preferences->lowBandwidthMode();
}

bool PreferencesState::exportConfirmation() const
{
    return m_preferences && m_preferences->exportAttachmentConfirmationRequired();
}

bool PreferencesState::dragDropConfirmation() const
{
    return m_preferences && m_preferences->dragDropConfirmation();
}

QString PreferencesState::exportLocation() const
{
    // No stored folder and no preferences object both give an empty string, so callers cannot tell
    // the two apart.
    return m_preferences ? m_preferences->exportLocation().value_or(QString()) : QString();
}

bool PreferencesState::spellCheck() const
{
    return m_preferences && m_preferences->getSpellCheck();
}

bool PreferencesState::autoCapitalize() const
{
    return m_preferences && m_preferences->getAutoCapitalize();
}

bool PreferencesState::crashReporting() const
{
    return m_preferences && m_preferences->crashReporting();
}

QString PreferencesState::fontSizeLabel() const
{
    return getFontSize(*onboardingCatalogue(this), textScale());
}

QString PreferencesState::launchAtStartupLabel() const
{
    return PreferenceLabels::of(*onboardingCatalogue(this), LaunchAtStartupOption(launchAtStartup()));
}

void PreferencesState::awaitSetter(QCoro::Task<void> setter)
{
    // The value is announced after the store took it; a failure reaches the
    // global error hooks and the row keeps showing the value held.
    QPointer<PreferencesState> self(this);
    // The write can finish after the page is destroyed; the QPointer is then null and the
    // announcement is skipped.
    startSetterThenAnnounce(std::move(setter), [self] {
        if (self)
            emit self->changed();
    });
}

// Uses m_preferences without a test, so callers must check it first, as the three setters that
// call this do.
void PreferencesState::storeDetached(const char* key, bool value)
{
    // Without a session's store there is nothing to write to.
    if (!m_preferences->hasStore())
        return;
    DetachedTask::start(m_preferences->saveToSecureStorage(QString::fromLatin1(key), value, SettingKind::boolean));
}

void PreferencesState::setMinimizeToTray(bool on)
{
    if (m_preferences)
        awaitSetter(m_preferences->setMinimizeToTray(on));
}

void PreferencesState::setLowBandwidthMode(bool on)
{
    // No signal of this setting is connected in the constructor, so the row is refreshed by the
    // announcement in awaitSetter().
    if (m_preferences)
        awaitSetter(m_preferences->setLowBandwidthMode(on));
}

void PreferencesState::setExportConfirmation(bool on)
{
    if (m_preferences)
        awaitSetter(m_preferences->setExportAttachmentConfirmationRequired(on));
}

void PreferencesState::setDragDropConfirmation(bool on)
{
    if (m_preferences)
        awaitSetter(m_preferences->setDragDropConfirmation(on));
}

void PreferencesState::setSpellCheck(bool on)
{
    if (!m_preferences)
        return;
    // The value is set before the write starts, so it applies even when storeDetached() finds no
    // store and returns.
    m_preferences->setSpellCheckValue(on);
    storeDetached("settings.spell_checker.enabled", on);
}

void PreferencesState::setAutoCapitalize(bool on)
{
    if (!m_preferences)
        return;
    m_preferences->setAutoCapitalizeValue(on);
    storeDetached("settings.spell_checker.auto_capitalize", on);
}

void PreferencesState::setCrashReporting(bool on)
{
    if (!m_preferences)
        return;
    m_preferences->setCrashReportingValue(on);
    storeDetached("settings.troubleshooting.crash_reporting", on);
}

void PreferencesState::fontSizeTapped()
{
    logSettingsEvent(QStringLiteral("font_size_dialog_opened"), LogCategory::settings, QString::fromLatin1(screenName));
}

void PreferencesState::openAutoDownload()
{
    // The router is optional and may be destroyed before the page; a tap then does nothing.
    if (m_router)
        m_router->push(QStringLiteral("/settings/preferences/auto-download"));
}

void PreferencesState::openAutoCorrect()
{
    if (m_router)
        m_router->push(QStringLiteral("/settings/preferences/auto-correct"));
}

void PreferencesState::exportFolderChosen(const QString& path)
{
    if (!m_preferences)
        return;
    // Has to be read before the new path is stored, because afterwards exportLocation() would give
    // the new folder. Going from "/a" to "/b", the page is asked to offer a move from "/a" to
    // "/b".
    const QString oldFolder = exportLocation();
    DetachedTask::start([](QPointer<PreferencesState> self, QPointer<Preferences> preferences, QString oldFolder,
                           QString path) -> QCoro::Task<void> {
        // A QCoro task runs at once up to its first suspension, so the null test made above still
        // holds for this call.
        QCoro::Task<void> storing = preferences->setExportLocation(path);
        // If storing throws, the coroutine ends here: neither signal below is emitted and no move
        // is offered.
        co_await storing;
        if (!self)
            co_return;
        // Announced first, so the page can read the new folder before it handles the offer.
        emit self->changed();
        emit self->moveOfferRequested(oldFolder, path);
    }(QPointer<PreferencesState>(this), m_preferences, oldFolder, path));
}

// ---- FontSizeDialogState ---------------------------------------------------

FontSizeDialogState::FontSizeDialogState(QObject* parent)
    : FontSizeDialogState(CoreService::instance().preferences(), parent)
{
}

FontSizeDialogState::FontSizeDialogState(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(&preferences)
{
    // The selection is not stored here but derived from the scale, so a change made elsewhere also
    // moves the mark in the dialog.
    connect(&preferences, &Preferences::textScaleChanged, this, &FontSizeDialogState::selectedIndexChanged);
}

int FontSizeDialogState::selectedIndex() const
{
    if (!m_preferences)
        return -1;
    for (int index = 0; index < 3; ++index) {
        // An exact comparison of doubles: a held scale of 1.2 gives index 2, while 1.1 matches
        // nothing and gives -1.
        if (m_preferences->textScale() == scales[index])
            return index;
    }
    return -1;
}

QVariantList FontSizeDialogState::choices() const
{
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    QVariantList choices;
    for (int index = 0; index < 3; ++index) {
        // The value is the index that choose() expects back, not the scale itself.
        choices.append(QVariantMap{{QStringLiteral("value"), index},
                                   {QStringLiteral("label"), getFontSize(*texts, scales[index]).toUpper()}});
    }
    return choices;
}

void FontSizeDialogState::choose(int index)
{
    // The index comes from QML, and this range test keeps the reads of `scales` below within its
    // three entries.
    if (!m_preferences || index < 0 || index >= 3)
        return;
    logSettingsEvent(QStringLiteral("font_size_selected"), LogCategory::settings, QStringLiteral("font_size_selection"),
                     {{QStringLiteral("scale"), scales[index]}});
    // No signal is emitted here; the new selection is announced when the preferences emit
    // textScaleChanged.
    m_preferences->setTextScale(scales[index]);
}

// ---- LaunchAtStartupDialogState --------------------------------------------

LaunchAtStartupDialogState::LaunchAtStartupDialogState(QObject* parent)
    : LaunchAtStartupDialogState(CoreService::instance().preferences(), parent)
{
}

// Unlike the text-size dialog, nothing is connected here: the dialog shows the preference as it
// was at the last load().
LaunchAtStartupDialogState::LaunchAtStartupDialogState(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(&preferences)
{
}

QVariantList LaunchAtStartupDialogState::choices() const
{
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    QVariantList choices;
    for (const LaunchAtStartupOption option :
         {LaunchAtStartupOption::disabled, LaunchAtStartupOption::systemTray, LaunchAtStartupOption::enabled}) {
        // The value is the option as a number, which is what select() takes.
        choices.append(QVariantMap{{QStringLiteral("value"), int(option)},
                                   {QStringLiteral("label"), PreferenceLabels::of(*texts, option)}});
    }
    return choices;
}

void LaunchAtStartupDialogState::load()
{
    if (!m_preferences)
        return;
    // Replaces an earlier pick, so one that was never confirmed is lost when load() runs again.
    m_selected = m_preferences->getLaunchAtStartup();
    emit selectedChanged();
}

void LaunchAtStartupDialogState::select(int option)
{
    // Rejects numbers outside the enum before the cast. It relies on disabled being the lowest
    // option and enabled the highest.
    if (option < int(LaunchAtStartupOption::disabled) || option > int(LaunchAtStartupOption::enabled))
        return;
    const auto chosen = LaunchAtStartupOption(option);
    logSettingsEvent(QStringLiteral("launch_at_startup_option_selected"), LogCategory::settings,
                     QStringLiteral("launch_at_startup"),
                     {{QStringLiteral("option"), QString::fromLatin1(kOptionNames[option])}});
    // Held in this object until confirm(); closing the dialog without it leaves the preference as
    // it was.
    m_selected = chosen;
    emit selectedChanged();
}

void LaunchAtStartupDialogState::confirm()
{
    logSettingsEvent(QStringLiteral("launch_at_startup_confirmed"), LogCategory::settings,
                     QStringLiteral("launch_at_startup"));
    // m_selected is empty until load() or select() has run, and dereferencing it then would be
    // undefined. In that case the confirmation is logged but nothing is stored.
    if (m_preferences && m_selected)
        DetachedTask::start(m_preferences->setLaunchAtStartup(*m_selected));
}

} // namespace mervanta

#include "moc_preferences_state.cpp"
