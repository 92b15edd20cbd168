/*
 * Passes message and mail notices to the registered provider through its function table. Each call
 * loads the provider anew and does nothing when the provider, its table or the needed entry is
 * null. The announcing methods do not look at the user's settings: a caller has to ask
 * messagesWanted() or conversationWanted() first.
 */
#include "registered_notification_provider.h"

#include "contact_book.h"
#include "settings_store.h"
#include "uuid.h"

#include <atomic>

namespace localcore {

namespace {

// Atomic because it may be installed on one thread while others announce.
std::atomic<MessagingNotification_Provider*> s_notificationProvider{nullptr};

// The table when the provider has one with the needed entries.
const MessagingNotification_ProviderTable* notificationTableOf(MessagingNotification_Provider* provider)
{
    // The entries themselves are not checked here; each caller tests the one it uses.
    return provider != nullptr ? provider->table : nullptr;
}

} // namespace

void RegisteredNotificationProvider::install(MessagingNotification_Provider* provider)
{
    s_notificationProvider.store(provider);
}

bool RegisteredNotificationProvider::installed()
{
    return s_notificationProvider.load() != nullptr;
}

std::string RegisteredNotificationProvider::preview(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // The text is longer than maxBytes, so text[end] exists: it is the first byte that would be
    // cut off. With maxBytes 3 and "abé" (4 bytes), byte 3 continues the é, so end moves to 2 and
    // "ab" remains.
    size_t end = maxBytes;
    // Back to the first byte of a character (continuation bytes are 10xxxxxx).
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void RegisteredNotificationProvider::announceMessage(const Uuid& conversation, const std::string& text)
{
    // Loaded once, so the table and the object passed to it belong together even if another
    // provider is installed meanwhile.
    MessagingNotification_Provider* provider = s_notificationProvider.load();
    const MessagingNotification_ProviderTable* table = notificationTableOf(provider);
    if (table == nullptr || table->show_message_balloon == nullptr)
        return;
    // Named strings keep the pointers from c_str() valid until the provider's call returns.
    const std::string uid = conversation.toString();
    const std::string shown = preview(text);
    table->show_message_balloon(provider, uid.c_str(), shown.c_str());
}

void RegisteredNotificationProvider::announceMail(const std::string& title, const Uuid& thread, const std::string& key,
                                                  const std::string& text)
{
    MessagingNotification_Provider* provider = s_notificationProvider.load();
    const MessagingNotification_ProviderTable* table = notificationTableOf(provider);
    if (table == nullptr || table->show_mail_balloon == nullptr)
        return;
    const std::string id = thread.toString();
    // Title and text are cut separately, each to kPreviewBytes. The key is passed whole, because
    // withdrawMail() names the balloon by its key.
    const std::string shownTitle = preview(title);
    const std::string shownText = preview(text);
    table->show_mail_balloon(provider, "", shownTitle.c_str(), id.c_str(), key.c_str(), shownText.c_str());
}

void RegisteredNotificationProvider::withdrawMail(const std::string& key)
{
    MessagingNotification_Provider* provider = s_notificationProvider.load();
    const MessagingNotification_ProviderTable* table = notificationTableOf(provider);
    if (table == nullptr || table->remove_mail_balloon == nullptr)
        return;
    table->remove_mail_balloon(provider, key.c_str());
}

bool RegisteredNotificationProvider::messagesWanted(Session& session)
{
    // Looked up once per process; a setting missing from the catalog counts as wanted.
    static const std::optional<uint32_t> key = SettingCatalog::idOf("settings.notifications.sound.message");
    if (!key)
        return true;
    const SettingData value = SettingsStore::read(session, *key).value;
    // Only a flag that is off silences messages; a value of another type counts as wanted.
    return value.tag != SettingData::Tag::Flag || value.flag;
}

bool RegisteredNotificationProvider::conversationWanted(Session& session, const Uuid& conversation)
{
    if (!messagesWanted(session))
        return false;
    const std::optional<ContactData> contact = ContactBook::find(session, conversation);
    // A conversation without a contact cannot be muted, so it is announced.
    return !contact || !contact->muted;
}

} // namespace localcore
