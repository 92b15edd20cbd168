#pragma once

#include <QObject>

namespace mervanta {

// The pop-out compose windows as the main window sees them. Minimal for now:
// whether any exists and whether one has the focus; both stay false until
// pop-out compose windows exist.
class MailComposeSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasPopouts READ hasPopouts NOTIFY hasPopoutsChanged)
    Q_PROPERTY(bool focused READ focused NOTIFY focusedChanged)

public:
    using QObject::QObject;

    // The shared state of the main window's compose sessions.
    static MailComposeSession& shared();

    bool hasPopouts() const { return m_hasPopouts; }
    void setHasPopouts(bool on)
    {
        if (on == m_hasPopouts)
            return;
        m_hasPopouts = on;
        emit hasPopoutsChanged();
    }

    bool focused() const { return m_focused; }
    void setFocused(bool on)
    {
        if (on == m_focused)
            return;
        m_focused = on;
        emit focusedChanged();
    }

signals:
    void hasPopoutsChanged();
    void focusedChanged();

private:
    bool m_hasPopouts = false;
    bool m_focused = false;
};

} // namespace mervanta
