#include "app/core/mail_formatting_marks.h"

namespace mervanta {

MailFormattingMarks& MailFormattingMarks::instance()
{
    // Lives as long as the process, like the services that listen to it.
    static auto* marks = new MailFormattingMarks;
    return *marks;
}

void MailFormattingMarks::setValue(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

} // namespace mervanta

#include "moc_mail_formatting_marks.cpp"
