#pragma once

// Where the mail workspaces announce the mail thread they show, so that the
// notification service (wired by the shell) leaves that thread's balloons
// out: `reported` with the thread id, or an empty text for none, whenever a
// workspace's shown thread changes; `cleared` with the thread a workspace
// showed when it goes (ignored when another thread was reported since).

#include <QObject>
#include <QString>

namespace mervanta {

class MailOpenThreadReports : public QObject {
    Q_OBJECT

public:
    static MailOpenThreadReports& instance();

signals:
    void reported(const QString& threadId);
    void cleared(const QString& threadId);
};

} // namespace mervanta
