/*
 * Forwards a change of the open thread to the notification service and remembers the last value,
 * so that a repeat stays silent and destruction clears it.
 */
#include "app/mail/workspace/states/mail_open_thread_report.h"

#include "app/platform/notification_service.h"

namespace mervanta {

MailOpenThreadReport::~MailOpenThreadReport()
{
    report(std::nullopt);
}

void MailOpenThreadReport::setService(NotificationService* service)
{
    m_service = service;
}

void MailOpenThreadReport::report(const std::optional<QString>& thread)
{
    if (thread == m_reported)
        return;
    // Copied before the overwrite, since the clear needs the old thread.
    const std::optional<QString> previous = m_reported;
    m_reported = thread;
    if (!m_service)
        return;
    if (thread)
        m_service->setOpenEmailThread(thread);
    else if (previous)
        m_service->clearOpenEmailThread(*previous);
}

} // namespace mervanta
