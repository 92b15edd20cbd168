#pragma once

#include "api/async/completer.h"
#include "app/permissions/engine/device_permission.h"
#include "app/permissions/engine/permission_pages.h"
#include "app/widgets/onboarding_page_state.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace mervanta {

// The permission pager of onboarding: one page per missing permission, each
// asking for it on "Next", then the next location ("/sign-in" or
// "/sign-up-choice", by the route). Leaving with permissions still missing
// goes through the warning dialog, which the view shows when asked
// (warningRequested) and reports back (warningClosed). Returning to the
// pager from a page above it loads the pages again and closes the pager
// when nothing is missing any more.
class PermissionRequestsState : public mervanta::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nextLocation READ nextLocation NOTIFY routeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool warningShowing READ warningShowing NOTIFY stateChanged)
    Q_PROPERTY(bool useStorage READ useStorage NOTIFY stateChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY stateChanged)
    // The pages by name ("microphone", "notifications", "background", ...).
    Q_PROPERTY(QStringList pages READ pageNames NOTIFY stateChanged)

public:
    // What the pager asks of the platform besides the permission service.
    struct Platform {
        std::function<QCoro::Task<bool>()> useStorageInsteadOfMedia;
        std::function<QCoro::Task<bool>()> backgroundActivityAllowed;
        std::function<QCoro::Task<bool>()> openBatteryOptimizationSettings;
        // The system's battery-optimisation settings, opened when background
        // activity is not allowed.
        std::function<QCoro::Task<bool>()> openSystemBatterySettings;
    };

    // How long the pager waits for the application to be left after it
    // opened a settings page, and how long moving to the next page takes.
    static constexpr std::chrono::milliseconds leaveWait{1000};
    static constexpr std::chrono::milliseconds pageMove{300};

    explicit PermissionRequestsState(QObject* parent = nullptr);
    ~PermissionRequestsState() override;

    // The location after the pages of the route `path`; empty for another path.
    static QString nextLocationFor(const QString& path);
    QString nextLocation() const;
    bool loading() const { return m_loading; }
    bool warningShowing() const { return m_warningShowing; }
    bool useStorage() const { return m_useStorage; }
    int currentIndex() const { return m_currentIndex; }
    const QList<PermissionPage>& pages() const { return m_pages; }
    QStringList pageNames() const;

    // Hears the pops above the page and loads the pages.
    Q_INVOKABLE void start();
    // "Next" on the current page.
    Q_INVOKABLE void next();
    // The warning dialog closed with `answer` (true: continue).
    Q_INVOKABLE void warningClosed(const QVariant& answer);

    // The steps, for the view and for tests.
    QCoro::Task<void> loadPages(std::function<void()> onGranted = {});
    QCoro::Task<void> onNext();
    QCoro::Task<void> finish();
    // Runs `action`; when it yields true, waits until the application has
    // been left and has come back, or one second without it being left.
    static QCoro::Task<bool> awaitReturnToApp(std::function<QCoro::Task<bool>()> action);

    // The platform's answers for the pagers made afterwards (tests).
    static void setPlatformForTest(std::optional<Platform> platform);

signals:
    void stateChanged();
    // The request failed or the settings did not open: the page shows
    // "Unable to change permissions" at its foot.
    void actionFailed();
    // Show the warning for `missing` (permission names) and, when
    // `backgroundMissing`, background activity.
    void warningRequested(const QStringList& missing, bool backgroundMissing);

private:
    QCoro::Task<void> requestPage(PermissionPage page);
    // Takes the pager's own route off (after a return with nothing missing).
    void popOwnRoute();

    Platform m_platform;
    bool m_loading = true;
    bool m_warningShowing = false;
    bool m_useStorage = false;
    int m_currentIndex = 0;
    int m_loadGeneration = 0;
    QList<PermissionPage> m_pages;
    std::shared_ptr<Completer<bool>> m_warningAnswer;
    QMetaObject::Connection m_observerConnection;
};

} // namespace mervanta
