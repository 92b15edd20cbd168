#pragma once

#include "app/routing/app_router.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace mervanta {

// One page on a navigator: a built route (its name, location, parameters and
// extra) or an unnamed dialog. When building the route failed, `error` says
// why and the view shows the error placeholder in place of the screen.
class RoutePage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QVariantMap parameters READ parameters CONSTANT)
    Q_PROPERTY(QVariant extra READ extra CONSTANT)
    Q_PROPERTY(QString error READ error CONSTANT)
    Q_PROPERTY(QUrl page READ page CONSTANT)
    Q_PROPERTY(bool isLockPage READ isLockPage CONSTANT)
    Q_PROPERTY(int definition READ definition CONSTANT)

public:
    enum class Kind { route, dialog, shell };

    RoutePage(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isDialog() const { return m_kind == Kind::dialog; }
    // The name its observer reports: the route's own path pattern, "pin_lock"
    // for the lock page, nothing for dialogs and the shell.
    const QString& name() const { return m_name; }
    const QString& location() const { return m_location; }
    const QVariantMap& parameters() const { return m_parameters; }
    // The text of one parameter; empty when the route has none of that name.
    Q_INVOKABLE QString parameter(const QString& name) const { return m_parameters.value(name).toString(); }
    const QVariant& extra() const { return m_extra; }
    const QString& error() const { return m_error; }
    QUrl page() const { return m_page; }
    bool isLockPage() const { return m_lockPage; }
    // Index into the route table; -1 for dialogs and the shell.
    int definition() const { return m_definition; }

    AppRouter* router() const { return m_router; }

    // A page that answers the user's back step itself: `handler` (a
    // function without arguments) is asked when the page is on top (a
    // branch's root page: when nothing above it can be closed) and says
    // whether it used the step; a page that used it is not popped.
    Q_INVOKABLE void setBackHandler(const QJSValue& handler) { m_backHandler = handler; }
    // Asks the back handler; false without one.
    bool handleBack();

    // The lock page's unlock step: clears the locked flag, takes this page off
    // the root navigator and then runs the operation it was opened with.
    Q_INVOKABLE void unlock();

private:
    friend class AppRouter;

    Kind m_kind;
    QString m_name;
    QString m_location;
    QVariantMap m_parameters;
    QVariant m_extra;
    QString m_error;
    QUrl m_page;
    bool m_lockPage = false;
    int m_definition = -1;
    std::function<void()> m_afterUnlock;
    QJSValue m_backHandler;
    QPointer<AppRouter> m_router;
};

} // namespace mervanta
