#pragma once

#include "app/core/clock.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

// The state of the missing-permissions warning: which rows it shows and the
// five-second countdown before "Continue" can be pressed.
class PermissionRequestWarningState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The missing platform permissions by name.
    Q_PROPERTY(QStringList missing READ missing WRITE setMissing NOTIFY rowsChanged)
    Q_PROPERTY(bool backgroundMissing READ backgroundMissing WRITE setBackgroundMissing NOTIFY rowsChanged)
    // The rows in their order: "microphone", "notifications", "camera",
    // "media", "bluetooth", "background", each only when it is missing.
    Q_PROPERTY(QStringList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY countdownChanged)

public:
    static constexpr int countdownStart = 5;

    explicit PermissionRequestWarningState(QObject* parent = nullptr);
    ~PermissionRequestWarningState() override;

    QStringList missing() const { return m_missing; }
    void setMissing(const QStringList& missing);
    bool backgroundMissing() const { return m_backgroundMissing; }
    void setBackgroundMissing(bool missing);
    QStringList rows() const;

    int countdown() const { return m_countdown; }
    bool canContinue() const { return m_countdown <= 0; }

    // The dialog is shown: the countdown starts again from five.
    Q_INVOKABLE void start();
    // The dialog closed: the countdown stops.
    Q_INVOKABLE void stop();

signals:
    void rowsChanged();
    void countdownChanged();

private:
    void schedule();

    QStringList m_missing;
    bool m_backgroundMissing = false;
    int m_countdown = countdownStart;
    std::optional<Clock::TimerId> m_timer;
};

} // namespace mervanta
