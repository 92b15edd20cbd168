/*
 * Creates one session on first use and leaves it allocated until exit.
 */
#include "app/mail/states/mail_compose_session.h"

namespace mervanta {

MailComposeSession& MailComposeSession::shared()
{
    static auto* session = new MailComposeSession;
    return *session;
}

} // namespace mervanta

#include "moc_mail_compose_session.cpp"
