/*
 * Gives the chat's selection a callback that passes the chosen ids and the router on to the mail
 * feature's send flow, registered during static initialization.
 */
#include "app/shell/chat_mail_wiring.h"

#include "app/chats/chat/states/chat_selection.h"
#include "app/mail/chat_files/engine/mail_chat_files.h"

#include <QtGlobal>

namespace mervanta {

void installChatMailFlow()
{
    ChatSelection::setMailFlow([](QList<QUuid> ids, QPointer<AppRouter> router) {
        return MailChatFiles::send(std::move(ids), std::move(router));
    });
}

} // namespace mervanta

namespace {

void installChatMailFlowAtLoad()
{
    mervanta::installChatMailFlow();
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(installChatMailFlowAtLoad)
