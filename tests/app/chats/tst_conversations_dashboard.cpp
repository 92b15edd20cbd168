// The conversations dashboard's state over the real local core: one user
// with four contacts, conversations filled through the core's test control,
// the search, the pill's counts, the selection and its actions, the rows'
// cache keyed by uid and the conversations deleted from the view.

#include "api/app/app.h"
#include "api/app/api_endpoint_calls.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/chats/dashboard/models/conversation_list_model.h"
#include "app/chats/dashboard/models/conversation_row.h"
#include "app/chats/dashboard/states/conversations_dashboard_state.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "app/services/binding_service_core.h"
#include "app/services/contact_share_view.h"
#include "app/widgets/dashboard_selection.h"
#include "app/widgets/select_participants_extra.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::spinUntil;

namespace {

// One contact of the test user. The name is the sign-up user name, such as "xalix", not the
// display name "Bob"; every lookup and every expected list in these tests uses it.
struct Peer {
    QString name;
    Uid uid;
};

// Reads the command's stream through itemsOf() and drops the items, for setup steps where only the
// effect on the core matters.
void runToEnd(Stream<Done> command)
{
    LocalAccounts::itemsOf(std::move(command));
}

// A screen that shares contacts: its picker answers with the conversations
// the test names.
class ShareScreen : public ContactShareView {
public:
    bool isShown() const override { return true; }
    // Answers at once with a copy of whatever the test put in `selection`; a test that sets
    // nothing gets the empty optional, as if nothing had been picked.
    QCoro::Task<std::optional<Selection>> selectParticipants() override { co_return selection; }
    // Only records the location, so a test can check where the share wanted to go without a
    // router.
    void go(const QString& location) override { locations << location; }

    std::optional<Selection> selection;
    QStringList locations;
};

QJsonObject textPayload(const QString& text)
{
    return {{"kind", "text"}, {"text", text}};
}

} // namespace

// The accounts, contacts and messages are made once in initTestCase() and live in the core for the
// whole run, while init() and cleanup() give each test its own dashboard state. What one test
// writes is therefore seen by the next, and Qt Test runs the slots in the order they are declared:
// the pill test needs Dave's 120 unread texts and has to come before the test that marks them
// read. A test that takes a row off the list has to bring it back, since init() waits for all
// four.
class ConversationsDashboardTest : public QObject {
    Q_OBJECT

private:
    LocalAccounts m_accounts;
    // Empty until initTestCase() has opened the user's account; makeState() and sharedCards()
    // dereference it without a check.
    std::optional<Messaging> m_me;
    // Filled in sign-up order: xalix, carol, dave, erin. shownNames() walks this list, so expected
    // names follow this order and not the order of the rows on the dashboard.
    QList<Peer> m_peers;
    std::unique_ptr<ConversationsDashboardState> m_state;

    // Throws on an unknown name, so a typing mistake in a test stops it instead of passing an
    // empty uid on. The returned reference points into m_peers, which grows only during
    // initTestCase().
    const Peer& peer(const QString& name) const
    {
        for (const Peer& p : m_peers) {
            if (p.name == name)
                return p;
        }
        throw std::runtime_error("no peer " + name.toStdString());
    }

    // Appends an item to the user's conversation with a peer.
    QString append(const QString& name, const QJsonObject& payload, const QJsonObject& extra = {})
    {
        QJsonObject request{{"cmd", "append_item"}, {"conversation", peer(name).uid.toString()}, {"payload", payload}};
        // Keys in `extra` are added at the top level of the request, beside the payload, and
        // replace a key of the same name. This is how {"read", true} makes an item that is already
        // read.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            request.insert(it.key(), it.value());
        const QJsonObject answer = LocalCore::control(request);
        // An answer without an id means that the item was not made; the whole answer goes into the
        // exception, so that the failing test shows the core's reply.
        if (!answer.contains("id"))
            throw std::runtime_error(QJsonDocument(answer).toJson().toStdString());
        return answer.value("id").toString();
    }

    // Builds a started dashboard state on the user's session. The service core is replaced by one
    // that takes its handles from that session and always reports being online. The rows arrive
    // after start(), so a caller has to use waitForRows() before it looks at them.
    std::unique_ptr<ConversationsDashboardState> makeState()
    {
        ConversationsDashboardState::Core core = ConversationsDashboardState::Core::ofMessaging();
        // A copy, because the lambdas below are kept by the state and run later; they hold their
        // own session handle and need nothing from this object.
        const Messaging me = *m_me;
        core.serviceCore = [me] {
            return std::make_shared<BindingServiceCore>(
                [me] {
                    return BindingServiceCore::SessionHandles{
                        UserContactCalls::uid(test::firstOf(MessagingCalls::userContact(me))),
                        MessagingCalls::writeOnlyContactList(me), MessagingCalls::writeOnlyConversationList(me),
                        test::firstOf(MessagingCalls::groupManager(me))};
                },
                [] { return OnlineState::online; });
        };
        auto state = std::make_unique<ConversationsDashboardState>(std::move(core));
        state->start();
        return state;
    }

    // The user names on the contact cards in the user's conversation with a
    // peer, oldest first.
    QStringList sharedCards(const QString& name) const
    {
        const Conversation conversation = test::firstOf(
            ConversationListCalls::writeOnlyByUid(MessagingCalls::writeOnlyConversationList(*m_me), peer(name).uid));
        QStringList cards;
        // Reads by index from 0 up, which gives the oldest card first. An index without an item is
        // skipped, and the payload's kind is checked before std::get, which would throw on any
        // other kind.
        for (int64_t i = 0; i < ConversationCalls::length(conversation); ++i) {
            const auto item = ConversationCalls::get(conversation, i);
            if (item && std::holds_alternative<ConversationPayload::SharedContact>(item->payload.value))
                cards << std::get<ConversationPayload::SharedContact>(item->payload.value).alias;
        }
        return cards;
    }

    // The row index of a peer in the state's current snapshot.
    int indexOf(ConversationsDashboardState& state, const QString& name) const
    {
        // Compares uids as text and gives -1 for a peer the snapshot does not list. An index holds
        // only for the current snapshot, as a new message can move rows, so the tests look it up
        // again for each use instead of keeping it.
        const QString uid = peer(name).uid.toString();
        for (int i = 0; i < state.model()->count(); ++i) {
            const std::optional<ConversationListEntry> entry = state.model()->entryAt(i);
            if (entry && entry->uid.toString() == uid)
                return i;
        }
        return -1;
    }

    // Waits until the state lists every named peer and each row has its
    // contact and its conversation.
    bool waitForRows(ConversationsDashboardState& state, const QStringList& names)
    {
        return spinUntil([&] {
            for (const QString& name : names) {
                // Looked up anew on each poll, since the rows may still arrive or move while
                // waiting. The contact and the conversation are both required because the
                // selection hands them on to its actions.
                const int i = indexOf(state, name);
                ConversationRow* row = i < 0 ? nullptr : state.model()->rowAt(i);
                if (!row || !row->hasContact() || !row->hasConversation())
                    return false;
            }
            return true;
        });
    }

    // Leaves out a peer for either of two reasons: the snapshot does not list it, or it is listed
    // but the view hides it. A test that must tell these apart also checks indexOf().
    QStringList shownNames(ConversationsDashboardState& state) const
    {
        QStringList names;
        for (const Peer& p : m_peers) {
            const int i = indexOf(state, p.name);
            if (i >= 0 && state.model()->isShown(i))
                names << p.name;
        }
        return names;
    }

    // A role without a value and a role with an empty text both come out as an empty string, so
    // comparing with QString() covers both.
    QString roleAt(ConversationsDashboardState& state, const QString& name, int role) const
    {
        return state.model()->data(state.model()->index(indexOf(state, name)), role).toString();
    }

    // The log lines of an event on the user's profile since `from`.
    QStringList logged(const QString& event, qsizetype from = 0) const
    {
        // The space before the event and the bar after it keep a name from matching inside a
        // longer one. What is returned starts after the first ": " of the line, for example
        // conversation_hidden|conversations|{"count":1}; any later ": " stays in the text.
        QStringList lines;
        const QStringList all = m_accounts.coreLogLines("me");
        for (const QString& line : all.mid(from)) {
            if (line.contains(" " + event + "|"))
                lines << line.section(": ", 1);
        }
        return lines;
    }
    // Taken just before an action and passed to logged() as `from`, so that the same event logged
    // by an earlier test is not counted.
    qsizetype logLength() const
    {
        return m_accounts.coreLogLines("me").size();
    }

    // Counts the calls of one core function over the whole trace. Unlike logged() it takes no
    // starting point, so the test calls LocalCore::reset() right before the command it measures.
    int dispatchedCalls(int function) const
    {
        int calls = 0;
        for (const auto& event : LocalCore::trace()) {
            const QJsonObject object = event.toObject();
            if (object.value("name").toString() == "dispatch_call" &&
                object.value("args").toArray().at(0).toInt() == function)
                ++calls;
        }
        return calls;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        m_accounts.start();
        // Display names: "Bob" (user name xalix), "Carol Stone", "Dave" (the
        // user's nickname "Big D" later), "Erin".
        const QList<std::pair<QString, std::pair<QString, QString>>> people{
            {"xalix", {"Bob", ""}}, {"carol", {"Carol", "Stone"}}, {"dave", {"Dave", ""}}, {"erin", {"Erin", ""}}};
        // Each person signs up under a profile of their own, so the accounts stay apart from each
        // other and from the user's.
        for (const auto& [username, names] : people) {
            m_accounts.useProfile(username);
            const SigninData data = LocalAccounts::successData(LocalAccounts::itemsOf(ApiEndpointCalls::signup(
                LocalAccounts::endpoint(), SignupParams{names.first, names.second, std::nullopt, username, "Pass-word1", std::nullopt})));
            // Opened, so the peer's key is published and shared cards reach it.
            App::open(data);
            m_peers.append({username, test::accountUid(data)});
        }
        // Back to the user's own profile before the last sign-up: currentSession() below must be
        // this account's, and logged() and logLength() read the log under the name "me".
        m_accounts.useProfile("me");
        App::open(LocalAccounts::signUp("dash-me", "Pass-word1"));
        m_me = test::currentSession();
        const ContactList contacts = MessagingCalls::writeOnlyContactList(*m_me);
        // The user name is given as the contact's alias. It is what "ALI" finds in "xalix", as the
        // display name Bob does not contain it.
        for (const Peer& p : m_peers)
            runToEnd(ContactListCalls::addContact(contacts, p.uid, {p.name}));
        const Contact dave = test::firstOf(ContactListCalls::getByUid(contacts, peer("dave").uid));
        runToEnd(ContactCalls::setNickname(dave, QStringLiteral("Big D")));

        // xalix and carol: read texts; dave: 120 unread texts; erin: three
        // missed calls and nothing else unread.
        append("xalix", textPayload("hello from bob"), {{"read", true}});
        append("carol", textPayload("hello from carol"), {{"read", true}});
        // The order of filling matters too: xalix gets its message first, so it is not the top row
        // when a later test moves it there with a new one.
        for (int i = 0; i < 120; ++i)
            append("dave", textPayload(QStringLiteral("ping %1").arg(i)));
        for (int i = 0; i < 3; ++i)
            append("erin", QJsonObject{{"kind", "callLog"}, {"video", false}, {"endReason", 0}});
    }

    void init()
    {
        m_state = makeState();
        // The tests tap and select rows straight away, so all four must have their contact and
        // conversation before any test begins.
        QVERIFY(waitForRows(*m_state, {"xalix", "carol", "dave", "erin"}));
        QCOMPARE(m_state->model()->count(), 4);
    }

    void cleanup()
    {
        m_state.reset();
        // The published selection is shared by the whole process. One left behind here would still
        // be there when the next test starts.
        QVERIFY(!DashboardSelection::instance().published());
    }

    // The expected lists hold user names, in the order of m_peers. The row with one space also
    // guards how display names are put together: Bob and Erin have an empty last name, and a space
    // left at the end of "Bob" would make them match as well.
    void searchMatchesNamesNicknamesAndAliases_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing typed") << "" << QStringList{"xalix", "carol", "dave", "erin"};
        // In the middle of an alias, in capitals: Bob's display name has none of it.
        QTest::newRow("capitals in an alias") << "ALI" << QStringList{"xalix"};
        // A space is not trimmed: Carol's display name and Dave's nickname have one.
        QTest::newRow("one space") << " " << QStringList{"carol", "dave"};
        QTest::newRow("nickname") << "big" << QStringList{"dave"};
        QTest::newRow("display name") << "stone" << QStringList{"carol"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }

    void searchMatchesNamesNicknamesAndAliases()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        m_state->setSearchText(search);
        // Compared without waiting, so the new search has to be in effect by the time
        // setSearchText() returns.
        QCOMPARE(shownNames(*m_state), shown);
        // The row count stays the snapshot's; clearing brings every row back.
        QCOMPARE(m_state->model()->count(), 4);
        m_state->setSearchText(QString());
        QCOMPARE(shownNames(*m_state).size(), 4);
    }

    // Unread and missed counts are separate texts, and an empty text means that part is not
    // written. Erin's three call items count as missed and not as unread, while Dave's 120 texts
    // are written as "120" and not cut to a shorter form.
    void pillWritesCountsInFull()
    {
        // 0 unread, 3 missed: only the missed part; 120 unread: "120".
        QCOMPARE(roleAt(*m_state, "erin", ConversationListModel::UnreadTextRole), QString());
        QCOMPARE(roleAt(*m_state, "erin", ConversationListModel::MissedTextRole), QStringLiteral("3"));
        QCOMPARE(roleAt(*m_state, "dave", ConversationListModel::UnreadTextRole), QStringLiteral("120"));
        QCOMPARE(roleAt(*m_state, "dave", ConversationListModel::MissedTextRole), QString());
        QCOMPARE(roleAt(*m_state, "xalix", ConversationListModel::UnreadTextRole), QString());
        QCOMPARE(roleAt(*m_state, "dave", ConversationListModel::PreviewRole), QString());
    }

    // One run through a single state, where each step starts from what the last one left: the
    // count goes 1, 2, 1, 0. Rows are started with a secondary tap because a plain tap opens a
    // chat unless a selection is already running.
    void selectionStartsJoinsAndEnds()
    {
        ConversationsDashboardState& state = *m_state;
        state.tap(indexOf(state, "xalix")); // not selecting: opens nothing without a router
        QVERIFY(!state.selecting());
        state.secondaryTap(indexOf(state, "xalix"));
        QVERIFY(state.selecting());
        QCOMPARE(DashboardSelection::instance().owner(), &state);
        // The only selected conversation has been read, so there is nothing to mark; sharing does
        // not depend on that.
        QVERIFY(!state.markReadShown());
        QVERIFY(state.shareShown());
        // A right click while selecting adds the row; a click toggles one.
        state.secondaryTap(indexOf(state, "erin"));
        QCOMPARE(state.selectedCount(), 2);
        QVERIFY(state.markReadShown()); // missed calls count as unread
        state.tap(indexOf(state, "erin"));
        QCOMPARE(state.selectedCount(), 1);
        QVERIFY(!state.markReadShown());
        QVERIFY(state.model()->data(state.model()->index(indexOf(state, "xalix")), ConversationListModel::SelectedRole).toBool());
        // Deselecting the last row ends the selection and withdraws the bar.
        state.tap(indexOf(state, "xalix"));
        QVERIFY(!state.selecting());
        QVERIFY(!DashboardSelection::instance().published());
        // A tab switch cancels through the shell's slot.
        state.secondaryTap(indexOf(state, "carol"));
        DashboardSelection::instance().cancel();
        QVERIFY(!state.selecting());
        QCOMPARE(state.selectedCount(), 0);
    }

    // Three rows are selected, but xalix and carol are already read, so only Dave's conversation
    // needs a command. The expected number is 1 for both the calls and the logged count: it is
    // neither the 3 selected rows nor the 120 unread texts.
    void markReadSendsOneCommandPerUnreadConversation()
    {
        ConversationsDashboardState& state = *m_state;
        for (const char* name : {"xalix", "carol", "dave"})
            state.secondaryTap(indexOf(state, name));
        QCOMPARE(state.selectedCount(), 3);
        LocalCore::reset();
        const qsizetype from = logLength();
        test::awaitTask(state.markRead());
        QCOMPARE(dispatchedCalls(fn::Conversation_setLastReadForward.id), 1);
        QCOMPARE(logged("conversation_marked_read", from),
                 QStringList{"conversation_marked_read|conversations|{\"count\":1}"});
        QVERIFY(!state.selecting());
        // The command's end does not mean that the row has changed yet; the pill empties when the
        // list reports the new count, so this waits.
        QVERIFY(spinUntil([&] { return roleAt(state, "dave", ConversationListModel::UnreadTextRole).isEmpty(); }));
    }

    void openingARowGoesToItsChat()
    {
        AppRouter router;
        m_state->setRouter(&router);
        const qsizetype from = logLength();
        m_state->tap(indexOf(*m_state, "carol"));
        // The route is built from the uid, while the log line below carries the display name.
        QCOMPARE(router.location(), "/conversations/" + peer("carol").uid.toString());
        QCOMPARE(logged("conversation_tapped", from),
                 QStringList{"conversation_tapped|conversations|{\"contactName\":\"Carol Stone\"}"});
        // The state lives until cleanup(), longer than the router in this function, so the pointer
        // is taken back before the router goes.
        m_state->setRouter(nullptr);
    }

    void selectionTakesTheConversationOfTheRowsOwnUid()
    {
        // A new message moves xalix to the top: index 0 now holds another
        // uid, and selecting it pairs xalix's uid with xalix's conversation.
        ConversationsDashboardState& state = *m_state;
        const QString before = state.model()->data(state.model()->index(0), ConversationListModel::UidRole).toString();
        QVERIFY(before != peer("xalix").uid.toString());
        const QString id = append("xalix", textPayload("newest"), {{"read", true}});
        // The newest item is at length - 1, so the conversation must not be empty; xalix's has had
        // a message since initTestCase().
        const auto newestOf = [](const Conversation& conversation) {
            return ConversationCalls::get(conversation, ConversationCalls::length(conversation) - 1);
        };
        // The list entry and the row's conversation are checked separately, since one may already
        // show the new message while the other does not. Selecting before both agree could catch
        // the old conversation beside the new entry.
        QVERIFY(spinUntil([&] {
            const auto entry = state.model()->entryAt(0);
            ConversationRow* row = state.model()->rowAt(0);
            return entry && entry->lastItem.id == QUuid(id) && row->conversation() &&
                   newestOf(*row->conversation())->id == QUuid(id);
        }));
        state.secondaryTap(0);
        QCOMPARE(state.selection().size(), 1);
        const ConversationsDashboardState::Selected& selected = state.selection().first();
        QCOMPARE(selected.uidText, peer("xalix").uid.toString());
        QCOMPARE(selected.entry.lastItem.id, QUuid(id));
        QCOMPARE(newestOf(selected.conversation)->id, QUuid(id));
        QCOMPARE(ContactCalls::uid(selected.contact), peer("xalix").uid);
        // The row that index 0 showed before keeps its own uid's values.
        ConversationRow* previous = state.model()->rowOf(before);
        QVERIFY(previous);
        // The uid is read from the contact itself, not from the row's key, so a row that was
        // handed another peer's contact when the order changed would fail here.
        QCOMPARE(ContactCalls::uid(*previous->contact()).toString(), before);
        state.cancelSelection();
    }

    void shareSendsThePeersToThePickedConversations()
    {
        ConversationsDashboardState& state = *m_state;
        auto screen = std::make_shared<ShareScreen>();
        // Erin is the only target, which is what makes the view go to a chat afterwards.
        screen->selection = ContactShareView::Selection{true, {peer("erin").uid}};
        state.shareView = [screen] { return screen; };
        state.secondaryTap(indexOf(state, "xalix"));
        state.secondaryTap(indexOf(state, "carol"));
        // Cards stay in the core from test to test, so only those after this many are compared.
        // The order counts as well: the cards arrive in the order in which the rows were selected.
        const QStringList before = sharedCards("erin");
        test::awaitTask(state.share());
        QVERIFY(!state.selecting());
        // Erin's conversation gets both cards; with one target the view goes there.
        QCOMPARE(sharedCards("erin").mid(before.size()), (QStringList{"xalix", "carol"}));
        QCOMPARE(screen->locations, QStringList{"/conversations/" + peer("erin").uid.toString()});
    }

    // The bar's Share opens the participant picker on the router, as the
    // contact dashboard's does: mode contact, groups shown, nothing ticked.
    // Done with a conversation ticked sends the card there and opens it;
    // leaving the picker by back sends nothing.
    void shareOpensTheParticipantPicker()
    {
        // shareSelected() returns nothing to wait on, unlike share(), so each step is awaited by
        // watching the router's location. The first half finishes the picker with a result, the
        // second leaves it without one.
        ConversationsDashboardState& state = *m_state;
        AppRouter router;
        router.go("/conversations");
        state.setRouter(&router);
        const QStringList before = sharedCards("carol");

        state.secondaryTap(indexOf(state, "xalix"));
        state.shareSelected();
        QVERIFY(spinUntil([&] { return router.location() == "/contacts/group/select-participants"; }));
        // The selection ends as soon as the picker is open, before anyone is picked.
        QVERIFY(!state.selecting());
        // The picker belongs to the contacts branch.
        RoutePage* page = router.branchNavigator(1)->topPage();
        QVERIFY(page);
        QVERIFY(page->error().isEmpty());
        // The page carries its extra as a plain QObject; the cast gives null if it is of another
        // type, which the next check catches.
        auto* extra = qobject_cast<SelectParticipantsExtra*>(page->extra().value<QObject*>());
        QVERIFY(extra);
        QCOMPARE(extra->selectionType(), 1);
        QVERIFY(!extra->hideGroups());
        QCOMPARE(extra->participants()->count(), 0);
        // What the picker's Done does: pop, then announce the result.
        extra->participants()->setSelected(peer("carol").uid.toString(), true);
        router.pop();
        emit extra->finished(true);
        const QString carolChat = "/conversations/" + peer("carol").uid.toString();
        QVERIFY(spinUntil([&] { return router.location() == carolChat; }));
        QCOMPARE(sharedCards("carol").mid(before.size()), QStringList{"xalix"});

        router.go("/conversations");
        state.secondaryTap(indexOf(state, "erin"));
        state.shareSelected();
        QVERIFY(spinUntil([&] { return router.location() == "/contacts/group/select-participants"; }));
        router.pop();
        // Nothing is expected to happen, so there is no condition to wait for; the short pause
        // gives a wrongly sent card or a wrong jump time to show.
        QTest::qWait(50);
        QVERIFY(router.location() != "/contacts/group/select-participants");
        QVERIFY(!router.location().startsWith("/conversations/"));
        // `before` dates from the start of the test, so the card of the first half is still in the
        // result; one entry here means that nothing was added since.
        QCOMPARE(sharedCards("carol").mid(before.size()), QStringList{"xalix"});
    }

    void deletedRowsStayHiddenUntilTheDashboardIsMadeAnew()
    {
        ConversationsDashboardState& state = *m_state;
        state.secondaryTap(indexOf(state, "carol"));
        const qsizetype from = logLength();
        test::awaitTask(state.clear());
        QCOMPARE(logged("conversation_cleared", from), QStringList{"conversation_cleared|conversations|{\"count\":1}"});
        QVERIFY(!state.selecting());
        // Checked without waiting: the row must be gone from the view once clear() has ended.
        QVERIFY(!shownNames(state).contains("carol"));
        // A new message lists carol again; this dashboard keeps the row hidden.
        const QString id = append("carol", textPayload("back again"));
        // Waits until carol is listed with the new message. Without this the checks below would
        // also pass while she is simply missing from the snapshot, and would say nothing about the
        // row being kept hidden.
        QVERIFY(spinUntil([&] {
            const int i = indexOf(state, "carol");
            return i >= 0 && state.model()->entryAt(i)->lastItem.id == QUuid(id);
        }));
        QVERIFY(!state.model()->isShown(indexOf(state, "carol")));
        QVERIFY(!shownNames(state).contains("carol"));
        // A dashboard made anew shows it.
        std::unique_ptr<ConversationsDashboardState> fresh = makeState();
        // Both states read the same core, so the row being shown here proves that the hiding
        // belongs to the one state and is not stored with the conversation.
        QVERIFY(waitForRows(*fresh, {"carol"}));
        QVERIFY(shownNames(*fresh).contains("carol"));
    }

    void hideTakesTheRowsOffTheList()
    {
        ConversationsDashboardState& state = *m_state;
        state.secondaryTap(indexOf(state, "xalix"));
        const qsizetype from = logLength();
        test::awaitTask(state.hide());
        QCOMPARE(logged("conversation_hidden", from), QStringList{"conversation_hidden|conversations|{\"count\":1}"});
        // The row leaves the snapshot itself, so the count drops from 4 to 3; in a search the
        // count would stay.
        QVERIFY(spinUntil([&] { return indexOf(state, "xalix") < 0; }));
        QCOMPARE(state.model()->count(), 3);
        append("xalix", textPayload("unhidden"), {{"read", true}});
        // A new message brings the conversation back. The next init() depends on it, because it
        // waits for xalix's row too.
        QVERIFY(spinUntil([&] { return indexOf(state, "xalix") >= 0; }));
    }

    void aFailedCommandKeepsTheSelection()
    {
        ConversationsDashboardState& state = *m_state;
        state.secondaryTap(indexOf(state, "erin"));
        state.secondaryTap(indexOf(state, "dave"));
        // Makes the core refuse the call that hides a conversation, so hide() ends with an
        // exception.
        LocalCore::fault(fn::Conversation_setHidden.id, "error", "refused", 0, 1);
        bool failed = false;
        // The exception is caught here so that the test can go on and look at what the state kept;
        // the flag makes sure that it was thrown at all.
        try {
            test::awaitTask(state.hide());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(state.selecting());
        QCOMPARE(state.selectedCount(), 2);
        QCOMPARE(DashboardSelection::instance().owner(), &state);
        LocalCore::reset();
        // After a failure the selection stays for another try, so it has to be ended by hand.
        state.cancelSelection();
        QCOMPARE(state.model()->count(), 4);
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included below it; that
// name follows this file's name and changes with it.
MERVANTA_TEST_MAIN(ConversationsDashboardTest)
#include "tst_conversations_dashboard.moc"
