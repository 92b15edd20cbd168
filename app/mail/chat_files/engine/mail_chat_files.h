#pragma once

// Sends chat files by mail: the chat hands over the attachment ids of its
// selected messages, and this flow makes a new draft in the mail store,
// copies the stored attachments' bytes into the draft's mail inside the
// store (no plain copy of a file is written on the way), shows the
// attaching dialog meanwhile, and hands the draft to the mail workspace at
// "/mail". Any failure on the way ends in one failure sheet, with a draft
// already made in the core removed again.

#include "api/attachments/attachment.h"

#include <QList>
#include <QPointer>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace mervanta {

class AppNavigator;
class AppRouter;
class MailAttachingDialogState;
class MailStore;

class MailChatFiles {
public:
    // How long the flow waits for the store to have read the user's own
    // contact.
    static constexpr std::chrono::seconds readyLimit{15};

    // What the flow uses; a part left empty is the application's.
    struct Services {
        // MailStore::instance().
        MailStore* store = nullptr;
        // The first state that the session's attachment list reports for
        // an id.
        std::function<QCoro::Task<Attachment>(QUuid)> lookup;
        // Shows the dialog on the router's root page stack and answers
        // that stack (MailAttachingDialogState::show).
        std::function<AppNavigator*(MailAttachingDialogState&, AppRouter*)> showDialog;
    };

    // Mails the stored attachments among `ids` (in that order) from
    // `router`, whose root page stack holds the dialog and which goes to
    // "/mail" at the end. The store is started for the flow and stopped
    // once at its end, whatever happened.
    static QCoro::Task<void> send(QList<QUuid> ids, QPointer<AppRouter> router, Services services);
    // The same with the application's services.
    static QCoro::Task<void> send(QList<QUuid> ids, QPointer<AppRouter> router);
};

} // namespace mervanta
