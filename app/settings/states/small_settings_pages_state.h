#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class Preferences;

// The notifications page: the message notifications switch, announced once
// the preference is stored (a failed write keeps the value held).
class NotificationsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool messageNotifications READ messageNotifications NOTIFY messageNotificationsChanged)

public:
    explicit NotificationsState(QObject* parent = nullptr);
    explicit NotificationsState(Preferences& preferences, QObject* parent = nullptr);

    bool messageNotifications() const;
    Q_INVOKABLE void setMessageNotifications(bool on);

signals:
    void messageNotificationsChanged();

private:
    QPointer<Preferences> m_preferences;
};

// The backup page: its two entries only log the tap.
class BackupState : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    Q_INVOKABLE void importTapped();
    Q_INVOKABLE void exportTapped();
};

} // namespace mervanta
