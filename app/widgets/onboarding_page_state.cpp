/*
 * Gives onboarding pages their busy flag, field errors, guarded navigation and the handling of
 * sign-in results. A page passes each item to handleSigninItem: processing changes nothing,
 * success starts openAndGo, and other outcomes become a message through outcomeText and fail.
 * openAndGo awaits openAccount and then moves to the next route. Navigation goes through the
 * page's route and does nothing without one, or once the page has left the root navigator.
 */
#include "app/widgets/onboarding_page_state.h"

#include "api/app/app.h"
#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"
#include "core/build_settings.h"

#include <algorithm>

namespace mervanta {

OnboardingPageState::OnboardingPageState(QObject* parent)
    : QObject(parent)
{
}

void OnboardingPageState::setRoute(RoutePage* route)
{
    if (m_route == route)
        return;
    m_route = route;
    emit routeChanged();
}

void OnboardingPageState::setBusy(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    emit busyChanged();
}

bool OnboardingPageState::setFieldErrors(const QVariantMap& errors)
{
    // Empty messages count as no error: with "name" empty and "url" set to "bad", only "url" is
    // kept and the result is false.
    QVariantMap kept;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it) {
        if (!it.value().toString().isEmpty())
            kept.insert(it.key(), it.value());
    }
    // The signal depends on a change but the result does not: submitting twice with the same
    // errors emits once and returns false both times.
    if (kept != m_fieldErrors) {
        m_fieldErrors = kept;
        emit fieldErrorsChanged();
    }
    return kept.isEmpty();
}

QString OnboardingPageState::extraText(const char* key) const
{
    return m_route ? m_route->extra().toMap().value(QString::fromLatin1(key)).toString() : QString();
}

AppRouter* OnboardingPageState::router() const
{
    return m_route ? m_route->router() : nullptr;
}

bool OnboardingPageState::shown() const
{
    AppRouter* r = router();
    return r && r->rootNavigator()->pages().contains(m_route.data());
}

bool OnboardingPageState::covered() const
{
    AppRouter* r = router();
    // This also holds for a page that is no longer in the navigator, so it is not the opposite of
    // shown().
    return r && r->rootNavigator()->topPage() != m_route.data();
}

QString OnboardingPageState::defaultServerUrl()
{
    return QString::fromUtf8(build_settings::kDefaultApiUrl);
}

std::shared_ptr<const AppLocalizations> OnboardingPageState::catalogue() const
{
    return onboardingCatalogue(this);
}

void OnboardingPageState::logEvent(const QString& event, LogCategory category, const QString& screen)
{
    LogService::instance().logEvent(event, category, screen);
}

void OnboardingPageState::pushRoute(const QString& location, const QVariant& extra)
{
    // Only from the top: a second submit before the next page shows pushes nothing.
    if (shown() && router()->rootNavigator()->topPage() == m_route)
        router()->push(location, extra);
}

void OnboardingPageState::goRoute(const QString& location)
{
    // Unlike pushRoute, this doesn't ask for the top position, so a page with another above it can
    // still move on.
    if (shown())
        router()->go(location);
}

// The data is held by reference across the awaits, so the caller must keep it alive until the task
// finishes; openAndGo does so with its own copy.
QCoro::Task<void> OnboardingPageState::openAccount(const SigninData& data, bool recoverCorruptedDatabase,
                                                   const QString& screen)
{
    App::open(data);
    CoreService& core = CoreService::instance();
    co_await core.initServicesIfReady();
    // Only meaningful after the await above, when the opening has been followed by service
    // start-up. Recovery wipes the data and opens once more; the state is not tested again, so
    // there is no loop.
    if (recoverCorruptedDatabase && App::state() == AppState::corruptedDatabase) {
        LogService::instance().logEvent(QStringLiteral("corrupted_database_recovered"), LogCategory::lifecycle, screen);
        App::clearData();
        App::open(data);
        co_await core.initServicesIfReady();
    }
}

void OnboardingPageState::showFailure(const QString& message)
{
    showActionResults(message, ActionResultState::failure);
    emit actionResult(false, message);
}

void OnboardingPageState::showSuccess(const QString& message)
{
    showActionResults(message, ActionResultState::success);
    emit actionResult(true, message);
}

void OnboardingPageState::fail(const QString& message)
{
    // Cleared before the failure is announced, so handlers of actionResult find the page no longer
    // busy.
    setBusy(false);
    showFailure(message);
}

QString OnboardingPageState::outcomeText(OnboardProcessVoid outcome, std::initializer_list<OnboardProcessVoid> named) const
{
    const auto texts = catalogue();
    // The page lists the outcomes it has a specific text for. With only ioError in the list,
    // serverError gives the unknown-state text although the switch below knows it.
    if (std::find(named.begin(), named.end(), outcome) == named.end())
        return texts->unknownState();
    switch (outcome) {
    case OnboardProcessVoid::ioError:
        return texts->ioError();
    case OnboardProcessVoid::userNeedsVerification:
        return texts->userNeedsVerification();
    case OnboardProcessVoid::invalidInviteCode:
        return texts->invalidCode();
    case OnboardProcessVoid::invalidCredentials:
        return texts->invalidCredentials();
    case OnboardProcessVoid::serverError:
        return texts->serverError();
    // These have no failure text, so even a page that lists them gets the unknown-state one.
    // Spelling them out in place of a default lets the compiler warn when an enumerator is added.
    case OnboardProcessVoid::processing:
    case OnboardProcessVoid::identifierTaken:
    case OnboardProcessVoid::success:
        break;
    }
    return texts->unknownState();
}

void OnboardingPageState::handleSigninItem(const OnboardProcessSigninData& item,
                                           std::initializer_list<OnboardProcessVoid> named,
                                           bool recoverCorruptedDatabase, const QString& nextRoute)
{
    switch (item.outcome()) {
    case OnboardProcessVoid::processing:
        return;
    case OnboardProcessVoid::success:
        // A success item must carry its data, which is dereferenced here. openAndGo takes its
        // arguments by value because the detached task can outlive both the item and this call.
        DetachedTask::start(openAndGo(*item.data(), recoverCorruptedDatabase, nextRoute));
        return;
    default:
        fail(outcomeText(item.outcome(), named));
        return;
    }
}

QCoro::Task<void> OnboardingPageState::openAndGo(SigninData data, bool recoverCorruptedDatabase, QString nextRoute)
{
    // The page can be destroyed while the coroutine is suspended, so after the await it is reached
    // only through this guarded pointer.
    QPointer<OnboardingPageState> self(this);
    // Read before suspending and kept in this coroutine's frame, because openAccount takes it by
    // reference and may log with it after the page is gone.
    const QString screen = logScreen();
    try {
        co_await openAccount(data, recoverCorruptedDatabase, screen);
    } catch (const std::exception& error) {
        // With the page gone the error is dropped, as there is nobody left to show it to.
        if (self)
            self->fail(failureText(error));
        co_return;
    }
    // The busy state stays on: the page is left.
    if (self)
        self->goRoute(nextRoute);
}

} // namespace mervanta

#include "moc_onboarding_page_state.cpp"
