#pragma once

// The main window's recipient picker dialog for wide windows: the contacts
// dashboard choosing contacts over the list of the current recipients'
// contacts, which it changes in place. The shell installs it for the mail
// feature's window pickers.

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <qcoro/qcorotask.h>

namespace mervanta {

class ParticipantList;

// Opens the dialog over `window` and waits for the answer: true when the
// user confirmed; false when cancelled, when the window has no engine or
// the selection is gone, or when the window closes first.
QCoro::Task<bool> showMailContactPickerDialog(QPointer<QWindow> window, QPointer<ParticipantList> selection);

// The answer of one open dialog, given once: by the dialog's `finished`
// signal, or false when the dialog goes without one.
class MailContactPickerAnswer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool given() const { return m_given; }
    bool confirmed() const { return m_confirmed; }

public slots:
    void give(bool confirmed);

signals:
    void answered();

private:
    bool m_given = false;
    bool m_confirmed = false;
};

} // namespace mervanta
