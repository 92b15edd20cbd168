#pragma once

#include "app/core/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

class AppRouter;

// The shared state of the contact and conversation rows: spring-loading.
// Files dragged over a row and held there for 500 ms open the row's
// conversation, once per hover, with a short flash; over the row of the
// conversation already open nothing happens. The row's drop area reports
// the drag (dragHovered on entering and moving, dragLeft on leaving); a
// drop onto the row does nothing.
class UserListItemState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    // The row's contact: its uid and its display name.
    Q_PROPERTY(QString contactUid READ contactUid WRITE setContactUid NOTIFY contactChanged)
    Q_PROPERTY(QString contactName READ contactName WRITE setContactName NOTIFY contactChanged)
    // A spring timer is recorded (running, or fired during this hover).
    Q_PROPERTY(bool springTimerRecorded READ springTimerRecorded NOTIFY springTimerChanged)

public:
    static constexpr std::chrono::milliseconds springDelay{500};
    static constexpr int flashMs = 400;

    explicit UserListItemState(QObject* parent = nullptr);
    ~UserListItemState() override;

    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);
    const QString& contactUid() const { return m_contactUid; }
    void setContactUid(const QString& uid);
    const QString& contactName() const { return m_contactName; }
    void setContactName(const QString& name);
    bool springTimerRecorded() const { return m_timer.has_value(); }

    // Files hover over the row: starts the spring timer unless one is
    // recorded.
    Q_INVOKABLE void dragHovered();
    // The drag left the row: cancels and forgets the timer.
    Q_INVOKABLE void dragLeft();
    // Cancels and forgets a pending timer (the row's configuration changed).
    Q_INVOKABLE void cancelSpringTimer();

    // The location of the row's conversation.
    QString conversationLocation() const;

signals:
    void routerChanged();
    void contactChanged();
    void springTimerChanged();
    // The row runs its 400 ms flash.
    void flashRequested();

private:
    void springLoaded();

    QPointer<AppRouter> m_router;
    QString m_contactUid;
    QString m_contactName;
    std::optional<Clock::TimerId> m_timer;
    bool m_fired = false;
};

} // namespace mervanta
