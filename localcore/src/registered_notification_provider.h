#pragma once

#include "messaging_providers.h"

#include <string>

namespace localcore {

class Session;
class Uuid;

// The notification provider the native media plug-in registered: the core
// announces through it, from its own threads, each incoming text message
// (entry 5: the conversation's uid and a preview), each new mail in the
// inbox (entry 8) and the withdrawal of a mail's balloon once the mail is
// read (entry 9). Before a registration nothing is announced; nothing is
// announced while the user switched message notifications off, and no
// message of a muted conversation.
class RegisteredNotificationProvider {
public:
    static void install(MessagingNotification_Provider* provider);
    static bool installed();

    // The longest preview handed over, in bytes (cut at a character).
    static constexpr size_t kPreviewBytes = 256;

    static void announceMessage(const Uuid& conversation, const std::string& text);
    static void announceMail(const std::string& title, const Uuid& thread, const std::string& key,
                             const std::string& text);
    static void withdrawMail(const std::string& key);

    // Whether the user wants new messages and mail announced: the setting
    // "settings.notifications.sound.message" of the session (on unless
    // switched off).
    static bool messagesWanted(Session& session);
    // Whether a conversation's new messages are announced: messages are
    // wanted and the conversation's contact (a person or a group) is not
    // muted.
    static bool conversationWanted(Session& session, const Uuid& conversation);

    // `text` cut to at most `maxBytes` at the start of a UTF-8 character.
    static std::string preview(const std::string& text, size_t maxBytes = kPreviewBytes);
};

} // namespace localcore
