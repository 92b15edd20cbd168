#pragma once

#include "app/routing/app_router.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace mervanta {

class AppLocalizations;
class Preferences;

// The settings page: the connection switch, the PIN lock entry, the theme
// and language rows, the links to the sub-pages with their log events, and
// the two sign-out actions. Sign-out runs under the page's loading overlay
// (`busy`): the session's services are torn down, the core library signs
// out (clearing the account's data when asked) and the sign-in page
// replaces the route. A failure on the way shows the failure sheet, and
// when the core library still holds the account open the services come
// back as on resume, so the page never stays over a torn-down session.
class SettingsPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // What signing out does beyond the page; tests put their own in place.
    struct SignOutSteps {
        // The session's services go, after what follows the session has
        // finished its part (open drafts saved unless `clearData`); may
        // throw.
        std::function<QCoro::Task<void>(bool clearData)> teardown;
        // The core library signs out; completes when its stream ended.
        std::function<QCoro::Task<void>(bool clearData)> signOut;
        // After a failure: the services come back when the core library
        // still reports the account open.
        std::function<QCoro::Task<void>()> restore;
        // Shows the failure sheet with its text.
        std::function<void(const QString& text)> showFailure;
    };

    static constexpr const char* screenName = "settings";

    explicit SettingsPageState(QObject* parent = nullptr);
    SettingsPageState(Preferences& preferences, SignOutSteps steps, QObject* parent = nullptr);

    // The steps of the running program: CoreService, App.signout and the
    // result sheets.
    static SignOutSteps platformSignOutSteps();
    // The route a sub-page's log name leads to ("advanced_settings" →
    // "/settings/advanced"); empty for an unknown name.
    static QString destinationRoute(const QString& destination);

    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);
    bool online() const;
    bool busy() const { return m_busy; }

    // The connection switch: stores the value, then announces it.
    Q_INVOKABLE void setOnline(bool online);
    // The PIN lock row: without a PIN the PIN lock settings open; with one
    // the lock page comes first and opens them once the right PIN was given.
    Q_INVOKABLE void openPinLock();
    Q_INVOKABLE void openProfile();
    // A sub-page row: logs "settings_nav" with its name and opens it.
    Q_INVOKABLE void navigate(const QString& destination);
    // The update row opens its page without logging.
    Q_INVOKABLE void openUpdate();
    Q_INVOKABLE void themeTapped();
    Q_INVOKABLE void languageTapped();
    // A sign-out row was tapped, before the confirmation.
    Q_INVOKABLE void signOutTapped(bool clearData);
    // The user confirmed: signs out under the overlay.
    Q_INVOKABLE void signOut(bool clearData);

signals:
    void routerChanged();
    void onlineChanged();
    void busyChanged();

private:
    static QCoro::Task<void> runSignOut(QPointer<SettingsPageState> page, SignOutSteps steps,
                                        std::shared_ptr<const AppLocalizations> texts, bool clearData);
    void setBusy(bool busy);

    QPointer<Preferences> m_preferences;
    SignOutSteps m_steps;
    QPointer<AppRouter> m_router;
    bool m_busy = false;
};

} // namespace mervanta
