#pragma once

// What the workspace's compose entries write: a new mail, a reply, a reply
// to all, a forward or a mail to one person, as the draft a compose session
// starts from. A reply quotes its source under a divider and a line naming
// its time and sender; a forward puts the source's body unchanged under the
// divider and a line naming its sender, and prefixes the subject with
// "Fwd: " every time.

#include "app/mail/engine/mail_models.h"

#include <QJsonArray>

#include <optional>

namespace mervanta {

class AppLocalizations;
class MailDirectory;

struct MailComposeRequest {
    // The conversation replied to or forwarded from.
    std::optional<MailConversation> reply;
    bool replyAll = false;
    bool forward = false;
    // The mail replied to or forwarded; the conversation's latest when none.
    std::optional<MailMessage> source;
    // The only recipient of a new mail to a person.
    std::optional<MailPerson> person;
};

// The mail a request quotes or forwards: its source, else the latest mail
// of its conversation, else none.
std::optional<MailMessage> mailComposeSource(const MailComposeRequest& request);

// The draft of a request. `sourceBody` is the source's stored body (used
// only with a conversation), `initialBody` a new mail's body (the
// signature's lines), `format` the preferences' typography.
MailDraft mailComposeDraft(const MailComposeRequest& request, const QJsonArray& sourceBody,
                           const QJsonArray& initialBody, const MailFormat& format, const MailDirectory& directory,
                           const AppLocalizations& texts);

} // namespace mervanta
