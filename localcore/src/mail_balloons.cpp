#include "mail_balloons.h"

#include "mail_database.h"
#include "registered_notification_provider.h"
#include "service.h"
#include "session.h"

#include <map>
#include <mutex>
#include <set>

namespace localcore {

namespace {

struct InboxState {
    bool primed = false;
    std::set<std::string> unread;
    std::set<std::string> announced;
};

struct MailBalloonRegistry {
    // One look at a time, from reading the inbox to the last balloon: two
    // looks that overlap could otherwise announce a mail twice, or show a
    // balloon after another look withdrew it.
    std::mutex looking;
    std::mutex mutex;
    std::map<std::string, InboxState> inboxes;
};

MailBalloonRegistry& mailBalloonRegistry()
{
    // Never freed: the delivery thread may still look while the process ends.
    static auto* registry = new MailBalloonRegistry;
    return *registry;
}

std::string senderName(Service& service, const Uuid& sender)
{
    const std::optional<ServiceAccount> account = service.account(sender);
    if (!account)
        return std::string();
    const std::string display = account->display();
    return display.empty() ? account->mainAlias() : display;
}

} // namespace

void MailBalloons::check(const std::shared_ptr<Session>& session)
{
    std::lock_guard looking(mailBalloonRegistry().looking);
    const Uuid account = session->account();
    MailFolder inbox;
    inbox.tag = MailFolder::Inbox;
    const std::vector<MailRecord> mails = MailDatabase::of(*session)->mails(account, inbox);
    // Switched off: new mail is learned, not announced. Read after the
    // mails, so that mail that came after a change of the setting meets it.
    const bool wanted = RegisteredNotificationProvider::messagesWanted(*session);
    std::set<std::string> unread;
    std::vector<const MailRecord*> arrived;
    std::vector<std::string> gone;
    {
        std::lock_guard lock(mailBalloonRegistry().mutex);
        InboxState& state = mailBalloonRegistry().inboxes[account.toString()];
        for (const MailRecord& mail : mails) {
            if (!mail.unread || mail.draft || mail.sender == account)
                continue;
            const std::string key = mail.id.toString();
            unread.insert(key);
            if (wanted && state.primed && !state.unread.contains(key)) {
                arrived.push_back(&mail);
                state.announced.insert(key);
            }
        }
        for (auto it = state.announced.begin(); it != state.announced.end();) {
            if (unread.contains(*it)) {
                ++it;
            } else {
                gone.push_back(*it);
                it = state.announced.erase(it);
            }
        }
        state.unread = std::move(unread);
        state.primed = true;
    }
    // Announced without the registry's lock (the plug-in shows the balloon
    // on this thread), yet still within this look.
    for (const MailRecord* mail : arrived)
        RegisteredNotificationProvider::announceMail(senderName(session->service(), mail->sender), mail->thread,
                                                     mail->id.toString(), mail->subject);
    for (const std::string& key : gone)
        RegisteredNotificationProvider::withdrawMail(key);
}

} // namespace localcore
