/*
 * Follows one contact by uid and passes its snapshots and commands on to the header and the
 * profile body. Setting the uid drops the old subscription, picks a source, parses the uid and
 * listens; each snapshot replaces m_contact, while failures go through fail() into m_error, and
 * contactChanged announces both. The actions work on the snapshot held at that moment and do
 * nothing before the first one has arrived. Commands that wait run detached, with the page reached
 * through a QPointer where it is needed afterwards.
 */
#include "app/contacts/states/profile_page_state.h"

#include "api/async/detached_task.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/contact_type.h"
#include "api/contacts/uid.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/mervanta_error.h"
#include "api/errors/state_error.h"
#include "app/calls/engine/calling_service.h"
#include "app/contacts/states/contact_profile_state.h"
#include "app/contacts/states/profile_info_state.h"
#include "app/core/core_service.h"
#include "app/core/log_service.h"
#include "app/routing/app_router.h"
#include "app/services/binding_service_core.h"
#include "app/services/contact_service.h"
#include "app/services/group_service.h"
#include "app/widgets/picker_share_view.h"

#include <QDebug>
#include <QPointer>

namespace mervanta {

namespace {

// Binds the header's commands to the contact snapshot it was made from. It owns its copy, so the
// commands do not depend on the page or on later snapshots.
class CoreHeaderCommands : public ProfileHeaderCommands {
public:
    explicit CoreHeaderCommands(Contact contact) : m_contact(std::move(contact)) {}

    QCoro::Task<void> setNickname(QString nickname) override
    {
        // The copy lives in the coroutine's frame, so the wait does not lean on this object's
        // member.
        const Contact contact = m_contact;
        co_await ContactCalls::setNickname(contact, nickname).first();
    }
    QCoro::Task<void> setFavorite(bool favorite) override
    {
        const Contact contact = m_contact;
        co_await ContactCalls::setFavorite(contact, favorite).first();
    }
    Stream<GroupResult> renameGroup(QString name) override
    {
        return GroupService(BindingServiceCore::ofCoreService()).editGroupName(ContactCalls::uid(m_contact), name);
    }

private:
    Contact m_contact;
};

} // namespace

ProfilePageState::ProfilePageState(QObject* parent) : QObject(parent) {}

ProfilePageState::~ProfilePageState() = default;

void ProfilePageState::setUid(const QString& uid)
{
    // The same uid does not start the stream again, not even after a failure.
    if (uid == m_uid)
        return;
    m_uid = uid;
    emit uidChanged();
    // The old stream is cancelled and its contact dropped before anything new is looked up, so the
    // page is unloaded in between and a failure below does not leave the former partner on show.
    m_stream.cancel();
    m_contact.reset();
    m_error.clear();
    emit contactChanged();
    ContactSource source = m_source;
    // A source that was set beforehand needs no session. Otherwise the missing session is reported
    // before the uid is even parsed.
    if (!source) {
        const MessagingSession* session = CoreService::instance().session();
        if (!session) {
            fail(QStringLiteral("No session is open"));
            return;
        }
        // The closure holds the contact list itself and not the session pointer.
        source = [list = session->contactList()](const Uid& parsed) {
            return ContactListCalls::getByUid(list, parsed);
        };
    }
    const std::optional<Uid> parsed = Uid::parse(uid);
    if (!parsed) {
        fail(QStringLiteral("\"%1\" is no identifier").arg(uid));
        return;
    }
    QPointer<ProfilePageState> self(this);
    m_stream = source(*parsed).listen(
        [self](Contact contact) {
            if (!self)
                return;
            // A snapshot also clears an earlier stream error, so the page recovers when the stream
            // delivers again.
            self->m_contact = std::move(contact);
            self->m_error.clear();
            emit self->contactChanged();
        },
        [self](std::exception_ptr failure) {
            // The last snapshot is kept here, so after a stream failure loaded and a non-empty
            // error can both hold.
            if (self)
                self->fail(failureText(failure));
        });
}

// Logs the failure, then stores and announces it. A std::exception from the logging is swallowed,
// because the page must get its error text even when there is no log to write to.
void ProfilePageState::fail(const QString& error)
{
    try {
        LogService::instance().logEvent(QStringLiteral("profile_contact_failed"), LogCategory::error,
                                        QStringLiteral("profile"),
                                        {{QStringLiteral("uid"), m_uid}, {QStringLiteral("error"), error}});
    } catch (const std::exception& failure) {
        // Without the core library (no session at all) there is no log.
        qDebug().noquote() << "profile: logging unavailable:" << QString::fromUtf8(failure.what());
    }
    m_error = error;
    emit contactChanged();
}

bool ProfilePageState::isGroup() const
{
    // Without a snapshot the answer is false, the same as for a person.
    return m_contact && ContactCalls::contactType(*m_contact) == ContactType::group;
}

void ProfilePageState::setUpHeader(ProfileInfoState* header) const
{
    if (!header || !m_contact)
        return;
    const Contact& contact = *m_contact;
    header->setContact(isGroup(), ContactCalls::display(contact), ContactCalls::nickname(contact),
                       ContactCalls::mainAlias(contact), ContactCalls::favorite(contact),
                       std::make_shared<CoreHeaderCommands>(contact));
}

void ProfilePageState::showIn(ContactProfileState* profile) const
{
    if (!profile || !m_contact)
        return;
    const Contact& contact = *m_contact;
    profile->setContact(ContactCalls::display(contact), ContactCalls::aliases(contact),
                        ContactCalls::fingerprint(contact), ContactCalls::muted(contact));
    const Uid uid = ContactCalls::uid(contact);
    // The closure captures the uid and not this page, so it can run after the page is gone. It
    // asks for the session only when it runs, and a missing one is thrown to whoever awaits the
    // task.
    profile->setClearConversation([uid]() -> QCoro::Task<void> {
        const MessagingSession* session = CoreService::instance().session();
        if (!session)
            throw StateError(QStringLiteral("No session is open"));
        const ConversationList list = session->conversationList();
        // The conversation must be found first, as the clear command needs it; each step takes the
        // first item of its stream.
        const Conversation conversation = co_await ConversationListCalls::writeOnlyByUid(list, uid).first();
        co_await ConversationCalls::clear(conversation).first();
    });
}

void ProfilePageState::setMuted(bool muted, const QString& screen)
{
    if (!m_contact)
        return;
    // Logged before the command is sent, so the entry records the request and not its success.
    LogService::instance().logEvent(QStringLiteral("mute_notifications_toggled"), LogCategory::settings, screen,
                                    {{QStringLiteral("muted"), muted}});
    const Contact contact = *m_contact;
    QPointer<ProfilePageState> self(this);
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine's frame. Captures would live in the temporary closure, which is destroyed at the
    // end of this statement while the coroutine may still be waiting.
    DetachedTask::start([](Contact contact, bool muted, QPointer<ProfilePageState> self) -> QCoro::Task<void> {
        co_await ContactCalls::setMuted(contact, muted).first();
        // Reached only when the command has delivered its first item; one that throws sends no
        // mutedSet.
        if (self)
            emit self->mutedSet(muted);
    }(contact, muted, self));
}

} // namespace mervanta

namespace mervanta {

void ProfilePageState::call() const
{
    if (m_contact)
        DetachedTask::start(CallingService::instance().callPeer(*m_contact));
}

void ProfilePageState::share(AppRouter* router)
{
    if (!m_contact)
        return;
    // The view gets guarded pointers, which turn null if the page or the router is destroyed while
    // the picker is still in use.
    auto view = std::make_shared<PickerShareView>(QPointer<QObject>(this), QPointer<AppRouter>(router));
    DetachedTask::start(ContactService(BindingServiceCore::ofCoreService()).shareContact(std::move(view), *m_contact));
}

} // namespace mervanta

#include "moc_profile_page_state.cpp"
