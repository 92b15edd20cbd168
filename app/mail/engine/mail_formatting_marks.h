#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

namespace mervanta {

// Whether the mail composer shows formatting marks: one value for the
// process, false at first; the mail screens read and set it, and its
// listeners hear of every change. Once a session opened it takes the
// stored preference and from then on stores every change.
class MailFormattingMarks : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)

public:
    static MailFormattingMarks& instance();

    bool value() const { return m_value; }
    void setValue(bool value);

signals:
    void valueChanged();

private:
    MailFormattingMarks() = default;
    void followCore();
    QCoro::Task<void> takeStoredValue();

    bool m_value = false;
    bool m_storing = false;
};

} // namespace mervanta
