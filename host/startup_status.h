/*
 * Holds a start-up state and its detail text for QML to read; C++ changes both through set(), and
 * one signal refreshes both.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Outcome of bringing the core library up, shown by the start-up window.
class StartupStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the host")
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)

public:
    enum class State { Starting, Ready, Failed };
    Q_ENUM(State)

    using QObject::QObject;

    State state() const { return m_state; }
    QString detail() const { return m_detail; }
    void set(State state, const QString& detail);

signals:
    // Serves both properties, and is emitted even when set() repeats the current values.
    void changed();

private:
    State m_state = State::Starting;
    QString m_detail;
};
