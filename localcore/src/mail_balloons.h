#pragma once

#include <memory>

namespace localcore {

class Session;

// Announces new mail to the plug-in's notification provider: each look at
// a session's inbox announces the unread mail that came since the last look
// (the first look only learns what is there), and withdraws the balloon of
// an announced mail that is no longer unread in the inbox (read, moved or
// removed). The key of a mail's balloon is the mail's id; its target is the
// mail's thread, which the application opens.
class MailBalloons {
public:
    static void check(const std::shared_ptr<Session>& session);
};

} // namespace localcore
