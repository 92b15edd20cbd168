/*
 * Works out which permission pages are still needed, walks through them one at a time and leaves
 * for the next location. start() loads the pages; next() runs the request of the current page and
 * then either moves on or, on the last page, calls finish(), which asks the statuses again and may
 * wait for warningClosed(). The busy flag covers that whole chain, so a press of Next during it is
 * ignored. The coroutines can outlive the object: they keep local copies of what they need and
 * test a QPointer before touching members after a wait.
 */
#include "app/permissions/states/permission_requests_state.h"

#include "api/async/detached_task.h"
#include "app/core/clock.h"
#include "app/permissions/engine/device_permissions.h"
#include "app/permissions/engine/permission_stubs.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/modal_route_observer.h"

#include <QGuiApplication>
#include <QTimer>

namespace mervanta {

namespace {

// Read once in the constructor, so a change does not reach a pager that exists already.
std::optional<PermissionRequestsState::Platform> g_testPlatform;

QCoro::Task<bool> openNothing()
{
    co_return false;
}

PermissionRequestsState::Platform platformOfThisSystem()
{
    return {&useStoragePermissionInsteadOfMedia, &isBackgroundActivityAllowed, &openBatteryOptimizationSettings,
            &openNothing};
}

// Completes `completer` from the event loop, so that the waiting coroutine
// does not run inside the signal or timer that decided it.
void completeLater(const std::shared_ptr<Completer<bool>>& completer, bool value)
{
    // The lambda shares ownership of the completer, which therefore lives until the event loop
    // gets here.
    QTimer::singleShot(0, qApp, [completer, value] { completer->complete(value); });
}

} // namespace

PermissionRequestsState::PermissionRequestsState(QObject* parent)
    : OnboardingPageState(parent)
    , m_platform(g_testPlatform.value_or(platformOfThisSystem()))
{
}

// Completing at once could resume finish() while this destructor runs, when its QPointer is not
// yet null, since QObject's own destructor clears it. Resumed from the event loop, it finds null
// and ends.
PermissionRequestsState::~PermissionRequestsState()
{
    // A finish step still waiting for the warning ends once this is gone.
    if (m_warningAnswer)
        completeLater(m_warningAnswer, false);
}

void PermissionRequestsState::setPlatformForTest(std::optional<Platform> platform)
{
    g_testPlatform = std::move(platform);
}

QString PermissionRequestsState::nextLocationFor(const QString& path)
{
    if (path == QLatin1String("/permission-requests-sign-in"))
        return QStringLiteral("/sign-in");
    if (path == QLatin1String("/permission-requests-sign-up"))
        return QStringLiteral("/sign-up-choice");
    return {};
}

QString PermissionRequestsState::nextLocation() const
{
    return route() ? nextLocationFor(route()->name()) : QString();
}

QStringList PermissionRequestsState::pageNames() const
{
    QStringList names;
    for (PermissionPage page : m_pages)
        names.append(permissionPageName(page));
    return names;
}

void PermissionRequestsState::start()
{
    // A second start() would otherwise hear each pop twice.
    disconnect(m_observerConnection);
    if (AppRouter* r = router()) {
        m_observerConnection = connect(r->permissionsRouteObserver(), &ModalRouteObserver::didPopNext, this,
                                       [this](RoutePage* page) {
                                           // A pop during the warning is left to finish(), which
                                           // reloads the pages itself when the answer is no.
                                           if (page != route() || m_warningShowing)
                                               return;
                                           // Once the navigator has finished the pop.
                                           QMetaObject::invokeMethod(
                                               this,
                                               [this] { DetachedTask::start(loadPages([this] { popOwnRoute(); })); },
                                               Qt::QueuedConnection);
                                       });
    }
    DetachedTask::start(loadPages());
}

void PermissionRequestsState::popOwnRoute()
{
    // The load took time, so another page may lie on top by now; it must not be popped instead.
    if (shown() && router()->rootNavigator()->topPage() == route())
        router()->pop();
}

QCoro::Task<void> PermissionRequestsState::loadPages(std::function<void()> onGranted)
{
    QPointer<PermissionRequestsState> self(this);
    // Loads can overlap, for instance when the user returns to the pager during one; only the
    // newest may set the pages.
    const int generation = ++m_loadGeneration;
    // The coroutine calls these functions after waits, when the object and its m_platform may be
    // gone.
    const Platform platform = m_platform;
    const bool useStorage = co_await platform.useStorageInsteadOfMedia();
    if (!self)
        co_return;
    m_useStorage = useStorage;
    DevicePermissions& service = DevicePermissions::current();
    QList<PermissionPage> missing;
    for (PermissionPage page : allPermissionPages()) {
        if (page == PermissionPage::background) {
            const bool allowed = co_await platform.backgroundActivityAllowed();
            if (!allowed)
                missing.append(page);
            continue;
        }
        bool pageMissing = false;
        const QList<DevicePermission> permissions = permissionsOfPage(page, useStorage);
        for (DevicePermission permission : permissions) {
            const DevicePermissionStatus status = co_await service.status(permission);
            pageMissing = pageMissing || isMissing(status);
        }
        if (pageMissing)
            missing.append(page);
    }
    // The loop above works on locals alone, so one test here is enough before the members are
    // used.
    if (!self || !shown() || generation != m_loadGeneration)
        co_return;
    if (!missing.isEmpty()) {
        m_pages = missing;
        m_currentIndex = 0;
        m_loading = false;
        emit stateChanged();
        co_return;
    }
    // Nothing is missing: a return to the pager pops it, while a load without a callback pushes
    // the next location. The page list and m_loading stay as they were.
    if (onGranted)
        onGranted();
    else
        pushRoute(nextLocation());
}

void PermissionRequestsState::next()
{
    DetachedTask::start(onNext());
}

QCoro::Task<void> PermissionRequestsState::onNext()
{
    // An empty page list stops here too, as index 0 is not below size 0.
    if (busy() || m_currentIndex < 0 || m_currentIndex >= m_pages.size())
        co_return;
    QPointer<PermissionRequestsState> self(this);
    setBusy(true);
    try {
        co_await requestPage(m_pages[m_currentIndex]);
        // A refusal or a service failure does not hold the user back: requestPage() reports a
        // PermissionServiceError by signal and returns. With three pages, indexes 0 and 1 move on
        // and index 2 finishes.
        if (self && shown()) {
            if (m_currentIndex == m_pages.size() - 1) {
                co_await finish();
            } else {
                ++m_currentIndex;
                emit stateChanged();
                // The busy flag stays set for the 300 ms of the move, so a quick second press
                // cannot skip a page.
                co_await Clock::instance().delay(pageMove);
            }
        }
    } catch (...) {
        if (self)
            setBusy(false);
        throw;
    }
    if (self)
        setBusy(false);
}

QCoro::Task<void> PermissionRequestsState::requestPage(PermissionPage page)
{
    QPointer<PermissionRequestsState> self(this);
    const Platform platform = m_platform;
    const QList<DevicePermission> permissions = permissionsOfPage(page, m_useStorage);
    try {
        if (page == PermissionPage::background) {
            // What the battery settings say is not examined: the pages move on.
            const bool allowed = co_await platform.backgroundActivityAllowed();
            QCoro::Task<bool> opening = awaitReturnToApp(allowed ? platform.openBatteryOptimizationSettings
                                                                 : platform.openSystemBatterySettings);
            co_await opening;
            co_return;
        }
        DevicePermissions& service = DevicePermissions::current();
        // Only when every permission is plainly denied is a request made; one other status sends
        // the user to the settings. Photos denied with videos permanentlyDenied opens the
        // settings.
        bool allPlainDenied = true;
        for (DevicePermission permission : permissions) {
            const DevicePermissionStatus status = co_await service.status(permission);
            allPlainDenied = allPlainDenied && status == DevicePermissionStatus::denied;
        }
        if (allPlainDenied) {
            QCoro::Task<void> asking = service.request(permissions);
            co_await asking;
            co_return;
        }
        const std::function<QCoro::Task<bool>()> openSettings = [&service] { return service.openAppSettings(); };
        QCoro::Task<bool> opening = awaitReturnToApp(openSettings);
        const bool opened = co_await opening;
        if (!opened && self && shown())
            emit actionFailed();
    } catch (const PermissionServiceError&) {
        if (self && shown())
            emit actionFailed();
    }
}

QCoro::Task<bool> PermissionRequestsState::awaitReturnToApp(std::function<QCoro::Task<bool>()> action)
{
    struct Watch {
        bool left = false;
        std::shared_ptr<Completer<bool>> back = Completer<bool>::create();
    };
    const auto watch = std::make_shared<Watch>();
    QObject listener;
    // Connected before the action runs, so that leaving the application while the settings open is
    // seen. The listener lives in the coroutine, and its destruction at the end disconnects the
    // handler.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &listener,
                     [watch](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive)
                             watch->left = true;
                         else if (watch->left)
                             completeLater(watch->back, true);
                     });
    const bool opened = co_await action();
    if (!opened)
        co_return false;
    // If the application is left after 400 ms, the shot at 1000 ms does nothing and the wait lasts
    // until it is active again; if it is never left, the shot ends the wait.
    if (!watch->left) {
        Clock::instance().singleShot(leaveWait, &listener, [watch] {
            if (!watch->left)
                completeLater(watch->back, true);
        });
    }
    co_await watch->back->wait();
    co_return true;
}

QCoro::Task<void> PermissionRequestsState::finish()
{
    QPointer<PermissionRequestsState> self(this);
    const Platform platform = m_platform;
    QList<DevicePermission> order{DevicePermission::microphone, DevicePermission::camera,
                                  DevicePermission::bluetoothConnect, DevicePermission::notifications};
    order += mediaPermissionsFor(m_useStorage);
    DevicePermissions& service = DevicePermissions::current();
    QList<DevicePermission> missing;
    for (DevicePermission permission : order) {
        const DevicePermissionStatus status = co_await service.status(permission);
        if (isMissing(status))
            missing.append(permission);
    }
    const bool background = co_await platform.backgroundActivityAllowed();
    if (!self || !shown())
        co_return;
    if (missing.isEmpty() && background) {
        pushRoute(nextLocation());
        co_return;
    }
    // The flag and the completer are in place before the signal, because a listener may call
    // warningClosed() straight away and the didPopNext handler tests the flag.
    m_warningShowing = true;
    const auto answer = Completer<bool>::create();
    m_warningAnswer = answer;
    emit stateChanged();
    emit warningRequested(permissionNames(missing), !background);
    const bool confirmed = co_await answer->wait();
    if (!self)
        co_return;
    m_warningAnswer.reset();
    m_warningShowing = false;
    emit stateChanged();
    // When confirmed, warningClosed() has already pushed the next location.
    if (!confirmed && shown())
        co_await loadPages();
}

void PermissionRequestsState::warningClosed(const QVariant& answer)
{
    if (!m_warningAnswer)
        return;
    // Only a real bool true confirms; an invalid QVariant or the string "true" counts as no.
    const bool confirmed = answer.typeId() == QMetaType::Bool && answer.toBool();
    // "Continue" goes on to the next location before the pager hears the answer.
    if (confirmed)
        pushRoute(nextLocation());
    // The member is emptied before completing, so a second close finds nothing to answer.
    const auto waiting = std::exchange(m_warningAnswer, nullptr);
    waiting->complete(confirmed);
}

} // namespace mervanta

#include "moc_permission_requests_state.cpp"
