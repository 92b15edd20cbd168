#include "app/contacts/states/user_avatar_state.h"

#include "app/contacts/engine/signed_in_messaging.h"
#include "api/contacts/uid.h"
#include "api/contacts/user_contact_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/core_service.h"

#include <QPointer>

namespace mervanta {

QString userAvatarLetter(const std::optional<QString>& initials, const std::optional<QString>& displayName,
                         const QString& mainAlias)
{
    const QString label = initials ? *initials : displayName ? *displayName : mainAlias;
    if (label.isEmpty())
        return QStringLiteral("?");
    // A letter outside the basic plane is two UTF-16 units.
    const qsizetype length = label.at(0).isHighSurrogate() && label.size() > 1 ? 2 : 1;
    return label.left(length).toUpper();
}

UserAvatarState::UserAvatarState(QObject* parent) : QObject(parent) {}

UserAvatarState::~UserAvatarState()
{
    if (!m_heldUid.isEmpty() && m_thumbnails.release)
        m_thumbnails.release(m_heldUid);
}

void UserAvatarState::start()
{
    const std::optional<Messaging> messaging = signedInMessaging();
    if (!messaging)
        return;
    m_thumbnails = {[](const QString& uid) {
                        if (const std::optional<Uid> parsed = Uid::parse(uid))
                            CoreService::instance().acquireThumbnail(*parsed);
                    },
                    [](const QString& uid) {
                        if (const std::optional<Uid> parsed = Uid::parse(uid))
                            CoreService::instance().releaseThumbnail(*parsed);
                    }};
    QPointer<UserAvatarState> self(this);
    m_userContact = MessagingCalls::userContact(*messaging).listen(
        [self](UserContact contact) {
            if (self)
                self->onUserContact(UserContactCalls::uid(contact).toString(), UserContactCalls::profile(contact).display,
                                    UserContactCalls::mainAlias(contact));
        },
        [](std::exception_ptr) {});
}

void UserAvatarState::setInitials(const QVariant& initials)
{
    std::optional<QString> value;
    if (initials.isValid() && !initials.isNull())
        value = initials.toString();
    if (value == m_initials)
        return;
    m_initials = value;
    emit letterChanged();
}

QString UserAvatarState::letter() const
{
    return userAvatarLetter(m_initials, m_displayName, m_mainAlias);
}

void UserAvatarState::onUserContact(const QString& uid, const std::optional<QString>& displayName,
                                    const QString& mainAlias)
{
    if (uid != m_heldUid) {
        if (!m_heldUid.isEmpty() && m_thumbnails.release)
            m_thumbnails.release(m_heldUid);
        m_heldUid = uid;
        if (m_thumbnails.acquire)
            m_thumbnails.acquire(uid);
    }
    m_displayName = displayName;
    m_mainAlias = mainAlias;
    m_loaded = true;
    emit letterChanged();
}

} // namespace mervanta
