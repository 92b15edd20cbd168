/*
 * Checks for a newer version, starts the external updater and exposes two update preferences. A
 * check resets the state, waits for the updater in a detached coroutine and writes the answer back
 * if the page still exists. The preferences are not copied: getters read them directly, setters go
 * through the shared setter helper, and the change signals come both from Preferences and after a
 * setter has ended. Pages made from QML get their updater from platformUpdater, where a test's
 * updater takes precedence.
 */
#include "app/settings/states/update_page_state.h"

#include "api/async/detached_task.h"
#include "api/errors/mervanta_error.h"
#include "app/core/core_service.h"
#include "app/settings/states/settings_event_log.h"
#include "app/settings/states/settings_setter.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"

#include "app_localizations.h"

#include <exception>

namespace mervanta {

namespace {

// One slot for the whole process, empty at first. It is returned by reference, so
// setUpdaterForTest writes the same pointer that platformUpdater reads.
std::shared_ptr<UpdateService>& updatePageTestUpdater()
{
    static std::shared_ptr<UpdateService> updater;
    return updater;
}

std::shared_ptr<UpdateService> platformUpdater(Preferences& preferences)
{
    if (updatePageTestUpdater())
        return updatePageTestUpdater();
    // The callback may be asked after the preferences are gone, so it holds them weakly and then
    // answers false.
    QPointer<Preferences> held(&preferences);
    return std::make_shared<UpdateService>(UpdateService::platformEnvironment(
        CoreService::instance().appVersionBuild(), [held] { return held && held->autoUpdateAutoCheckOnBoot(); }));
}

} // namespace

UpdatePageState::UpdatePageState(QObject* parent)
    : UpdatePageState(CoreService::instance().preferences(),
                      platformUpdater(CoreService::instance().preferences()),
                      CoreService::instance().appVersionBuild(), parent)
{
}

UpdatePageState::UpdatePageState(Preferences& preferences, std::shared_ptr<UpdateService> updater, QString version,
                                 QObject* parent)
    : QObject(parent)
    , m_preferences(&preferences)
    , m_updater(std::move(updater))
    , m_version(std::move(version))
    , m_showFailure([](const QString& text) { showActionResults(text, ActionResultState::failure); })
{
    // Passes on changes made outside this page, so its switches follow them too.
    connect(&preferences, &Preferences::autoUpdateAutoCheckChanged, this, &UpdatePageState::autoCheckChanged);
    connect(&preferences, &Preferences::autoUpdateAutoCheckOnBootChanged, this,
            &UpdatePageState::autoCheckOnBootChanged);
}

// Reaches only pages constructed afterwards; one that already exists keeps the updater it was
// given.
void UpdatePageState::setUpdaterForTest(std::shared_ptr<UpdateService> updater)
{
    updatePageTestUpdater() = std::move(updater);
}

bool UpdatePageState::autoCheck() const
{
    return m_preferences && m_preferences->getAutoUpdateAutoCheck();
}

bool UpdatePageState::autoCheckOnBoot() const
{
    return m_preferences && m_preferences->autoUpdateAutoCheckOnBoot();
}

void UpdatePageState::check()
{
    // A new page already holds these values; setting them again lets a repeated check clear the
    // old answer first.
    m_checking = true;
    m_result = -1;
    emit resultChanged();
    // The updater goes in as a shared pointer, so it stays alive through the wait even when the
    // page is destroyed meanwhile.
    DetachedTask::start([](std::shared_ptr<UpdateService> updater,
                           QPointer<UpdatePageState> self) -> QCoro::Task<void> {
        // The check reports its failures as an error result; should it throw
        // all the same, the page shows that result rather than checking
        // for ever.
        UpdateCheckResult answer = UpdateCheckResult::error;
        try {
            answer = co_await updater->checkForUpdate();
        } catch (const std::exception&) {
            answer = UpdateCheckResult::error;
        }
        if (!self)
            co_return;
        // Both fields change before the one signal they share, so a handler never sees an answer
        // while checking is still true. An up-to-date answer gives result 1.
        self->m_checking = false;
        self->m_result = int(answer);
        emit self->resultChanged();
    }(m_updater, QPointer<UpdatePageState>(this)));
}

void UpdatePageState::downloadUpdate()
{
    logSettingsEvent(QStringLiteral("download_update_tapped"), LogCategory::settings, QString::fromLatin1(screenName));
    startUpdater();
}

void UpdatePageState::startUpdater()
{
    // Catches exceptions of every type, so a failed start becomes a message instead of leaving
    // this method, which QML calls directly.
    try {
        m_updater->startUpdater();
    } catch (...) {
        const QString error = failureText(std::current_exception());
        if (m_showFailure)
            m_showFailure(onboardingCatalogue(this)->errorMessage(error));
    }
}

void UpdatePageState::setAutoCheck(bool on)
{
    if (!m_preferences)
        return;
    QPointer<UpdatePageState> self(this);
    // The signal also follows a failed write, so the switch returns to the value still held.
    startSetterThenAnnounce(m_preferences->setAutoUpdateAutoCheck(on), [self] {
        if (self)
            emit self->autoCheckChanged();
    });
}

void UpdatePageState::setAutoCheckOnBoot(bool on)
{
    if (!m_preferences)
        return;
    QPointer<UpdatePageState> self(this);
    startSetterThenAnnounce(m_preferences->setAutoUpdateAutoCheckOnBoot(on), [self] {
        if (self)
            emit self->autoCheckOnBootChanged();
    });
}

} // namespace mervanta

#include "moc_update_page_state.cpp"
