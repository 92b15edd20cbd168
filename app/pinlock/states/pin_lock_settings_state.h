#pragma once

#include "app/core/ordered_json_map.h"
#include "app/routing/app_router.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

namespace mervanta {

class PinLockBackend;

// The PIN lock settings page: the PIN and kill-code switches, their change
// rows, the lock-for-calls and clear-on-lock-out switches and the lock
// time-out row. What it shows follows the stored values; every action is
// logged under the screen "pin_lock_settings".
class PinLockSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(bool pinSet READ pinSet NOTIFY changed)
    Q_PROPERTY(bool killCodeSet READ killCodeSet NOTIFY changed)
    Q_PROPERTY(bool requiredForCalls READ requiredForCalls NOTIFY changed)
    Q_PROPERTY(bool clearDBLockout READ clearDBLockout NOTIFY changed)

public:
    using Logger = std::function<void(const QString& event, const OrderedJsonMap& details)>;

    explicit PinLockSettingsState(QObject* parent = nullptr);
    PinLockSettingsState(PinLockBackend& backend, QObject* parent = nullptr);

    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);
    bool pinSet() const;
    bool killCodeSet() const;
    bool requiredForCalls() const;
    bool clearDBLockout() const;

    // Tests record the events here; else they go to the event log.
    void setLogger(Logger logger) { m_log = std::move(logger); }

    // The PIN switch: on opens the set-up page (the switch turns on once a
    // PIN is stored); off removes the PIN and the kill code.
    Q_INVOKABLE void setPinEnabled(bool enabled);
    Q_INVOKABLE void setKillCodeEnabled(bool enabled);
    Q_INVOKABLE void changePin();
    Q_INVOKABLE void changeKillCode();
    Q_INVOKABLE void setRequiredForCallsEnabled(bool enabled);
    Q_INVOKABLE void setClearDBLockoutEnabled(bool enabled);
    Q_INVOKABLE void openLockTimeout();

signals:
    void routerChanged();
    void changed();
    // A write failed; the page shows the detail.
    void failed(const QString& detail);

private:
    void log(const char* event, const OrderedJsonMap& details = {});
    void openSetup(bool forKillCode);
    void run(QCoro::Task<void> task);

    PinLockBackend& m_backend;
    QPointer<AppRouter> m_router;
    Logger m_log;
};

} // namespace mervanta
