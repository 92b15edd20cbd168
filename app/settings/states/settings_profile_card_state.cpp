/*
 * Fills the profile card from two independent streams of the session, one for the user contact and
 * one for the aliases. The start method subscribes to both, and each item goes to a handler that
 * overwrites its own fields and emits the one signal all four properties share.
 */
#include "app/settings/states/settings_profile_card_state.h"

#include "api/app/app.h"
#include "api/contacts/user_contact_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/messaging/user_aliases_calls.h"

#include <QPointer>

namespace mervanta {

namespace {

std::optional<Messaging> sessionMessaging()
{
    try {
        return App::messaging();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

SettingsProfileCardState::SettingsProfileCardState(QObject* parent) : QObject(parent) {}

SettingsProfileCardState::~SettingsProfileCardState() = default;

// Tests for presence, not for text: an absent display name gives the alias, a present but empty
// one stays empty.
QString SettingsProfileCardState::nameLine(const std::optional<QString>& displayName, const QString& mainAlias)
{
    return displayName ? *displayName : mainAlias;
}

void SettingsProfileCardState::start()
{
    const std::optional<Messaging> messaging = sessionMessaging();
    if (!messaging)
        return;
    // Held weakly by the callbacks, so an item that arrives after the card is gone is dropped.
    QPointer<SettingsProfileCardState> self(this);
    // A failing stream leaves the card as it is.
    m_userContact = MessagingCalls::userContact(*messaging).listen(
        [self](UserContact contact) {
            if (self)
                self->onUserContact(UserContactCalls::profile(contact).display, UserContactCalls::mainAlias(contact));
        },
        [](std::exception_ptr) {});
    m_aliases = UserAliasesCalls::getCurrent(MessagingCalls::userAliases(*messaging))
                    .listen(
                        [self](Aliases aliases) {
                            if (self)
                                self->onAliases(aliases.handle, aliases.email);
                        },
                        [](std::exception_ptr) {});
}

void SettingsProfileCardState::onUserContact(const std::optional<QString>& displayName, const QString& mainAlias)
{
    m_loaded = true;
    m_name = nameLine(displayName, mainAlias);
    emit changed();
}

// Leaves m_loaded alone: aliases that arrive before the contact are stored, but the card stays an
// empty box until then. An absent value clears the one held before.
void SettingsProfileCardState::onAliases(const std::optional<QString>& handle, const std::optional<QString>& email)
{
    m_handle = handle.value_or(QString());
    m_email = email.value_or(QString());
    emit changed();
}

} // namespace mervanta

#include "moc_settings_profile_card_state.cpp"
