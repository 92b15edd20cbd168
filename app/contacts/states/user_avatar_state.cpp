/*
 * Turns the signed-in session's user contact into what the avatar shows. start() installs the two
 * thumbnail functions and listens. A contact then goes through onUserContact(), which calls hold()
 * for a new uid before it stores the names. letter() and picture() compute their values on request
 * from those members, so the signals only tell the view to read again.
 */
#include "app/contacts/states/user_avatar_state.h"

#include "app/contacts/engine/signed_in_messaging.h"
#include "api/contacts/uid.h"
#include "api/contacts/user_contact_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/core_service.h"
#include "app/core/thumbnail_notifier.h"

#include <QPointer>

namespace mervanta {

QString userAvatarLetter(const std::optional<QString>& initials, const std::optional<QString>& displayName,
                         const QString& mainAlias)
{
    // The first value given wins even when it is empty: initials of "" with a display name "Ann"
    // give "?", not "A".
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
    // The connection goes first, so the notifier cannot emit pictureChanged on an avatar that is
    // being destroyed.
    disconnect(m_thumbnailConnection);
    if (!m_heldUid.isEmpty() && m_thumbnails.release)
        m_thumbnails.release(m_heldUid);
}

void UserAvatarState::start()
{
    // Without a session nothing is installed or followed, and functions set earlier through
    // setThumbnails() stay. With one they are replaced, before listening starts, because hold()
    // needs them for the first contact.
    const std::optional<Messaging> messaging = signedInMessaging();
    if (!messaging)
        return;
    m_thumbnails = {[](const QString& uid) -> std::shared_ptr<ThumbnailNotifier> {
                        if (const std::optional<Uid> parsed = Uid::parse(uid))
                            return CoreService::instance().acquireThumbnail(*parsed);
                        return nullptr;
                    },
                    [](const QString& uid) {
                        // A uid that does not parse took no reference in acquire, so none is given
                        // back here either.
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
    // The comparison is between optionals, so going from not given to an empty text counts as a
    // change.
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
    // A contact that comes again with the same uid, such as after a new display name, keeps the
    // reference it has.
    if (uid != m_heldUid)
        hold(uid);
    m_displayName = displayName;
    m_mainAlias = mainAlias;
    m_loaded = true;
    emit letterChanged();
}

} // namespace mervanta

namespace mervanta {

// Gives back the held uid's thumbnail and takes the new uid's: one
// reference at a time.
void UserAvatarState::hold(const QString& uid)
{
    // m_thumbnailConnection still belongs to the old notifier, and must be cut before it is
    // overwritten below.
    disconnect(m_thumbnailConnection);
    if (!m_heldUid.isEmpty() && m_thumbnails.release)
        m_thumbnails.release(m_heldUid);
    m_heldUid = uid;
    m_thumbnail = m_thumbnails.acquire ? m_thumbnails.acquire(uid) : nullptr;
    if (m_thumbnail)
        m_thumbnailConnection = connect(m_thumbnail.get(), &ThumbnailNotifier::imageChanged, this,
                                        &UserAvatarState::pictureChanged);
    // Sent even when no thumbnail was obtained, so that the view drops the previous uid's picture.
    emit pictureChanged();
}

QUrl UserAvatarState::picture() const
{
    if (!m_thumbnail || !m_thumbnail->image())
        return {};
    return m_thumbnail->image()->source();
}

} // namespace mervanta

#include "moc_user_avatar_state.cpp"
