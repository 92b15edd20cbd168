#pragma once

#include "app/routing/app_routes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace mervanta {

class AppNavigator;
class AppRouteObserver;
class ModalRouteObserver;
class RoutePage;

// The application's one router: URL-style locations on the root navigator
// and on the five branch navigators of the shell. `go` replaces the
// location, `push` puts a page on top.
class AppRouter : public QObject {
    Q_OBJECT
    Q_PROPERTY(mervanta::AppNavigator* rootNavigator READ rootNavigator CONSTANT)
    Q_PROPERTY(int currentBranch READ currentBranch NOTIFY currentBranchChanged)
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    // The keys that go back a route: the platform's back keys and Escape.
    Q_PROPERTY(QVariantList backShortcuts READ backShortcuts CONSTANT)

public:
    // Tells whether a path parameter is an identifier.
    using UidCheck = std::function<bool(const QString&)>;
    // Receives the failure of a route's build (the toolkit's error path).
    using ErrorReporter = std::function<void(const QString& error)>;

    explicit AppRouter(QObject* parent = nullptr);

    static constexpr const char* initialLocation = "/splash";

    AppNavigator* rootNavigator() const { return m_root; }
    Q_INVOKABLE mervanta::AppNavigator* branchNavigator(int branch) const;
    AppRouteObserver* rootObserver() const { return m_rootObserver; }
    // The root navigator's second observer: views of modal pages (the
    // permission pages) hear from it when the pages above them are popped.
    ModalRouteObserver* permissionsRouteObserver() const { return m_permissionsObserver; }
    int currentBranch() const { return m_currentBranch; }

    Q_INVOKABLE void go(const QString& location);
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = QVariant());
    // The lock page with the operation to run once it has been unlocked.
    void push(const QString& location, std::function<void()> afterUnlock);
    // Goes to `location` but keeps the lock and call pages that lie above
    // the current base, in their order, on top of the new one.
    void goKeepingOverlays(const QString& location);
    // Puts the lock page below the call screen when one is on top, else on top.
    void pushLockBelowCall(std::function<void()> afterUnlock);
    Q_INVOKABLE void pop();
    // Replaces the top page of the root navigator by the route at
    // `location` (a route shown on the root navigator).
    Q_INVOKABLE void replace(const QString& location, const QVariant& extra = QVariant());
    // The user's back step on the navigator that shows the current page.
    Q_INVOKABLE bool maybePop();
    // The shell's tab switch: shows a branch with the pages it kept.
    Q_INVOKABLE void goBranch(int branch);

    // The location of the topmost router page of the root navigator.
    QString location() const;
    // The location last reached with go.
    const QString& baseLocation() const { return m_baseLocation; }
    Q_INVOKABLE bool isOnCallRoute() const;
    // As Shortcut.sequences takes them.
    static QVariantList backShortcuts();
    Q_INVOKABLE bool isOnOnboardingRoute() const;
    // True while a lock page is anywhere on the root navigator.
    bool hasLockPage() const;
    bool hasCallPage() const;

    void setUidCheck(UidCheck check) { m_uidCheck = std::move(check); }
    void setErrorReporter(ErrorReporter reporter) { m_reportError = std::move(reporter); }

    // The unlock step of a lock page.
    void unlock(RoutePage* lockPage);

signals:
    void locationChanged();
    void baseLocationChanged();
    void currentBranchChanged();
    void lockPageChanged();

private:
    struct Match {
        int definition = -1;
        QVariantMap parameters;
    };

    std::optional<Match> match(const QString& path) const;
    // True when the matched route closes instead of opening (an identifier
    // parameter of its own that is none).
    bool closesInstead(const Match& m) const;
    QList<int> chainOf(int definition) const;
    RoutePage* build(int definition, const QVariantMap& parameters, const QVariant& extra, bool leaf);
    RoutePage* buildFailure(const QString& location, const QString& error);
    RoutePage* shellPage();
    void goTo(const QString& location, const QList<RoutePage*>& overlays);
    void setCurrentBranch(int branch);
    void afterChange(bool hadLock);
    static QString normalised(const QString& location);
    static QString locationFor(int definition, const QVariantMap& parameters);

    AppRouteObserver* m_rootObserver;
    AppNavigator* m_root;
    ModalRouteObserver* m_permissionsObserver;
    std::array<AppNavigator*, AppRoutes::branchCount> m_branches{};
    QPointer<RoutePage> m_shell;
    int m_currentBranch = 0;
    QString m_baseLocation;
    QString m_lastLocation;
    UidCheck m_uidCheck;
    ErrorReporter m_reportError;
};

} // namespace mervanta
