#pragma once

#include "messaging_providers.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace lynthorn {
struct CoreExports;
}

namespace messaging {

class TrayNotifier;

// The notification provider the core library announces new messages and
// mail through: each entry of its table turns one call into a balloon of
// the tray notifier, or takes one away. The core library calls it from any
// of its threads, also at once; each call runs on the calling thread,
// catches whatever escapes (and then gives false), and never waits for the
// user or the platform thread.
//
// Besides the table it keeps two remembered balloons, A (the latest of
// entries 4 and 7 that showed one) and B (entry 6), each written and taken
// only by atomic exchange, and the mail balloon with its key under a mutex
// of its own, never held together with the notifier's.
class NotificationProvider : public MessagingNotification_Provider {
public:
    static const MessagingNotification_ProviderTable functions;

    explicit NotificationProvider(TrayNotifier& notifier);

    // Makes the provider over the process's tray notifier and registers it
    // with the core library (it lives until the process ends). Without the
    // export nothing is registered and a line says so.
    static void register_provider(const lynthorn::CoreExports& exports);

    uint64_t balloonA() const { return m_balloonA.load(); }
    uint64_t balloonB() const { return m_balloonB.load(); }

private:
    static NotificationProvider& of(MessagingNotification_Provider* self)
    {
        return *static_cast<NotificationProvider*>(self);
    }

    static bool removeA(MessagingNotification_Provider* self);
    static bool removeB(MessagingNotification_Provider* self);
    static bool ignoreText(MessagingNotification_Provider* self, const char* text);
    static bool ignore(MessagingNotification_Provider* self);
    static bool conversationA(MessagingNotification_Provider* self, uintptr_t unused, uint8_t show,
                              const char* conversation, const char* text);
    static bool message(MessagingNotification_Provider* self, const char* conversation, const char* text);
    static bool conversationB(MessagingNotification_Provider* self, uintptr_t unused, uint8_t show, uint8_t unusedByte,
                              const char* conversation, const char* text);
    static bool plain(MessagingNotification_Provider* self, const char* text);
    static bool mail(MessagingNotification_Provider* self, const char* unused, const char* title, const char* mailId,
                     const char* mailKey, const char* text);
    static bool removeMail(MessagingNotification_Provider* self, const char* mailKey);

    // A conversation balloon: nothing while the conversation is in front of
    // the user (true); otherwise its identifier, 0 when none was shown.
    uint64_t conversationBalloon(const char* conversation, const char* text, bool& suppressed);

    TrayNotifier& m_notifier;
    std::atomic<uint64_t> m_balloonA{0};
    std::atomic<uint64_t> m_balloonB{0};
    std::mutex m_mailMutex;
    uint64_t m_mailBalloon = 0;
    std::string m_mailKey;
};

} // namespace messaging
