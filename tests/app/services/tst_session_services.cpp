// The contact, group and conversation services over a core in memory:
// adding contacts, sharing them, group commands and their runs, marking
// conversations read, and their events.

#include "api/async/stream_state.h"
#include "api/errors/state_error.h"
#include "app/services/contact_service.h"
#include "app/services/conversation_service.h"
#include "app/services/group_service.h"
#include "app_localizations_en.h"
#include "tests/support/await_task.h"
#include "tests/support/core_event_log.h"
#include "tests/support/fake_service_core.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <stdexcept>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::CoreEventLog;
using mervanta::test::FakeServiceCore;
using mervanta::test::spinUntil;

namespace {

const AppLocalizationsEn english;

ResolveResult pending()
{
    return {ResolveResult::Pending{}};
}
ResolveResult found(int n)
{
    return {ResolveResult::Found{FakeServiceCore::uidOf(n)}};
}
ResolveResult notFound()
{
    return {ResolveResult::NotFound{}};
}
ResolveResult authError()
{
    return {ResolveResult::AuthError{}};
}

// A success gives an empty text, so comparing with an expected message also fails if the contact
// was added after all.
QString failureText(const AddContactResult& result)
{
    return result.failure() ? result.failure()->message : QString();
}

// A screen that shares contacts: its picker answers with the selection the
// test sets.
class ShareScreen : public ContactShareView {
public:
    bool isShown() const override { return shown; }
    QCoro::Task<std::optional<Selection>> selectParticipants() override
    {
        // Counted before the answer is given, so a test can tell a picker that was closed from one
        // that never opened.
        ++pickerOpened;
        co_return selection;
    }
    void go(const QString& location) override { locations << location; }

    bool shown = true;
    std::optional<Selection> selection;
    int pickerOpened = 0;
    QStringList locations;
};

// Every item of a stream and how it ended ("error: <text>" or "done").
template <typename T>
QStringList readAll(Stream<T> stream, std::function<QString(const T&)> text)
{
    QStringList seen;
    bool ended = false;
    // The callbacks hold locals by reference, so the subscription must not outlast this function.
    // That is why the wait below happens here and not in the caller.
    StreamSubscription subscription = stream.listen([&](T item) { seen << text(item); },
                                                    [&](std::exception_ptr failure) {
                                                        // The qualified name is needed because this file's
                                                        // own failureText takes an AddContactResult and not
                                                        // an exception.
                                                        seen << "error: " + mervanta::failureText(failure);
                                                        ended = true;
                                                    },
                                                    [&] {
                                                        // After an error the end of the stream adds nothing,
                                                        // so the list closes with either the error or
                                                        // "done", not both.
                                                        if (!ended)
                                                            seen << "done";
                                                        ended = true;
                                                    });
    // A stream that has not ended after two seconds adds "open", so a run that hangs fails the
    // comparison with a readable text.
    if (!spinUntil([&] { return ended; }, 2000))
        seen << "open";
    return seen;
}

QStringList results(Stream<GroupResult> stream)
{
    return readAll<GroupResult>(std::move(stream), [](const GroupResult& r) {
        // The enum value serves as the index into the table of names, which lets the tests compare
        // plain words.
        return QString::fromLatin1(EnumTraits<GroupResult>::names[size_t(r)]);
    });
}

// A step whose stream the test fills; records that it ran.
struct ScriptedStep {
    // The state is shared with the stream handed out, so the test can add items after the step has
    // started and can see whether the reader cancelled it.
    std::shared_ptr<StreamState<GroupResult>> state = StreamState<GroupResult>::create();
    int runs = 0;

    GroupService::GroupStep step()
    {
        // The step holds a pointer to this object, so the object must outlive the run. The count
        // rises when the step runs, not when it is created.
        return [this]() -> QCoro::Task<Stream<GroupResult>> {
            ++runs;
            co_return Stream<GroupResult>(state);
        };
    }
};

// A conversation counts as unread through either number, so tests set them separately. The id of
// the last item is how far marking as read goes.
ConversationListEntry row(int n, int64_t unread, int64_t missed, const QString& lastItemId)
{
    ConversationListEntry entry;
    entry.uid = FakeServiceCore::uidOf(n);
    entry.lastItem.id = QUuid(lastItemId);
    entry.unreadCount = unread;
    entry.missedCallCount = missed;
    return entry;
}

} // namespace

class SessionServicesTest : public QObject {
    Q_OBJECT

private:
    // Made anew for each test, so the log of calls starts empty.
    std::shared_ptr<FakeServiceCore> m_core;

private slots:
    void initTestCase() { CoreEventLog::start(); }

    void init()
    {
        m_core = std::make_shared<FakeServiceCore>();
        m_core->contactNumbers = {1, 2};
        // Each alias has a fixed series of answers, and pending ones must be passed over. The user
        // behind "me" is number 0, the session's own; "known" leads to 2, who is already a
        // contact.
        m_core->resolutions.insert("me", {pending(), found(0)});
        m_core->resolutions.insert("known", {pending(), found(2)});
        // A further answer follows the found user here, so the first answer that is not pending
        // has to settle the matter.
        m_core->resolutions.insert("new", {pending(), pending(), found(5), notFound()});
        m_core->resolutions.insert("denied", {authError()});
        // This series stops without a final answer, unlike the others.
        m_core->resolutions.insert("waiting", {pending(), pending()});
        // Events are compared from this point on, so those of earlier tests do not count.
        CoreEventLog::mark();
    }

    void addingYourselfIsRefused()
    {
        const AddContactResult result =
            awaitTask(ContactService(m_core).resolveAndAddContact(QStringLiteral(" me "), english, QStringLiteral("add")));
        QCOMPARE(failureText(result), english.youCannotAddYourself());
        // The refusal comes straight after resolving: the contact list is not even read.
        QCOMPARE(m_core->log, QStringList{"resolve me"});
        QCOMPARE(CoreEventLog::events(), QStringList());
    }

    void existingContactAddsNothing()
    {
        const AddContactResult result =
            awaitTask(ContactService(m_core).resolveAndAddContact(QStringLiteral("known"), english, QStringLiteral("add")));
        QCOMPARE(result.success()->uid, FakeServiceCore::uidOf(2));
        // The contact list is read to find out that user 2 is already there, and nothing is sent.
        // The result is a success all the same.
        QCOMPARE(m_core->log, (QStringList{"resolve known", "contacts"}));
        QCOMPARE(CoreEventLog::events(), QStringList());
    }

    void newContactIsAddedUnderItsAlias()
    {
        const AddContactResult result =
            awaitTask(ContactService(m_core).resolveAndAddContact(QStringLiteral("  new\t"), english, QStringLiteral("add_contact")));
        QCOMPARE(result.success()->uid, FakeServiceCore::uidOf(5));
        // The alias reaches the core without the spaces and the tab. The log also fixes the order:
        // resolve, look for an existing contact, then add.
        QCOMPARE(m_core->log, (QStringList{"resolve new", "contacts", "addContact u5 new"}));
        QCOMPARE(CoreEventLog::events(),
                 QStringList{"DEBUG UI.contact: contact_added|add_contact|{\"alias\":\"new\"}"});
    }

    // A scanned card's alias must name the card's own uid: a card that
    // carries someone else's alias adds nobody.
    void cardAliasMustNameTheCardsUid()
    {
        // The alias "new" leads to user 5 but the card says 7, so the attempt ends as not found,
        // before the contact list is read.
        const AddContactResult foreign = awaitTask(ContactService(m_core).resolveAndAddContact(
            QStringLiteral("new"), english, QStringLiteral("add_contact"), FakeServiceCore::uidOf(7)));
        QCOMPARE(failureText(foreign), english.contactNotFound());
        QCOMPARE(m_core->log, QStringList{"resolve new"});
        QCOMPARE(CoreEventLog::events(), QStringList());

        // The log is cleared because the same core serves both attempts.
        m_core->log.clear();
        const AddContactResult own = awaitTask(ContactService(m_core).resolveAndAddContact(
            QStringLiteral("new"), english, QStringLiteral("add_contact"), FakeServiceCore::uidOf(5)));
        QCOMPARE(own.success()->uid, FakeServiceCore::uidOf(5));
        QCOMPARE(m_core->log, (QStringList{"resolve new", "contacts", "addContact u5 new"}));
    }

    // Answers other than a found user depend on being online.
    void failures_data()
    {
        // "Not found" and "auth error" are told to the user only when online. In any other state,
        // connecting included, the message says that adding needs a connection. A blank alias
        // counts as not found.
        QTest::addColumn<QString>("alias");
        QTest::addColumn<OnlineState>("online");
        QTest::addColumn<QString>("message");
        QTest::newRow("not found online") << "nobody" << OnlineState::online << english.contactNotFound();
        QTest::newRow("not found offline") << "nobody" << OnlineState::offlineMode << english.contactAddOffline();
        QTest::newRow("not found connecting") << "nobody" << OnlineState::connecting << english.contactAddOffline();
        QTest::newRow("auth error online") << "denied" << OnlineState::online << english.authError();
        QTest::newRow("auth error offline") << "denied" << OnlineState::offlineMode << english.contactAddOffline();
        QTest::newRow("blank alias") << "   " << OnlineState::online << english.contactNotFound();
    }

    void failures()
    {
        QFETCH(QString, alias);
        QFETCH(OnlineState, online);
        QFETCH(QString, message);
        m_core->online = online;
        const AddContactResult result = awaitTask(ContactService(m_core).resolveAndAddContact(alias, english, "add"));
        QCOMPARE(failureText(result), message);
        // Whatever the cause of the failure, no add command may appear anywhere in the log.
        QVERIFY(!m_core->log.join(' ').contains("addContact"));
    }

    // A resolver that ends while still pending has given no answer to show, so this is raised as
    // an exception and not returned as a failure message.
    void resolverWithOnlyPendingFails()
    {
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(ContactService(m_core).resolveAndAddContact("waiting", english, "add")));
    }

    // A row that cannot be read is skipped; the scan goes on.
    void existingContactScan()
    {
        m_core->contactNumbers = {1, 2, 3};
        // Rows are counted from 0, so contacts 1 and 2 cannot be read. Contact 3 in row 2 is still
        // found, while 2 counts as absent although it is in the list.
        m_core->unreadableRows = {0, 1};
        ContactService service(m_core);
        QVERIFY(awaitTask(service.isExistingContact(FakeServiceCore::uidOf(3))));
        QVERIFY(!awaitTask(service.isExistingContact(FakeServiceCore::uidOf(2))));
        QVERIFY(!awaitTask(service.isExistingContact(FakeServiceCore::uidOf(7))));
    }

    void sharingTwoContactsIntoThreeConversations()
    {
        auto screen = std::make_shared<ShareScreen>();
        screen->selection = ContactShareView::Selection{true, {FakeServiceCore::uidOf(7), FakeServiceCore::uidOf(8),
                                                               FakeServiceCore::uidOf(9)}};
        const QList<Contact> contacts{m_core->make<Contact>("u1"), m_core->make<Contact>("u2")};
        awaitTask(ContactService(m_core).shareContacts(screen, contacts));
        // The conversations are served one after the other: each is opened once and gets both
        // contacts in their given order before the next is opened.
        QCOMPARE(m_core->log, (QStringList{"open u7", "sendContact u7 u1", "sendContact u7 u2",
                                           "open u8", "sendContact u8 u1", "sendContact u8 u2",
                                           "open u9", "sendContact u9 u1", "sendContact u9 u2"}));
        // With several targets there is no single conversation to go to, so the screen stays where
        // it is. The event counts the two contacts, not the six messages sent.
        QCOMPARE(screen->locations, QStringList());
        QCOMPARE(CoreEventLog::events(), QStringList{"DEBUG UI.contact: contact_shared|contact|{\"count\":2}"});
    }

    void sharingIntoOneConversationGoesThere()
    {
        auto screen = std::make_shared<ShareScreen>();
        screen->selection = ContactShareView::Selection{true, {FakeServiceCore::uidOf(7)}};
        awaitTask(ContactService(m_core).shareContact(screen, m_core->make<Contact>("u1")));
        QCOMPARE(m_core->log, (QStringList{"open u7", "sendContact u7 u1"}));
        // Exactly one target makes the screen move to that conversation. For a single contact the
        // event carries the name in place of a count.
        QCOMPARE(screen->locations, QStringList{"/conversations/u7"});
        QCOMPARE(CoreEventLog::events(),
                 QStringList{"DEBUG UI.contact: contact_shared|contact|{\"contactName\":\"Name of u1\"}"});
    }

    void sharingThatSendsNothing_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<std::optional<ContactShareView::Selection>>("selection");
        QTest::addColumn<int>("pickerOpened");
        const QList<Uid> one{FakeServiceCore::uidOf(7)};
        // A screen that is gone is noticed before the picker opens, hence 0. In the other rows the
        // picker opens once, and its answer is what stops the sharing.
        QTest::newRow("screen gone") << false << std::optional(ContactShareView::Selection{true, one}) << 0;
        QTest::newRow("picker closed") << true << std::optional<ContactShareView::Selection>() << 1;
        // The selection holds a conversation, but its first field is false, and that alone has to
        // prevent the sending.
        QTest::newRow("unchanged") << true << std::optional(ContactShareView::Selection{false, one}) << 1;
        QTest::newRow("empty") << true << std::optional(ContactShareView::Selection{true, {}}) << 1;
    }

    void sharingThatSendsNothing()
    {
        QFETCH(bool, shown);
        QFETCH(std::optional<ContactShareView::Selection>, selection);
        QFETCH(int, pickerOpened);
        auto screen = std::make_shared<ShareScreen>();
        screen->shown = shown;
        screen->selection = selection;
        awaitTask(ContactService(m_core).shareContact(screen, m_core->make<Contact>("u1")));
        QCOMPARE(screen->pickerOpened, pickerOpened);
        QCOMPARE(m_core->log, QStringList());
        QCOMPARE(screen->locations, QStringList());
    }

    // With no contact to share the picker must not open, even though the screen is shown.
    void sharingNoContactDoesNothing()
    {
        auto screen = std::make_shared<ShareScreen>();
        awaitTask(ContactService(m_core).shareContacts(screen, {}));
        QCOMPARE(screen->pickerOpened, 0);
        QCOMPARE(CoreEventLog::events(), QStringList());
    }

    void groupCommands()
    {
        GroupService groups(m_core);
        const Uid group = FakeServiceCore::uidOf(50);
        // The streams of these commands close by themselves after their answers, which the "done"
        // below relies on. CreateGroup is not among them, as only its first item is read.
        m_core->endingSends = {"ChangeName", "ChangeProfilePicture", "EditMembers", "LeaveGroup"};

        Stream<CreateGroupResult> created =
            awaitTask(groups.createGroup(QStringLiteral("Team"), {FakeServiceCore::uidOf(1), FakeServiceCore::uidOf(2)}));
        QCOMPARE(awaitTask(created.first()).result, GroupResult::pending);
        QCOMPARE(results(groups.editGroupName(group, QStringLiteral("Crew"))), (QStringList{"pending", "success", "done"}));
        (void)results(groups.editGroupProfilePicture(group, m_core->make<AttachmentReady>("picture")));
        (void)results(awaitTask(groups.updateGroupParticipantList({FakeServiceCore::uidOf(3)},
                                                                  {FakeServiceCore::uidOf(1), FakeServiceCore::uidOf(2)}, group)));
        (void)results(awaitTask(groups.removeFromGroup(group, FakeServiceCore::uidOf(3))));
        (void)results(groups.leaveGroup(group));

        // The log fixes the order within a command: it is created, its members are looked up and
        // entered, additions before removals, and only then is it sent. Removing one member is an
        // EditMembers command with a single removal.
        QCOMPARE(m_core->log, (QStringList{
                                  "CreateGroup Team", "contact u1", "addMember u1 user", "contact u2", "addMember u2 user",
                                  "send CreateGroup",
                                  "ChangeName u50 Crew", "send ChangeName",
                                  "ChangeProfilePicture u50", "setPicture picture", "send ChangeProfilePicture",
                                  "EditMembers u50", "contact u3", "addOrChange u3 user", "contact u1", "remove u1",
                                  "contact u2", "remove u2", "send EditMembers",
                                  "EditMembers u50", "contact u3", "remove u3", "send EditMembers",
                                  "LeaveGroup u50", "send LeaveGroup"}));
        // Six commands give five events, as changing the picture records none. The member update
        // records how many were added and removed, not who.
        QCOMPARE(CoreEventLog::events(),
                 (QStringList{"DEBUG UI.group: group_created|unknown|{\"groupName\":\"Team\",\"memberCount\":2}",
                              "DEBUG UI.group: group_name_edited|unknown|{\"newName\":\"Crew\"}",
                              "DEBUG UI.group: group_members_updated|unknown|{\"added\":1,\"removed\":2}",
                              "DEBUG UI.group: member_removed|unknown|{}",
                              "DEBUG UI.group: group_left|unknown|{}"}));
    }

    // The user's own entry is not removed; with nobody else the edit is
    // still sent, before the leave.
    void deleteGroupWithOnlyYourself()
    {
        const QStringList seen =
            results(GroupService(m_core).deleteGroup(FakeServiceCore::uidOf(50), {FakeServiceCore::uidOf(0)}));
        // The first step's success is not passed on, because it only lets the next step start.
        // What arrives is one "pending" from each step and a single "success" from the last.
        QCOMPARE(seen, (QStringList{"pending", "pending", "success", "done"}));
        QCOMPARE(m_core->log, (QStringList{"EditMembers u50", "send EditMembers", "LeaveGroup u50", "send LeaveGroup"}));
        // Neither command's stream ends by itself in this test, so the run has to cancel each one
        // once it has its success.
        QVERIFY(m_core->sent["EditMembers"]->isCancelled());
        QVERIFY(m_core->sent["LeaveGroup"]->isCancelled());
        // The member count is the length of the list as given, with the user's own entry included.
        // Leaving records an event of its own.
        QCOMPARE(CoreEventLog::events(),
                 (QStringList{"DEBUG UI.group: group_deleted|unknown|{\"memberCount\":1}",
                              "DEBUG UI.group: group_left|unknown|{}"}));
    }

    void deleteGroupStopsAtNotAMember()
    {
        // A final answer other than success ends the whole run: it is passed on, the stream closes
        // and the leave is never sent.
        m_core->answers.insert("EditMembers", {GroupResult::pending, GroupResult::notAMember});
        const QStringList seen = results(GroupService(m_core).deleteGroup(
            FakeServiceCore::uidOf(50), {FakeServiceCore::uidOf(1), FakeServiceCore::uidOf(0), FakeServiceCore::uidOf(2)}));
        QCOMPARE(seen, (QStringList{"pending", "notAMember", "done"}));
        // User 0 stands between the other two and is left out of the removals, while 1 and 2 keep
        // their order.
        QCOMPARE(m_core->log, (QStringList{"EditMembers u50", "contact u1", "remove u1", "contact u2", "remove u2",
                                           "send EditMembers"}));
        // The deletion is recorded although it did not go through, and there is no event for
        // leaving, as that step never started.
        QCOMPARE(CoreEventLog::events(),
                 QStringList{"DEBUG UI.group: group_deleted|unknown|{\"memberCount\":3}"});
    }

    void deleteGroupPassesAFailureOn()
    {
        m_core->failingSends = {"EditMembers"};
        const QStringList seen = results(GroupService(m_core).deleteGroup(FakeServiceCore::uidOf(50), {}));
        QCOMPARE(seen, QStringList{"error: group manager failed"});
        // An error in the first step becomes the error of the run and stops it, so the user does
        // not leave a group whose members were not removed.
        QVERIFY(!m_core->log.contains("LeaveGroup u50"));
    }

    void runEndsEarlyWithInvalidGroup()
    {
        // The leave command answers "pending" and then closes. A step that ends without a final
        // answer must not pass for a success, so the run itself adds "invalidGroup".
        m_core->answers.insert("LeaveGroup", {GroupResult::pending});
        m_core->endingSends = {"LeaveGroup"};
        const QStringList seen = results(GroupService(m_core).deleteGroup(FakeServiceCore::uidOf(50), {}));
        QCOMPARE(seen, (QStringList{"pending", "pending", "invalidGroup", "done"}));
    }

    // With no step left to wait for, the run reports success at once and closes.
    void runOfNoStepSucceeds() { QCOMPARE(results(GroupService::runGroupSteps({})), (QStringList{"success", "done"})); }

    // A step that fails before giving a stream ends the run with its error.
    void stepThatFailsToStart()
    {
        ScriptedStep later;
        const GroupService::GroupStep failing = []() -> QCoro::Task<Stream<GroupResult>> {
            throw std::runtime_error("no contact");
            // Never reached, but the co_return makes the lambda a coroutine. The exception then
            // travels in the task that the run awaits, and does not leave the call itself.
            co_return Stream<GroupResult>();
        };
        QCOMPARE(results(GroupService::runGroupSteps({failing, later.step()})), QStringList{"error: no contact"});
        QCOMPARE(later.runs, 0);
    }

    // Cancelling the run cancels the step being read and runs no other.
    void cancellingTheRun()
    {
        ScriptedStep first;
        ScriptedStep second;
        QStringList seen;
        StreamSubscription subscription =
            GroupService::runGroupSteps({first.step(), second.step()}).listen([&](GroupResult r) {
                seen << QString::fromLatin1(EnumTraits<GroupResult>::names[size_t(r)]);
            });
        // The run does not start its first step inside listen(), so the test waits for it before
        // feeding the stream.
        QVERIFY(spinUntil([&] { return first.runs == 1; }));
        first.state->addItem(GroupResult::pending);
        QVERIFY(spinUntil([&] { return !seen.isEmpty(); }));
        subscription.cancel();
        QVERIFY(first.state->isCancelled());
        // This success would normally start the second step. After the cancel it must neither do
        // so nor reach the listener, even once the event loop has had a turn.
        first.state->addItem(GroupResult::success);
        QCoreApplication::processEvents();
        QCOMPARE(second.runs, 0);
        QCOMPARE(seen, QStringList{"pending"});
    }

    // A run whose stream is dropped before the next turn sends nothing.
    void droppedRunSendsNothing()
    {
        ScriptedStep step;
        {
            // The inner block destroys the only stream of the run before the event loop turns. The
            // run has to notice this on its first turn and leave the step alone.
            Stream<GroupResult> dropped = GroupService::runGroupSteps({step.step()});
        }
        QCoreApplication::processEvents();
        QCOMPARE(step.runs, 0);
    }

    void markAllRead()
    {
        // The rows are one without anything new, one that cannot be read, one with three unread
        // messages and one with only a missed call. The last two count, so the result is 2.
        m_core->conversationRows = {row(1, 0, 0, "11111111-0000-4000-8000-000000000001"), std::nullopt,
                                    row(2, 3, 0, "22222222-0000-4000-8000-000000000002"),
                                    row(3, 0, 1, "33333333-0000-4000-8000-000000000003")};
        QCOMPARE(awaitTask(ConversationService(m_core).markAllRead()), 2);
        // Conversations with nothing new are not even opened. Each of the others is marked up to
        // its last item, and the log shows the start of that item's id.
        QCOMPARE(m_core->log, (QStringList{"conversations", "open u2 in conversations", "read u2 up to 22222222",
                                           "open u3 in conversations", "read u3 up to 33333333"}));
        QCOMPARE(CoreEventLog::events(),
                 QStringList{"DEBUG UI.messageEvent: conversations_marked_all_read|conversations|{\"count\":2}"});
    }

    // With nothing to mark no conversation is opened, but the event is still recorded, with a
    // count of 0.
    void markAllReadWithNothingUnread()
    {
        m_core->conversationRows = {row(1, 0, 0, "11111111-0000-4000-8000-000000000001")};
        QCOMPARE(awaitTask(ConversationService(m_core).markAllRead()), 0);
        QCOMPARE(m_core->log, QStringList{"conversations"});
        QCOMPARE(CoreEventLog::events(),
                 QStringList{"DEBUG UI.messageEvent: conversations_marked_all_read|conversations|{\"count\":0}"});
    }
};

MERVANTA_TEST_GUILESS_MAIN(SessionServicesTest)
#include "tst_session_services.moc"
