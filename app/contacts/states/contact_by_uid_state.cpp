/*
 * Follows one contact by uid and exposes its name, avatar letter and picture. Setting a uid drops
 * the old stream and picture, blanks the fields, then acquires the new thumbnail and listens for
 * the contact. Each contact that arrives goes through setContact(), while picture changes are
 * signalled separately by the thumbnail. Each acquired thumbnail is paired with a release through
 * `m_heldUid`.
 */
#include "app/contacts/states/contact_by_uid_state.h"

#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/contact_type.h"
#include "api/contacts/uid.h"
#include "app/core/core_service.h"
#include "app/core/thumbnail_notifier.h"

#include <QPointer>

namespace mervanta {

ContactByUidState::ContactByUidState(QObject* parent) : QObject(parent) {}

ContactByUidState::~ContactByUidState()
{
    releasePicture();
}

void ContactByUidState::setUid(const QString& uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    emit uidChanged();
    m_stream.cancel();
    releasePicture();
    // The fields are blanked before the checks below, so a missing session or an unreadable uid
    // leaves an empty row and not the previous contact.
    m_loaded = false;
    m_display.clear();
    m_isGroup = false;
    emit contactChanged();
    emit pictureChanged();
    // Without a session there is nothing to follow (nor a core to parse with).
    const MessagingSession* session = CoreService::instance().session();
    if (!session || uid.isEmpty())
        return;
    const std::optional<Uid> parsed = Uid::parse(uid);
    if (!parsed)
        return;
    // Kept apart from `m_uid`, which already names the new contact when the old reference is given
    // back. It is recorded even if no thumbnail is returned.
    m_heldUid = uid;
    m_thumbnail = CoreService::instance().acquireThumbnail(*parsed);
    if (m_thumbnail)
        m_thumbnailConnection =
            connect(m_thumbnail.get(), &ThumbnailNotifier::imageChanged, this, &ContactByUidState::pictureChanged);
    emit pictureChanged();
    QPointer<ContactByUidState> self(this);
    // No snapshot (a failing stream): the row stays blank.
    m_stream = ContactListCalls::getByUid(session->contactList(), *parsed)
                   .listen(
                       [self](Contact contact) {
                           if (self)
                               self->setContact(ContactCalls::display(contact),
                                                ContactCalls::contactType(contact) == ContactType::group);
                       },
                       [](std::exception_ptr) {});
}

void ContactByUidState::setContact(const QString& display, bool isGroup)
{
    m_display = display;
    m_isGroup = isGroup;
    m_loaded = true;
    emit contactChanged();
}

QString ContactByUidState::initial() const
{
    if (m_display.isEmpty())
        return {};
    // A character outside the basic plane takes two UTF-16 units. U+1F600 is stored as D83D DE00,
    // so the length is 2; taking 1 would leave half a character.
    const qsizetype length = m_display.at(0).isHighSurrogate() && m_display.size() > 1 ? 2 : 1;
    return m_display.left(length).toUpper();
}

QUrl ContactByUidState::picture() const
{
    if (!m_thumbnail || !m_thumbnail->image())
        return {};
    return m_thumbnail->image()->source();
}

// Can be called repeatedly: `m_heldUid` is cleared on the first call, so a second one stops early
// and the reference is not given back twice.
void ContactByUidState::releasePicture()
{
    disconnect(m_thumbnailConnection);
    m_thumbnail.reset();
    if (m_heldUid.isEmpty())
        return;
    const QString held = m_heldUid;
    m_heldUid.clear();
    if (!CoreService::instance().session())
        return;
    if (const std::optional<Uid> parsed = Uid::parse(held))
        CoreService::instance().releaseThumbnail(*parsed);
}

} // namespace mervanta

#include "moc_contact_by_uid_state.cpp"
