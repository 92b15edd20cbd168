/*
 * Builds the text of the user's own QR card from two independent streams. start() listens to the
 * signed-in session's aliases and user contact; each handler stores its part and emits
 * payloadChanged, whichever arrives first. payload() is worked out anew on each read and stays
 * empty until both parts suffice.
 */
#include "app/contacts/states/contact_card_qr_state.h"

#include "api/contacts/user_contact_calls.h"
#include "app/contacts/engine/signed_in_messaging.h"
#include "api/messaging/messaging_calls.h"
#include "api/messaging/user_aliases_calls.h"
#include "app/contacts/engine/contact_qr_payload.h"

#include <QPointer>

namespace mervanta {

namespace {

std::optional<QString> trimmedAlias(const std::optional<QString>& value)
{
    return value ? std::optional(value->trimmed()) : std::nullopt;
}

} // namespace

ContactCardQrState::ContactCardQrState(QObject* parent) : QObject(parent) {}

ContactCardQrState::~ContactCardQrState() = default;

void ContactCardQrState::start()
{
    const std::optional<Messaging> messaging = signedInMessaging();
    if (!messaging)
        return;
    // The callbacks test this guarded pointer, so an item delivered after the object is destroyed
    // is dropped instead of reaching freed memory.
    QPointer<ContactCardQrState> self(this);
    // Nothing is caught: a stream that fails leaves the progress line.
    m_aliases = UserAliasesCalls::getCurrent(MessagingCalls::userAliases(*messaging))
                    .listen([self](Aliases aliases) {
                        if (self)
                            self->onAliases(aliases.handle, aliases.email);
                    },
                            [](std::exception_ptr) {});
    m_userContact = MessagingCalls::userContact(*messaging).listen(
        [self](UserContact contact) {
            if (self)
                self->onUserContact(UserContactCalls::uid(contact).toString(), UserContactCalls::profile(contact).display);
        },
        [](std::exception_ptr) {});
}

void ContactCardQrState::onAliases(const std::optional<QString>& handle, const std::optional<QString>& email)
{
    m_username = trimmedAlias(handle);
    m_email = trimmedAlias(email);
    emit payloadChanged();
}

void ContactCardQrState::onUserContact(const QString& uid, const std::optional<QString>& displayName)
{
    m_uid = uid;
    m_displayName = displayName;
    emit payloadChanged();
}

QString ContactCardQrState::payload() const
{
    // Aliases were trimmed when stored, so one made of spaces counts as none: a handle of two
    // spaces and no e-mail give an empty payload even with a uid, and generating() stays true. A
    // missing display name holds nothing back.
    const bool hasAlias = (m_username && !m_username->isEmpty()) || (m_email && !m_email->isEmpty());
    if (!m_uid || !hasAlias)
        return {};
    return generateQrCodeData(*m_uid, m_displayName, m_username, m_email);
}

} // namespace mervanta

#include "moc_contact_card_qr_state.cpp"
