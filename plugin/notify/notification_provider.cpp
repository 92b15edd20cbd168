/*
 * Turns the core library's notification calls into tray balloons and takes them away again. A call
 * that has work to do runs inside guarded, finds its provider from the first argument and goes to
 * the notifier, whose balloon identifier is kept in slot A, slot B or the keyed mail slot for a
 * later removal. The answer is true when the request was carried out or nothing had to be done,
 * and false when a wanted balloon was not shown or an exception was caught.
 */
#include "plugin/notify/notification_provider.h"

#include "plugin/entry/core_exports.h"
#include "plugin/entry/log_line.h"
#include "plugin/notify/tray_notifier.h"

#include <string_view>

namespace messaging {

namespace {

// These must equal the names IsTargetOnScreen compares with; under another name it answers false,
// and a balloon shows even over the open conversation or mail.
constexpr std::string_view providerConversationMethod = "navigateToConversation";
constexpr std::string_view providerMailMethod = "navigateToEmail";

std::string_view textOf(const char* text)
{
    // Building a std::string_view from a null pointer is undefined behaviour, so null becomes an
    // empty view.
    return text != nullptr ? std::string_view(text) : std::string_view();
}

// Runs one entry: whatever escapes it gives false.
template <typename Work>
bool guarded(Work work) noexcept
{
    try {
        return work();
    } catch (...) {
        return false;
    }
}

} // namespace

// Filled by position, counted from 0: conversationA is entry 4, conversationB entry 6, plain entry
// 7. Swapping two entries of the same signature, such as removeA and removeB, would still compile.
const MessagingNotification_ProviderTable NotificationProvider::functions = {
    &NotificationProvider::removeA,       &NotificationProvider::removeB,  &NotificationProvider::ignoreText,
    &NotificationProvider::ignore,        &NotificationProvider::conversationA, &NotificationProvider::message,
    &NotificationProvider::conversationB, &NotificationProvider::plain,    &NotificationProvider::mail,
    &NotificationProvider::removeMail,
};

NotificationProvider::NotificationProvider(TrayNotifier& notifier)
    : MessagingNotification_Provider{&functions}
    , m_notifier(notifier)
{
}

void NotificationProvider::register_provider(const lynthorn::CoreExports& exports)
{
    if (exports.notificationProviderRegister == nullptr) {
        lynthorn::LogLine(lynthorn::LogLine::failure)
            << "notification provider not registered: the core library lacks its register export";
        return;
    }
    // Never freed: the core library may call it until the process ends.
    exports.notificationProviderRegister(new NotificationProvider(TrayNotifier::instance()));
}

bool NotificationProvider::removeA(MessagingNotification_Provider* self)
{
    return guarded([&] {
        NotificationProvider& provider = of(self);
        // The exchange gives the identifier to one caller even when two remove at once: with 5
        // stored, the first passes 5 and the second 0, which RemoveBalloon ignores.
        provider.m_notifier.RemoveBalloon(provider.m_balloonA.exchange(0));
        return true;
    });
}

bool NotificationProvider::removeB(MessagingNotification_Provider* self)
{
    return guarded([&] {
        NotificationProvider& provider = of(self);
        provider.m_notifier.RemoveBalloon(provider.m_balloonB.exchange(0));
        return true;
    });
}

bool NotificationProvider::ignoreText(MessagingNotification_Provider*, const char*)
{
    return true;
}

bool NotificationProvider::ignore(MessagingNotification_Provider*)
{
    return true;
}

uint64_t NotificationProvider::conversationBalloon(const char* conversation, const char* text, bool& suppressed)
{
    // Suppression is reported apart from the identifier, because 0 alone would look like a balloon
    // that failed to show.
    suppressed = m_notifier.IsTargetOnScreen(providerConversationMethod, textOf(conversation));
    if (suppressed)
        return 0;
    return m_notifier.ShowBalloon({}, textOf(text), providerConversationMethod, textOf(conversation));
}

bool NotificationProvider::conversationA(MessagingNotification_Provider* self, uintptr_t, uint8_t show,
                                         const char* conversation, const char* text)
{
    return guarded([&] {
        // A zero flag counts as success and leaves the remembered balloon as it was.
        if (show == 0)
            return true;
        NotificationProvider& provider = of(self);
        bool suppressed = false;
        const uint64_t id = provider.conversationBalloon(conversation, text, suppressed);
        if (suppressed)
            return true;
        if (id == 0)
            return false;
        // The identifier stored before may be dropped: RemoveBalloon passes over one that a newer
        // balloon has replaced.
        provider.m_balloonA.exchange(id);
        return true;
    });
}

bool NotificationProvider::message(MessagingNotification_Provider* self, const char* conversation, const char* text)
{
    return guarded([&] {
        bool suppressed = false;
        // The identifier is not stored, so removeA and removeB do not take this balloon away.
        const uint64_t id = of(self).conversationBalloon(conversation, text, suppressed);
        return suppressed || id != 0;
    });
}

bool NotificationProvider::conversationB(MessagingNotification_Provider* self, uintptr_t, uint8_t show, uint8_t,
                                         const char* conversation, const char* text)
{
    return guarded([&] {
        if (show == 0)
            return true;
        NotificationProvider& provider = of(self);
        bool suppressed = false;
        const uint64_t id = provider.conversationBalloon(conversation, text, suppressed);
        if (suppressed)
            return true;
        if (id == 0)
            return false;
        provider.m_balloonB.exchange(id);
        return true;
    });
}

bool NotificationProvider::plain(MessagingNotification_Provider* self, const char* text)
{
    return guarded([&] {
        NotificationProvider& provider = of(self);
        // Without a method, a click restores the window and sends the application nothing.
        const uint64_t id = provider.m_notifier.ShowBalloon({}, textOf(text), {}, {});
        if (id == 0)
            return false;
        provider.m_balloonA.exchange(id);
        return true;
    });
}

bool NotificationProvider::mail(MessagingNotification_Provider* self, const char*, const char* title,
                                const char* mailId, const char* mailKey, const char* text)
{
    return guarded([&] {
        NotificationProvider& provider = of(self);
        if (provider.m_notifier.IsTargetOnScreen(providerMailMethod, textOf(mailId)))
            return true;
        // mailId is what a click opens; mailKey serves removeMail alone.
        const uint64_t id = provider.m_notifier.ShowBalloon(textOf(title), textOf(text), providerMailMethod, textOf(mailId));
        if (id == 0)
            return false;
        // Recorded after the balloon is shown: the two mutexes are never
        // held at once.
        std::lock_guard lock(provider.m_mailMutex);
        provider.m_mailBalloon = id;
        provider.m_mailKey = std::string(textOf(mailKey));
        return true;
    });
}

bool NotificationProvider::removeMail(MessagingNotification_Provider* self, const char* mailKey)
{
    return guarded([&] {
        NotificationProvider& provider = of(self);
        uint64_t id = 0;
        {
            std::lock_guard lock(provider.m_mailMutex);
            // With "k1" remembered, a call for "k2" changes nothing and still gives true, so a
            // late removal cannot take away a newer mail's balloon.
            if (provider.m_mailKey != textOf(mailKey))
                return true;
            id = std::exchange(provider.m_mailBalloon, 0);
            provider.m_mailKey.clear();
        }
        provider.m_notifier.RemoveBalloon(id);
        return true;
    });
}

} // namespace messaging
