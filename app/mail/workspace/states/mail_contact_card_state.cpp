/*
 * Holds what a contact card shows and carries out its entries. showContact and showAddress each
 * fill the whole set of fields and then emit changed once, the first from a favourite, the second
 * from what the store's directory knows of an address. Two fields decide which entries work: a new
 * mail needs m_inDirectory, chat and call need m_contact. An enabled entry emits closeRequested
 * before it goes on to the composer or the conversation.
 */
#include "app/mail/workspace/states/mail_contact_card_state.h"

#include "api/contacts/contact_calls.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/workspace/models/mail_favorites_model.h"
#include "app/utils/contact_aliases.h"

namespace mervanta {

// Without a handle the fingerprint is empty and sending counts as allowed; with one, both values
// are asked of ContactCalls.
QVariantMap mailAvatarContact(const MailDirectoryContact& contact)
{
    QString fingerprint;
    bool allowed = true;
    if (contact.handle) {
        fingerprint = ContactCalls::fingerprint(*contact.handle).value_or(QString());
        allowed = ContactCalls::sendMessageAllowed(*contact.handle);
    }
    return {{QStringLiteral("display"), contact.shownName()},
            {QStringLiteral("isGroup"), contact.group},
            {QStringLiteral("fingerprint"), fingerprint},
            {QStringLiteral("sendMessageAllowed"), allowed}};
}

// Gives an invalid QVariant, not an empty map, for an empty address, one the directory takes as
// the user's own, or one without a contact.
QVariant mailAvatarContactFor(const MailDirectory& directory, const QString& address)
{
    if (address.isEmpty() || directory.isMe(address))
        return {};
    const MailDirectoryContact* contact = directory.contactFor(address);
    return contact ? QVariant(mailAvatarContact(*contact)) : QVariant();
}

QStringList mailContactAliases(const MailDirectoryContact& contact)
{
    return contact.aliases.isEmpty() ? QStringList{contact.mainAlias} : contact.aliases;
}

MailContactCardState::MailContactCardState(QObject* parent)
    : QObject(parent)
{
}

MailContactCardState::~MailContactCardState() = default;

MailStore& MailContactCardState::store() const
{
    return m_store ? *m_store : MailStore::instance();
}

// Looked up at first use and then kept, unless setLeaveHooks has given some before.
MailLeaveHooks MailContactCardState::hooks()
{
    if (!m_hooks)
        m_hooks = mailLeaveHooksOf(this);
    return *m_hooks;
}

QVariantMap MailContactCardState::contact() const
{
    return m_contact ? mailAvatarContact(*m_contact) : QVariantMap();
}

void MailContactCardState::showContact(const MailDirectoryContact& contact)
{
    m_favorite = true;
    m_contact = contact;
    m_address = contact.mainAlias;
    m_name = contact.display;
    const QStringList aliases = mailContactAliases(contact);
    // An e-mail address or user name that the aliases do not yield becomes an empty string.
    m_email = getContactEmail(aliases).value_or(QString());
    m_username = getContactUsername(aliases).value_or(QString());
    m_person = {{QStringLiteral("address"), contact.mainAlias},
                {QStringLiteral("displayName"), contact.display},
                {QStringLiteral("pictureSource"), QString()}};
    // A favourite is entered into the directory by "New mail".
    m_inDirectory = true;
    emit changed();
}

void MailContactCardState::showFavorite(MailFavoritesModel* favorites, int row)
{
    if (!favorites)
        return;
    if (const std::optional<MailDirectoryContact> contact = favorites->contactAt(row))
        showContact(*contact);
}

void MailContactCardState::showAddress(const QString& address)
{
    const MailDirectory& directory = store().directory();
    const MailPerson entry = directory.personFor(address);
    const MailDirectoryContact* registered = directory.contactFor(address);
    m_favorite = false;
    m_address = address;
    m_inDirectory = directory.contains(address);
    // The card keeps its own copy and not the pointer, so it does not depend on how long the
    // directory holds that contact.
    m_contact = registered ? std::optional<MailDirectoryContact>(*registered) : std::nullopt;
    m_name = entry.name;
    m_person = {{QStringLiteral("address"), entry.address},
                {QStringLiteral("displayName"), entry.name},
                {QStringLiteral("pictureSource"), QString()}};
    if (registered) {
        const QStringList aliases = mailContactAliases(*registered);
        m_email = getContactEmail(aliases).value_or(QString());
        m_username = getContactUsername(aliases).value_or(QString());
    } else {
        // With no registered contact the address itself serves as the e-mail, but only if it
        // contains an @; any other text leaves the field empty.
        m_email = address.contains(QLatin1Char('@')) ? address : QString();
        m_username.clear();
    }
    emit changed();
}

void MailContactCardState::newMail()
{
    if (!newMailEnabled())
        return;
    MailDirectory& directory = store().directory();
    QString to = m_address;
    // A favourite is registered before personFor is asked, so the lookup by its main alias runs on
    // a directory that has been given the contact. An address card skips this step and looks up
    // m_address as it is.
    if (m_favorite && m_contact) {
        directory.registerContact(*m_contact);
        to = m_contact->mainAlias;
    }
    const QString address = directory.personFor(to).address;
    emit closeRequested();
    emit composeRequested(address);
}

// Serves both chat and call, which differ only in the flag. Contact and hooks are copied before
// closeRequested, so a handler that shows another contact on this card does not change whose
// conversation opens.
void MailContactCardState::leave(bool call)
{
    if (!m_contact)
        return;
    const MailDirectoryContact contact = *m_contact;
    const MailLeaveHooks leaving = hooks();
    emit closeRequested();
    openMailConversation(leaving, store().directory(), contact, call);
}

void MailContactCardState::openChat()
{
    leave(false);
}

void MailContactCardState::call()
{
    leave(true);
}

} // namespace mervanta

#include "moc_mail_contact_card_state.cpp"
