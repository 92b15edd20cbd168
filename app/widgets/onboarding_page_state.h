#pragma once

#include "api/app/onboard_process_signin_data.h"
#include "api/app/signin_data.h"
#include "api/async/stream.h"
#include "api/errors/mervanta_error.h"
#include "app/core/log_category.h"
#include "app/routing/route_page.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <initializer_list>
#include <memory>

namespace mervanta {

class AppLocalizations;
class AppRouter;

// What every onboarding page's state shares: the route page it belongs to
// (whose presence on the root navigator means the page is still shown), its
// result sheets, the event log, the catalogue and the opening of an account
// after a successful sign-in or sign-up.
class OnboardingPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the onboarding pages' states")
    Q_PROPERTY(mervanta::RoutePage* route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY fieldErrorsChanged)

public:
    explicit OnboardingPageState(QObject* parent = nullptr);

    RoutePage* route() const { return m_route; }
    void setRoute(RoutePage* route);

    // True while the page's route is on the root navigator.
    bool shown() const;
    // True once another page covers this one on the root navigator (from
    // the start of the next page's transition on) or the page has gone: its
    // buttons then do nothing, so a key that still reaches one repeats no
    // step.
    bool covered() const;
    // True while the page's request runs; a submit meanwhile is ignored.
    bool busy() const { return m_busy; }
    // The message under each field that failed the last validation, by the
    // field's name; empty when the form is valid.
    const QVariantMap& fieldErrors() const { return m_fieldErrors; }
    // The error of one field, empty when it has none. A binding reads it
    // together with fieldErrors, whose change it follows:
    // `error: state.fieldErrors && state.fieldError("email")`.
    Q_INVOKABLE QString fieldError(const QString& field) const { return m_fieldErrors.value(field).toString(); }
    AppRouter* router() const;

    // The server the onboarding pages use when no private one is chosen.
    static QString defaultServerUrl();

signals:
    void routeChanged();
    void busyChanged();
    void fieldErrorsChanged();
    // A result sheet has been shown.
    void actionResult(bool success, const QString& message);

protected:
    void setBusy(bool on);
    // A text of the sign-up extras the page's route was opened with; "" when absent.
    QString extraText(const char* key) const;
    // Keeps the messages that are not null; true when there is none.
    bool setFieldErrors(const QVariantMap& errors);
    std::shared_ptr<const AppLocalizations> catalogue() const;
    // The result sheets of the page (shown at the bottom of the main window).
    void showFailure(const QString& message);
    void showSuccess(const QString& message);
    void logEvent(const QString& event, LogCategory category, const QString& screen);
    // Pushes `location` on the root navigator while the page is on top.
    void pushRoute(const QString& location, const QVariant& extra = {});
    // Replaces the onboarding pages with `location` when the page is still shown.
    void goRoute(const QString& location);

    // Clears the busy state and shows a failure sheet with `message`.
    void fail(const QString& message);

    // Listens to a core stream while the state lives: items go to `onItem`,
    // an error clears the busy state and shows its text.
    template <typename T, typename OnItem>
    StreamSubscription follow(Stream<T> stream, OnItem onItem)
    {
        QPointer<OnboardingPageState> self(this);
        return stream.listen(
            [self, onItem](T item) {
                if (self)
                    onItem(item);
            },
            [self](std::exception_ptr failure) {
                if (self)
                    self->fail(failureText(failure));
            });
    }

    // The failure text of an onboarding outcome: its own catalogue text for
    // the outcomes in `named`, "An unknown error occurred" for the others.
    QString outcomeText(OnboardProcessVoid outcome, std::initializer_list<OnboardProcessVoid> named) const;

    // One item of a sign-in or sign-up stream: nothing while processing; on
    // success opens the account and goes to `nextRoute` with the busy state
    // left on; any other outcome is a failure sheet (see outcomeText).
    void handleSigninItem(const OnboardProcessSigninData& item, std::initializer_list<OnboardProcessVoid> named,
                          bool recoverCorruptedDatabase, const QString& nextRoute);
    // The log's name of the page (the corrupted-database recovery's event).
    virtual QString logScreen() const { return {}; }

    // Opens the account of a successful sign-in or sign-up and starts the
    // session. With `recoverCorruptedDatabase` a database reported damaged
    // after opening is logged, cleared and the account opened once more;
    // the state is not tested a second time.
    // The caller awaits at once, so the arguments outlive the task.
    static QCoro::Task<void> openAccount(const SigninData& data, bool recoverCorruptedDatabase, const QString& screen);

private:
    QCoro::Task<void> openAndGo(SigninData data, bool recoverCorruptedDatabase, QString nextRoute);

    QPointer<RoutePage> m_route;
    bool m_busy = false;
    QVariantMap m_fieldErrors;
};

} // namespace mervanta
