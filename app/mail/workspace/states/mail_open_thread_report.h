#pragma once

// Tells the notifications plug-in which mail thread the reading pane shows,
// so that no balloon comes for mail the user is reading: one report per
// change of the thread shown, not one per rebuild of the pane, and a clear
// only of the thread that was reported. Going away reports none.

#include <QPointer>
#include <QString>

#include <optional>

namespace mervanta {

class NotificationService;

class MailOpenThreadReport {
public:
    MailOpenThreadReport() = default;
    ~MailOpenThreadReport();
    MailOpenThreadReport(const MailOpenThreadReport&) = delete;
    MailOpenThreadReport& operator=(const MailOpenThreadReport&) = delete;

    // Where reports go (none: nowhere, the reported thread is still kept).
    void setService(NotificationService* service);
    // The thread on screen now, or none.
    void report(const std::optional<QString>& thread);
    const std::optional<QString>& reported() const { return m_reported; }

private:
    QPointer<NotificationService> m_service;
    std::optional<QString> m_reported;
};

} // namespace mervanta
