/*
 * Holds the one reports object, constructed when instance() is first called.
 */
#include "app/mail/workspace/engine/mail_open_thread.h"

namespace mervanta {

MailOpenThreadReports& MailOpenThreadReports::instance()
{
    static MailOpenThreadReports reports;
    return reports;
}

} // namespace mervanta

#include "moc_mail_open_thread.cpp"
