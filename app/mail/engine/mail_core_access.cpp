/*
 * Carries the mail store's requests to the core library and reshapes the answers into the app's
 * own types. Contacts, groups and the folder list are asked of the session directly, and each
 * snapshot that arrives is mapped on its way through. Mail lists and mail commands go through one
 * write-only folders handle, taken at the first such call and reused from then on. The session is
 * either the one given at construction or whichever is signed in when a call needs it.
 */
#include "app/mail/engine/mail_core_access.h"

#include "api/app/app.h"
#include "api/async/stream_mapped.h"
#include "api/async/stream_state.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/members_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/errors/mervanta_error.h"
#include "api/mail/email_file_calls.h"
#include "api/mail/email_folders_calls.h"
#include "api/messaging/messaging_calls.h"

namespace mervanta {

namespace {

// Turns an exception into no session, so that signedIn() can answer false instead of throwing.
std::optional<Messaging> currentMessaging()
{
    try {
        return App::messaging();
    } catch (...) {
        // The bindings are not started (views made in tests).
        return std::nullopt;
    }
}

// Throws instead of returning a failed stream, so a call made while nobody is signed in ends
// before it has a stream to return.
Messaging requireMessaging()
{
    std::optional<Messaging> messaging = currentMessaging();
    if (!messaging)
        throw MervantaError(QStringLiteral("Null check operator used on a null value"));
    return *std::move(messaging);
}

// Holds one mail's contents file by value and hands it to each call. Part indexes go through as
// given, with no shift between the caller's numbering and the core's.
class SessionMailFile final : public MailCoreFile {
public:
    explicit SessionMailFile(EmailFile file) : m_file(std::move(file)) {}

    Stream<QList<EmailPart>> parts() override { return EmailFileCalls::parts(m_file); }
    Stream<ReadAll> readPart(uint64_t index) override { return EmailFileCalls::readPart(m_file, index); }
    Stream<PartResult> replacePart0Bytes(const QByteArray& bytes) override
    {
        return EmailFileCalls::replacePart0Bytes(m_file, bytes);
    }
    Stream<PartResult> appendPart(const QString& path) override { return EmailFileCalls::appendPart(m_file, path); }
    Stream<PartResult> appendPartBytes(const QString& name, const QString& mimeType, const QByteArray& bytes) override
    {
        return EmailFileCalls::appendPartBytes(m_file, name, mimeType, bytes);
    }
    Stream<PartResult> removePart(uint64_t index) override { return EmailFileCalls::removePart(m_file, index); }
    Stream<PartResult> exportPart(uint64_t index, const QString& path) override
    {
        return EmailFileCalls::exportPart(m_file, index, path);
    }

private:
    EmailFile m_file;
};

// Without a session of its own it follows whoever is signed in at each call, except that the
// folders handle stays with the session it was taken from. The object must therefore be replaced
// when that session ends.
class SessionMailAccess final : public MailCoreAccess {
public:
    SessionMailAccess() = default;
    explicit SessionMailAccess(Messaging session) : m_session(std::move(session)) {}

    // A given session counts as signed in for the object's whole life; the app is asked only when
    // there is none.
    bool signedIn() const override { return m_session || currentMessaging().has_value(); }

    Stream<MailDirectoryMe> ownContact() override
    {
        return mapped(MessagingCalls::userContact(session()), [](UserContact contact) {
            // Read once, so the display name and the picture come from the same profile.
            const Profile profile = UserContactCalls::profile(contact);
            return MailDirectoryMe{UserContactCalls::uid(contact), UserContactCalls::mainAlias(contact),
                                   profile.display, profile.picture};
        });
    }

    Stream<MailContactSnapshot> contactList(ContactFilter filter) override
    {
        // Each list that arrives becomes one snapshot: the length is read at once, the contacts
        // only when `get` is called.
        return mapped(MessagingCalls::contactList(session(), filter), [](ContactList list) {
            MailContactSnapshot snapshot;
            snapshot.length = ContactListCalls::length(list);
            // The list is captured by value, so `get` still works after this mapper has returned,
            // and its indexes belong to the same list as the length.
            snapshot.get = [list](int64_t index) {
                return mapped(ContactListCalls::get(list, index),
                              [](Contact contact) { return MailDirectoryContact::of(contact); });
            };
            return snapshot;
        });
    }

    Stream<MailDirectoryContact> contactByUid(const Uid& uid) override
    {
        // The session's contact list answers for any user, contact or not.
        const ContactList list = MessagingCalls::writeOnlyContactList(session());
        // The lookup goes by uid, so it needs no snapshot and no index.
        return mapped(ContactListCalls::getByUid(list, uid),
                      [](Contact contact) { return MailDirectoryContact::of(contact); });
    }

    Stream<QList<Uid>> groupMembers(const MailDirectoryContact& group) override
    {
        // The failure travels in a stream of its own, so the caller meets it where it handles
        // other stream errors and not as an exception from the call.
        if (!group.handle) {
            auto state = StreamState<QList<Uid>>::create();
            state->addError(std::make_exception_ptr(MervantaError(QStringLiteral("No group snapshot"))));
            return Stream<QList<Uid>>(state);
        }
        return mapped(ContactCalls::members(*group.handle), [](Members members) {
            QList<Uid> uids;
            const int64_t length = MembersCalls::length(members);
            for (int64_t index = 0; index < length; ++index) {
                // A position that yields no member is skipped. If the second of 3 yields none, the
                // result holds 2 uids, so a place in the result is not a member index.
                if (const std::optional<std::pair<Uid, GroupPermission>> member = MembersCalls::get(members, index))
                    uids.append(member->first);
            }
            return uids;
        });
    }

    Stream<QList<EmailFolderEntry>> folders() override
    {
        return mapped(MessagingCalls::emailFolders(session()), [](EmailFolders snapshot) {
            QList<EmailFolderEntry> entries;
            const int64_t length = EmailFoldersCalls::length(snapshot);
            for (int64_t index = 0; index < length; ++index) {
                // An index without an entry is skipped; the others keep the snapshot's order.
                if (std::optional<EmailFolderEntry> entry = EmailFoldersCalls::getByIndex(snapshot, index))
                    entries.append(*std::move(entry));
            }
            return entries;
        });
    }

    Stream<EmailRecords> emailList(const EmailFolder& folder) override
    {
        // From here on the calls use the kept handle instead of asking for the session each time,
        // and all but accessContents return the core's stream unmapped.
        return EmailFoldersCalls::getEmailRecords(handle(), folder);
    }
    Stream<EmailThreadRecords> threadList(const EmailFolder& folder) override
    {
        return EmailFoldersCalls::getThreadRecords(handle(), folder);
    }
    Stream<std::optional<Email>> emailById(const QUuid& id) override
    {
        return EmailFoldersCalls::getEmailById(handle(), id);
    }
    Stream<EmailThread> threadById(const QUuid& thread) override
    {
        return EmailFoldersCalls::getThreadById(handle(), thread);
    }
    Stream<Done> addFolder(const QString& name) override { return EmailFoldersCalls::addFolder(handle(), name); }
    Stream<Done> removeFolder(const QString& name) override
    {
        return EmailFoldersCalls::removeFolder(handle(), name);
    }
    Stream<bool> renameFolder(const QString& oldName, const QString& newName) override
    {
        return EmailFoldersCalls::renameFolder(handle(), oldName, newName);
    }
    Stream<QUuid> create(const std::optional<QUuid>& thread, const QString& subject) override
    {
        return EmailFoldersCalls::create(handle(), thread, subject);
    }
    Stream<Done> editFields(const QUuid& id, const EmailFields& fields) override
    {
        return EmailFoldersCalls::editFields(handle(), id, fields);
    }
    Stream<Done> remove(const QUuid& id) override { return EmailFoldersCalls::remove(handle(), id); }
    Stream<Done> sendDraft(const QUuid& id) override { return EmailFoldersCalls::sendDraft(handle(), id); }
    Stream<Done> setFolder(const QUuid& id, const std::optional<EmailFolderTag>& tag) override
    {
        return EmailFoldersCalls::setFolder(handle(), id, tag);
    }
    Stream<Done> setRead(const QUuid& id, bool read) override
    {
        return EmailFoldersCalls::setRead(handle(), id, read);
    }
    Stream<std::shared_ptr<MailCoreFile>> accessContents(const QUuid& id) override
    {
        // An absent file arrives as a null pointer and not as an error, so the receiver must test
        // the item before using it.
        return mapped(EmailFoldersCalls::accessContents(handle(), id), [](std::optional<EmailFile> file) {
            return file ? std::shared_ptr<MailCoreFile>(std::make_shared<SessionMailFile>(*std::move(file)))
                        : std::shared_ptr<MailCoreFile>();
        });
    }

private:
    // The write-only handle, taken at the first use and kept while this
    // object lives.
    const EmailFolders& handle()
    {
        // When nobody is signed in, session() throws before the assignment, so the handle stays
        // empty and a later call tries again.
        if (!m_handle)
            m_handle = MessagingCalls::writeOnlyEmailFolders(session());
        return *m_handle;
    }

    // The given session, else the signed-in one.
    Messaging session() const { return m_session ? *m_session : requireMessaging(); }

    // None means that the signed-in session is looked up at each call of session().
    std::optional<Messaging> m_session;
    std::optional<EmailFolders> m_handle;
};

} // namespace

// Takes no session yet, so the object can be made before anyone signs in; only its calls need one.
std::unique_ptr<MailCoreAccess> MailCoreAccess::signedInSession()
{
    return std::make_unique<SessionMailAccess>();
}

// This object never asks the app for a session, so objects for different users can work side by
// side.
std::unique_ptr<MailCoreAccess> MailCoreAccess::forSession(Messaging session)
{
    return std::make_unique<SessionMailAccess>(std::move(session));
}

} // namespace mervanta
