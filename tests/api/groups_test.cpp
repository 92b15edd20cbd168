// Groups between profiles of one service against the local core library:
// the creator is admin, only admins change members, the name and the
// picture (anyone else's command ends with the core's error and changes
// nothing), a picture must have been transferred whole, anyone may leave,
// and the members' group conversations show the events.

#include "api/app/app.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/members_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/core_error.h"
#include "api/groups/change_name_calls.h"
#include "api/groups/change_profile_picture_calls.h"
#include "api/groups/create_group_calls.h"
#include "api/groups/edit_members_calls.h"
#include "api/groups/group_command_error.h"
#include "api/groups/leave_group_calls.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/local_core.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::StreamProbe;
using mervanta::test::firstOf;
using mervanta::test::itemsOf;

namespace {

// One account with its session and group manager.
struct Member {
    Messaging session;
    Uid uid;
    GroupManager manager;

    // The lookup goes through this member's own session, so the result is the contact as this
    // account sees it. Ben's edit commands, for example, are built from m_ben->contactOf(...),
    // even when the contact is Ann.
    Contact contactOf(const Uid& other) const
    {
        return firstOf(ContactListCalls::getByUid(MessagingCalls::writeOnlyContactList(session), other));
    }
    // Reads the group contacts anew on each call, so a result is a snapshot and must be fetched
    // again after a command. The tests compare the whole list, which means one extra group on the
    // account would fail them.
    QStringList groupNames() const
    {
        const ContactList groups = firstOf(MessagingCalls::contactList(session, ContactFilter::group));
        QStringList names;
        for (int64_t row = 0; row < ContactListCalls::length(groups); ++row) {
            names << ContactCalls::display(firstOf(ContactListCalls::get(groups, row)));
        }
        return names;
    }
    // Goes from the group's contact to its member list and keeps the order the core delivers.
    // Callers compare the result as a QList, so order counts as well as content: the first test
    // expects Ann before Ben.
    QList<std::pair<Uid, GroupPermission>> membersOf(const Uid& group) const
    {
        const Members members = firstOf(ContactCalls::members(contactOf(group)));
        QList<std::pair<Uid, GroupPermission>> all;
        for (int64_t i = 0; i < MembersCalls::length(members); ++i) {
            all << *MembersCalls::get(members, i);
        }
        return all;
    }
    // The group events of the group's conversation, as "<event> <member>".
    QStringList eventsOf(const Uid& group) const
    {
        const Conversation conversation = firstOf(
            ConversationListCalls::getByUid(MessagingCalls::writeOnlyConversationList(session), group, 100));
        QStringList events;
        for (int64_t i = 0; i < ConversationCalls::length(conversation); ++i) {
            const std::optional<ConversationItem> item = ConversationCalls::get(conversation, i);
            // The pointer is null both for a row without an item and for an item with another
            // payload, such as a text. Both are skipped, so positions in the result are not rows
            // of the conversation.
            const auto* event = item ? std::get_if<ConversationPayload::GroupEvent>(&item->payload.value) : nullptr;
            if (!event) {
                continue;
            }
            const auto& notification = event->notification.value;
            // The variant's index picks the name, so variantNames must list its entries in the
            // same order as the alternatives of the variant.
            QString text = QString::fromLatin1(GroupNotification::variantNames[notification.index()]);
            // Only these two events get a member's uid appended, giving for instance "memberLeft"
            // followed by a space and the uid. Every other event stays a bare name such as
            // "groupCreated".
            if (const auto* left = std::get_if<GroupNotification::MemberLeft>(&notification)) {
                text += " " + left->member.toString();
            } else if (const auto* joined = std::get_if<GroupNotification::MemberJoined>(&notification)) {
                text += " " + joined->member.toString();
            }
            events << text;
        }
        return events;
    }
};

// Turns results into text so that a whole run can be compared at once, for example {"pending",
// "success"}. The enum value is the index into the names table, so the table must follow the
// enumerators' values from zero.
QStringList resultNames(const QList<GroupResult>& results)
{
    QStringList names;
    for (const GroupResult result : results) {
        names << QString::fromLatin1(EnumTraits<GroupResult>::names[std::size_t(result)]);
    }
    return names;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and these depend on it. The first
// creates the group and renames it from "Team" to "Crew", the second leaves that name in place,
// the third expects it and ends with Ann alone in the group, and the last sets a picture on what
// remains. Moving a slot or running one alone changes what it finds.
class GroupsTest : public QObject {
    Q_OBJECT

private:
    // Declared before the members below, so it is destroyed after them and their sessions are
    // released first.
    test::OpenAccounts m_people;
    // Empty until initTestCase has opened the accounts, as they cannot be opened before m_people
    // is known to be valid. The test slots dereference these three without a check.
    std::optional<Member> m_ann;
    std::optional<Member> m_ben;
    std::optional<Member> m_cleo;
    // Set by the first test and read by all later ones. Those check it first, so a failed creation
    // shows up as a failed check instead of a read of an empty optional.
    std::optional<Uid> m_group;

    // The group manager is taken from the same session that is stored beside it, so a command sent
    // through a member's manager acts as that account.
    Member open(const QString& name)
    {
        const test::OpenAccount& account = m_people.open(name);
        return Member{account.session, account.uid, firstOf(MessagingCalls::groupManager(account.session))};
    }

    // Runs the stream to its end and returns the message of the CoreError that ended it, or an
    // empty string if it completed. A command that was wrongly accepted therefore fails the
    // callers' contains("lacks the right"). Exceptions of other types pass through.
    QString refusalOf(Stream<GroupResult> stream)
    {
        try {
            itemsOf(std::move(stream));
        } catch (const CoreError& error) {
            return error.message();
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip all test slots, so none of them meets an unopened
        // account.
        QVERIFY(m_people.isValid());
        m_ann = open("ann");
        m_ben = open("ben");
        m_cleo = open("cleo");
    }

    void creatorIsAdminAndOnlyAdminsChange()
    {
        const CreateGroup create = CreateGroupCalls::create(QStringLiteral("Team"));
        CreateGroupCalls::addMember(create, m_ann->contactOf(m_ben->uid), GroupPermission::user);
        const QList<CreateGroupResult> created = itemsOf(CreateGroupCalls::send(create, m_ann->manager));
        QCOMPARE(created.size(), 2);
        // The pending item has no uid yet; only the final success item carries one.
        QCOMPARE(created.first(), CreateGroupResult({std::nullopt, GroupResult::pending}));
        QCOMPARE(created.last().result, GroupResult::success);
        QVERIFY(created.last().uid.has_value());
        // Stored before the remaining checks, so a failure further down in this slot still leaves
        // later tests a group to work with.
        m_group = created.last().uid;
        // Sent once only.
        QVERIFY_THROWS_EXCEPTION(CoreError, itemsOf(CreateGroupCalls::send(create, m_ann->manager)));

        // The group is a contact of both, with Ann as admin.
        QCOMPARE(m_ann->groupNames(), QStringList({"Team"}));
        QCOMPARE(m_ben->groupNames(), QStringList({"Team"}));
        QCOMPARE(ContactCalls::contactType(m_ben->contactOf(*m_group)), ContactType::group);
        // Used twice: for Ben's view right after creation, and for Ann's view after Ben's refused
        // commands, where equality shows that neither the removal nor the addition took effect.
        const QList<std::pair<Uid, GroupPermission>> members = {{m_ann->uid, GroupPermission::admin},
                                                                 {m_ben->uid, GroupPermission::user}};
        QCOMPARE(m_ben->membersOf(*m_group), members);
        QVERIFY(m_cleo->groupNames().isEmpty());

        // Ben is no admin: removing Ann, renaming and adding Cleo end with the
        // core's error, whatever a screen offered, and nothing changes.
        const EditMembers removeAnn = EditMembersCalls::create(*m_group);
        EditMembersCalls::remove(removeAnn, m_ben->contactOf(m_ann->uid));
        QVERIFY(refusalOf(EditMembersCalls::send(removeAnn, m_ben->manager)).contains("lacks the right"));
        const EditMembers addCleo = EditMembersCalls::create(*m_group);
        EditMembersCalls::addOrChange(addCleo, m_ben->contactOf(m_cleo->uid), GroupPermission::user);
        QVERIFY(refusalOf(EditMembersCalls::send(addCleo, m_ben->manager)).contains("lacks the right"));
        QVERIFY(refusalOf(ChangeNameCalls::send(ChangeNameCalls::create(*m_group, "Mine"), m_ben->manager))
                    .contains("lacks the right"));
        QCOMPARE(m_ann->membersOf(*m_group), members);
        QCOMPARE(m_ann->groupNames(), QStringList({"Team"}));

        // Ann may.
        QCOMPARE(resultNames(itemsOf(ChangeNameCalls::send(ChangeNameCalls::create(*m_group, "Crew"), m_ann->manager))),
                 QStringList({"pending", "success"}));
        QCOMPARE(m_ben->groupNames(), QStringList({"Crew"}));

        // Commands on a group that does not exist, or by someone who is no
        // member, answer with their outcome.
        const Uid nowhere(QUuid::createUuid());
        QCOMPARE(resultNames(itemsOf(LeaveGroupCalls::send(LeaveGroupCalls::create(nowhere), m_ann->manager))),
                 QStringList({"pending", "invalidGroup"}));
        // Cleo is outside the group, so she gets an ordinary result item. Ben, a member without
        // the admin right, got an exception for the same kind of command above; callers must
        // handle both forms.
        QCOMPARE(resultNames(itemsOf(ChangeNameCalls::send(ChangeNameCalls::create(*m_group, "X"), m_cleo->manager))),
                 QStringList({"pending", "notAMember"}));
    }

    // A test switch forces the next group command's outcome (each kind of
    // outcome, for creating and for changing), and nothing changes; the
    // command after it is answered by the groups again.
    void forcedOutcomeAnswersTheNextCommandOnly()
    {
        QVERIFY(m_group.has_value());
        // Returns the local core's reply. Only the first use checks its "ok"; in the loop below, a
        // switch that did not take would show as a wrong command result.
        const auto force = [](const char* outcome) {
            return LocalCore::control({{"cmd", "service_outcome"}, {"operation", "group"}, {"outcome", outcome}});
        };
        QCOMPARE(force("groupSupportDisabled").value("ok").toBool(), true);
        const CreateGroup create = CreateGroupCalls::create(QStringLiteral("Refused"));
        const QList<CreateGroupResult> created = itemsOf(CreateGroupCalls::send(create, m_ann->manager));
        QCOMPARE(created.last(), CreateGroupResult({std::nullopt, GroupResult::groupSupportDisabled}));
        QVERIFY(!m_ann->groupNames().contains("Refused"));

        // The switch is set again in every round because one command uses it up. Each string
        // serves both as the outcome requested and as the expected result name, so the local
        // core's spelling must match the enum's names.
        for (const char* outcome : {"invalidGroup", "notAMember"}) {
            force(outcome);
            QCOMPARE(resultNames(itemsOf(ChangeNameCalls::send(ChangeNameCalls::create(*m_group, "Forced"), m_ann->manager))),
                     QStringList({"pending", outcome}));
        }
        QVERIFY(!m_ann->groupNames().contains("Forced"));
        // "success" cannot be forced: the reply holds an error, so the rename that follows has to
        // succeed on its own. It sets "Crew" again, the name the group already has, which the next
        // test relies on.
        QVERIFY(LocalCore::control({{"cmd", "service_outcome"}, {"operation", "group"}, {"outcome", "success"}})
                    .contains("error"));
        QCOMPARE(resultNames(itemsOf(ChangeNameCalls::send(ChangeNameCalls::create(*m_group, "Crew"), m_ann->manager))),
                 QStringList({"pending", "success"}));
    }

    // The group grows from Ann and Ben to three with Cleo, drops to two when she leaves, and ends
    // with Ann alone after Ben goes.
    void membersJoinAndLeaveWithEvents()
    {
        QVERIFY(m_group.has_value());
        const Uid group = *m_group;
        const EditMembers addCleo = EditMembersCalls::create(group);
        EditMembersCalls::addOrChange(addCleo, m_ann->contactOf(m_cleo->uid), GroupPermission::user);
        QCOMPARE(resultNames(itemsOf(EditMembersCalls::send(addCleo, m_ann->manager))),
                 QStringList({"pending", "success"}));
        QCOMPARE(m_cleo->groupNames(), QStringList({"Crew"}));

        // Leaving works for everyone; the others see the event.
        QCOMPARE(resultNames(itemsOf(LeaveGroupCalls::send(LeaveGroupCalls::create(group), m_cleo->manager))),
                 QStringList({"pending", "success"}));
        QVERIFY(m_cleo->groupNames().isEmpty());
        QCOMPARE(m_ann->membersOf(group).size(), 2);
        const QString cleoLeft = "memberLeft " + m_cleo->uid.toString();
        // Polled, because the event may reach a conversation later than the leaving member's own
        // command reports success.
        QVERIFY(test::spinUntil([&] { return m_ben->eventsOf(group).contains(cleoLeft); }));
        QVERIFY(test::spinUntil([&] { return m_ann->eventsOf(group).contains(cleoLeft); }));
        // No waiting here: Cleo joined before she left, and her leaving has already been seen in
        // this same conversation.
        QVERIFY(m_ann->eventsOf(group).contains("memberJoined " + m_cleo->uid.toString()));
        QCOMPARE(m_ann->eventsOf(group).first(), QStringLiteral("groupCreated"));
        // Once gone, not a member any more.
        QCOMPARE(resultNames(itemsOf(LeaveGroupCalls::send(LeaveGroupCalls::create(group), m_cleo->manager))),
                 QStringList({"pending", "notAMember"}));
        // The group she left takes no messages from her: texts and
        // attachments are refused, and nothing reaches the others.
        QVERIFY(!ContactCalls::sendMessageAllowed(m_cleo->contactOf(group)));
        const Conversation leftGroup = firstOf(
            ConversationListCalls::writeOnlyByUid(MessagingCalls::writeOnlyConversationList(m_cleo->session), group));
        const int annEvents = m_ann->eventsOf(group).size();
        QVERIFY_THROWS_EXCEPTION(CoreError, itemsOf(ConversationCalls::sendText(leftGroup, "still here?", std::nullopt)));
        const Attachment stored = itemsOf(AttachmentListCalls::saveBytes(
                                              MessagingCalls::writeOnlyAttachmentList(m_cleo->session), "note.txt",
                                              "left", EncryptionVersion::scoreV3File))
                                      .last();
        // Storing in her own attachment list still works for Cleo. The check also keeps the next
        // step meaningful, since the error expected there has to come from sending, not from a
        // failed save.
        QVERIFY(stored.stored());
        QVERIFY_THROWS_EXCEPTION(CoreError, itemsOf(ConversationCalls::sendAttachment(
                                                leftGroup, stored.stored()->attachment, std::nullopt)));
        QTest::qWait(200);
        QCOMPARE(m_ann->eventsOf(group).size(), annEvents);

        QCOMPARE(resultNames(itemsOf(LeaveGroupCalls::send(LeaveGroupCalls::create(group), m_ben->manager))),
                 QStringList({"pending", "success"}));
        QVERIFY(test::spinUntil([&] { return m_ann->eventsOf(group).contains("memberLeft " + m_ben->uid.toString()); }));
    }

    void pictureMustBeTransferredWhole()
    {
        QVERIFY(m_group.has_value());
        const AttachmentList attachments = MessagingCalls::writeOnlyAttachmentList(m_ann->session);
        // A large picture still uploading: refused before anything is sent.
        StreamProbe<Attachment> uploading(AttachmentListCalls::saveBytes(
            attachments, QStringLiteral("big.bin"), QByteArray(2 * 1024 * 1024, 'x'), EncryptionVersion::scoreV3File));
        QVERIFY(test::spinUntil([&] { return !uploading.items().isEmpty() && uploading.items().last().stored(); }));
        const Attachment::Stored partial = *uploading.items().last().stored();
        // Confirms the timing: had the upload finished before the poll noticed it, the refusal
        // below would prove nothing, so the test stops here.
        QVERIFY(!partial.completion.isCompleted());
        const ChangeProfilePicture change = ChangeProfilePictureCalls::create(*m_group);
        // Written as try and catch because the error's variant is examined too. The exception
        // comes from setPicture itself, not from a stream.
        try {
            ChangeProfilePictureCalls::setPicture(change, partial.attachment);
            QFAIL("an incomplete picture was taken");
        } catch (const GroupCommandError& error) {
            QCOMPARE(error.variant(), GroupCommandError::Variant::attachmentNotReady);
            QVERIFY(!error.message().isEmpty());
        }

        // A small one that is stored whole is taken.
        const QList<Attachment> small = itemsOf(AttachmentListCalls::saveBytes(
            attachments, QStringLiteral("small.bin"), QByteArray(100, 'y'), EncryptionVersion::scoreV3File));
        QVERIFY(small.last().stored() && small.last().stored()->completion.isCompleted());
        // The same change object is used again, which shows that a refused picture does not spoil
        // it for a later one.
        ChangeProfilePictureCalls::setPicture(change, small.last().stored()->attachment);
        QCOMPARE(resultNames(itemsOf(ChangeProfilePictureCalls::send(change, m_ann->manager))),
                 QStringList({"pending", "success"}));
    }
};

MERVANTA_TEST_GUILESS_MAIN(GroupsTest)
#include "groups_test.moc"
