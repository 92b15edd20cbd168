/*
 * Drives the settings page: its rows push routes, write log events or do both, the connection
 * switch writes through Preferences, and sign-out runs as a detached coroutine. The work of
 * signing out sits in a set of replaceable step functions, called in the order teardown, signOut
 * and, only after a failure, showFailure and restore. The coroutines can outlive the page, so they
 * hold it by QPointer and test it again after a wait. The busy flag also keeps a second sign-out
 * from starting while one runs.
 */
#include "app/settings/states/settings_page_state.h"

#include "api/app/app.h"
#include "api/async/detached_task.h"
#include "api/async/stream_first.h"
#include "api/errors/mervanta_error.h"
#include "app/core/core_service.h"
#include "app/settings/states/settings_event_log.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"

#include "app_localizations.h"

#include <exception>

namespace mervanta {

namespace {

struct Destination {
    const char* name;
    const char* route;
};

// The name is what a row passes in and what goes into the log; the route is where it leads. For
// five of the six entries the route ends in the name, but not for "advanced_settings", so a route
// cannot be built from its name.
constexpr Destination kDestinations[] = {
    {"preferences", "/settings/preferences"}, {"notifications", "/settings/notifications"},
    {"advanced_settings", "/settings/advanced"}, {"backup", "/settings/backup"},
    {"report", "/settings/report"},           {"about", "/settings/about"},
};

QString screen()
{
    return QString::fromLatin1(SettingsPageState::screenName);
}

} // namespace

SettingsPageState::SettingsPageState(QObject* parent)
    : SettingsPageState(CoreService::instance().preferences(), platformSignOutSteps(), parent)
{
}

// Holds the preferences without owning them: the QPointer turns null when they are destroyed,
// which is why the methods below test it before use.
SettingsPageState::SettingsPageState(Preferences& preferences, SignOutSteps steps, QObject* parent)
    : QObject(parent), m_preferences(&preferences), m_steps(std::move(steps))
{
}

SettingsPageState::SignOutSteps SettingsPageState::platformSignOutSteps()
{
    SignOutSteps steps;
    steps.teardown = [](bool clearData) -> QCoro::Task<void> {
        CoreService& core = CoreService::instance();
        QCoro::Task<void> preparing = core.prepareTeardown(clearData);
        // Waits before the services go, so they are still up while the preparation works. If it
        // throws, the teardown below is skipped and the exception reaches runSignOut.
        co_await preparing;
        core.teardownMessagingServices();
    };
    steps.signOut = [](bool clearData) -> QCoro::Task<void> {
        // Every item is drained: the stream ends once the core library has
        // signed out (and cleared the account's data when asked).
        Stream<Done> signout = App::signout(clearData);
        // No item counts as a match, so the wait goes on to the end of the stream instead of
        // stopping at the first item.
        const auto noItemCounts = [](const Done&) { return false; };
        QCoro::Task<std::optional<Done>> ended = StreamFirst<Done>::matching(std::move(signout), noItemCounts);
        co_await ended;
    };
    steps.restore = []() -> QCoro::Task<void> {
        // As on resume: asks only while the services are not ready, and
        // opens them only when the core library holds the account open.
        CoreService& core = CoreService::instance();
        if (!core.servicesReady()) {
            QCoro::Task<void> opening = core.initServicesIfReady();
            co_await opening;
        }
    };
    steps.showFailure = [](const QString& text) { showActionResults(text, ActionResultState::failure); };
    return steps;
}

// Compares exactly, case included: "backup" gives "/settings/backup", while "Backup" gives an
// empty string, which navigate takes as unknown.
QString SettingsPageState::destinationRoute(const QString& destination)
{
    for (const Destination& entry : kDestinations) {
        if (destination == QLatin1String(entry.name))
            return QString::fromLatin1(entry.route);
    }
    return {};
}

void SettingsPageState::setRouter(AppRouter* router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit routerChanged();
}

// Reads the preference on each call and keeps no copy; false once the preferences are gone.
bool SettingsPageState::online() const
{
    return m_preferences && m_preferences->getConnectionOnline();
}

void SettingsPageState::setOnline(bool online)
{
    if (!m_preferences)
        return;
    // Passed as arguments rather than captured: a coroutine copies its parameters into its frame,
    // while captures live in the lambda object, which is gone after this statement.
    QPointer<SettingsPageState> self(this);
    QPointer<Preferences> preferences = m_preferences;
    // A failing write reaches the global error hooks; the switch then
    // shows the value held, which did not change.
    DetachedTask::start([](QPointer<SettingsPageState> self, QPointer<Preferences> preferences,
                           bool online) -> QCoro::Task<void> {
        QCoro::Task<void> storing = preferences->setConnectionOnline(online);
        std::exception_ptr failure;
        try {
            co_await storing;
        } catch (...) {
            failure = std::current_exception();
        }
        if (self)
            emit self->onlineChanged();
        if (failure)
            std::rethrow_exception(failure);
    }(self, preferences, online));
}

void SettingsPageState::openPinLock()
{
    // Logged before the guard, so a tap counts even without a router. The screen given is
    // "security", not this page's own name.
    logSettingsEvent(QStringLiteral("pin_lock_tapped"), LogCategory::settings, QStringLiteral("security"));
    if (!m_router || !m_preferences)
        return;
    const QString settings = QStringLiteral("/settings/pin-lock");
    if (m_preferences->pin().isEmpty()) {
        m_router->push(settings);
        return;
    }
    QPointer<AppRouter> router = m_router;
    // The callback runs later, perhaps without the page, so it holds the router weakly and the
    // route by value instead of using `this`.
    m_router->push(QStringLiteral("/pin-lock"), std::function<void()>([router, settings] {
                       if (router)
                           router->push(settings);
                   }));
}

void SettingsPageState::openProfile()
{
    if (m_router)
        m_router->push(QStringLiteral("/settings/profile"));
}

// With "about" it logs the destination "about" and pushes "/settings/about". An unknown name
// returns before the log, so only names from the table are recorded; a missing router stops just
// the push.
void SettingsPageState::navigate(const QString& destination)
{
    const QString route = destinationRoute(destination);
    if (route.isEmpty())
        return;
    logSettingsEvent(QStringLiteral("settings_nav"), LogCategory::navigation, screen(),
                     {{QStringLiteral("destination"), destination}});
    if (m_router)
        m_router->push(route);
}

void SettingsPageState::openUpdate()
{
    if (m_router)
        m_router->push(QStringLiteral("/settings/update"));
}

void SettingsPageState::themeTapped()
{
    logSettingsEvent(QStringLiteral("theme_dialog_opened"), LogCategory::settings, QStringLiteral("preferences"));
}

void SettingsPageState::languageTapped()
{
    logSettingsEvent(QStringLiteral("language_dialog_opened"), LogCategory::settings, screen());
}

void SettingsPageState::signOutTapped(bool clearData)
{
    logSettingsEvent(clearData ? QStringLiteral("clear_data") : QStringLiteral("sign_out"), LogCategory::userAction,
                     screen());
}

void SettingsPageState::signOut(bool clearData)
{
    // Drops a second call while a sign-out runs. A QCoro task runs at once up to its first real
    // wait, so m_busy is already true when this method returns.
    if (m_busy)
        return;
    // The steps go in by copy and the texts are fetched now, so the coroutine needs neither from
    // the page later.
    DetachedTask::start(runSignOut(QPointer<SettingsPageState>(this), m_steps, onboardingCatalogue(this), clearData));
}

QCoro::Task<void> SettingsPageState::runSignOut(QPointer<SettingsPageState> page, SignOutSteps steps,
                                                std::shared_ptr<const AppLocalizations> texts, bool clearData)
{
    page->setBusy(true);
    // A catch handler cannot contain co_await, so it only keeps the exception; the recovery, which
    // has to wait for the restore, comes after it.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> tearingDown = steps.teardown(clearData);
        co_await tearingDown;
        // Reached only when the teardown ended without an exception; a throw there skips this step
        // and goes straight to the recovery.
        QCoro::Task<void> signingOut = steps.signOut(clearData);
        co_await signingOut;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (page) {
            if (page->m_router)
                page->m_router->go(QString::fromLatin1(CoreService::signInPath));
            page->setBusy(false);
        }
        co_return;
    }
    if (page)
        page->setBusy(false);
    // Uses the copied steps and texts, so the sheet is asked for even when the page has gone. It
    // comes before the restore, so the user does not wait for that to learn of the failure.
    steps.showFailure(texts->errorMessage(failureText(failure)));
    QCoro::Task<void> restoring = steps.restore();
    co_await restoring;
    // The global error hooks log it as well.
    std::rethrow_exception(failure);
}

void SettingsPageState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

} // namespace mervanta

#include "moc_settings_page_state.cpp"
