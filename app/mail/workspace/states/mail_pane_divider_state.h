#pragma once

// What a pane divider reads to assistive technology: its position rounded
// as text, the positions one keyboard step (24) up and down within its
// limits, and whether a step either way is possible.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

class MailPaneDividerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum NOTIFY changed)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY changed)
    Q_PROPERTY(QString value READ value NOTIFY changed)
    Q_PROPERTY(QString increased READ increased NOTIFY changed)
    Q_PROPERTY(QString decreased READ decreased NOTIFY changed)
    Q_PROPERTY(bool canIncrease READ canIncrease NOTIFY changed)
    Q_PROPERTY(bool canDecrease READ canDecrease NOTIFY changed)
    Q_PROPERTY(double step READ step CONSTANT)

public:
    using QObject::QObject;

    double position() const { return m_position; }
    void setPosition(double position);
    double minimum() const { return m_minimum; }
    void setMinimum(double minimum);
    double maximum() const { return m_maximum; }
    void setMaximum(double maximum);
    QString value() const;
    QString increased() const;
    QString decreased() const;
    bool canIncrease() const;
    bool canDecrease() const;
    double step() const;

signals:
    void changed();

private:
    double m_position = 0;
    double m_minimum = 0;
    double m_maximum = 0;
};

} // namespace mervanta
