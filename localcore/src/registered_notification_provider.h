#pragma once

#include "messaging_providers.h"

#include <string>

namespace localcore {

class Uuid;

// The notification provider the native media plug-in registered: the core
// announces through it, from its own threads, each incoming text message
// (entry 5: the conversation's uid and a preview), each new mail in the
// inbox (entry 8) and the withdrawal of a mail's balloon once the mail is
// read (entry 9). Before a registration nothing is announced.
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

    // `text` cut to at most `maxBytes` at the start of a UTF-8 character.
    static std::string preview(const std::string& text, size_t maxBytes = kPreviewBytes);
};

} // namespace localcore
