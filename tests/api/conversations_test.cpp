// Conversations between two users of one service against the local core
// library over real bytes: Ann and Ben each have a profile of their own and
// hold their own session handles, so both sides are driven in one process.

#include "api/app/app.h"
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/core_error.h"
#include "api/errors/panic_error.h"
#include "api/messaging/messaging_calls.h"
#include "api/startup/messaging_app_init.h"
#include "api/transport/core_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/spawned_process.h"
#include "tests/support/wire_codec.h"
#include "tests/support/test_registry.h"

#include <QProcessEnvironment>
#include <QtTest>

#include <functional>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::RawBytes;
using mervanta::test::StreamProbe;
using mervanta::test::WireCodec;
using mervanta::test::firstOf;

namespace {

// Waits for the command's one Done; its failure is rethrown.
void run(Stream<Done> command)
{
    // The stream is moved in and used up. On a mismatch QCOMPARE returns from this helper only,
    // while an exception leaves the calling test as well.
    QCOMPARE(LocalAccounts::itemsOf(std::move(command)).size(), 1);
}

// The failure text of a command that must fail with a core error.
QString refusal(Stream<Done> command)
{
    // Gives the message so that callers can compare the exact wording. Exceptions other than
    // CoreError pass through, and a command that succeeds yields the placeholder text below, which
    // then shows up in the failed comparison.
    try {
        LocalAccounts::itemsOf(std::move(command));
    } catch (const CoreError& e) {
        return e.message();
    }
    return QStringLiteral("<no core error>");
}

QString textOf(const ConversationItem& item)
{
    // Other payload kinds give an empty string, the same as a text without contents, so callers
    // that care about the kind have to look at the variant itself.
    const auto* text = std::get_if<ConversationPayload::Text>(&item.payload.value);
    return text ? text->contents : QString();
}

std::optional<ConversationItem> newest(const Conversation& conversation)
{
    // For an empty conversation this asks for position -1, which gives no item and not an error,
    // so callers need only check the optional.
    return ConversationCalls::get(conversation, ConversationCalls::length(conversation) - 1);
}

// The loaded items of a snapshot, oldest first.
QList<ConversationItem> loadedItems(const Conversation& conversation)
{
    // Positions that are not loaded come back empty and are skipped, so the result can be shorter
    // than the conversation's length. unloadedPositionsComeWithLoadMore uses that difference to
    // see that everything is loaded.
    QList<ConversationItem> items;
    for (int64_t i = 0; i < ConversationCalls::length(conversation); ++i) {
        if (std::optional<ConversationItem> item = ConversationCalls::get(conversation, i)) {
            items << *item;
        }
    }
    return items;
}

std::optional<ConversationItem> itemWithId(const Conversation& conversation, const QUuid& id)
{
    // Looks only at what the snapshot has loaded: an item outside the window is reported as absent
    // just like one that does not exist.
    for (const ConversationItem& item : loadedItems(conversation)) {
        if (item.id == id) {
            return item;
        }
    }
    return std::nullopt;
}

std::optional<ConversationListEntry> entryOf(const ConversationList& list, const Uid& uid)
{
    // Walks the whole list, since rows are reached by position and not by uid. Positions without
    // an entry are passed over.
    for (int64_t i = 0; i < ConversationListCalls::length(list); ++i) {
        std::optional<ConversationListEntry> entry = ConversationListCalls::get(list, i);
        if (entry && entry->uid == uid) {
            return entry;
        }
    }
    return std::nullopt;
}

// One side of the conversation: a user's session, a live stream of the
// conversation with the other user and a live stream of the list.
class Side {
public:
    // m_writeOnly must be initialised before m_conversation, which is opened through it. Members
    // are initialised in the order of their declaration and not of this list. The 50 is the number
    // of newest items loaded at first, as unloadedPositionsComeWithLoadMore shows.
    Side(const Messaging& messaging, const Uid& peer)
        : m_messaging(messaging), m_peer(peer),
          m_writeOnly(MessagingCalls::writeOnlyConversationList(messaging)),
          m_conversation(ConversationListCalls::getByUid(m_writeOnly, peer, 50)),
          m_list(MessagingCalls::conversationList(messaging))
    {
    }

    const ConversationList& writeOnly() const { return m_writeOnly; }
    // Gives access to every snapshot collected so far, for tests that look at the course of events
    // and not just at the latest state.
    StreamProbe<Conversation>& conversationProbe() { return m_conversation; }

    // The latest snapshot once one satisfies the condition.
    Conversation conversationWhere(const std::function<bool(const Conversation&)>& condition)
    {
        // Only the newest snapshot is tested each time round. A state that was already replaced by
        // a later snapshot is not noticed, so conditions should describe something that lasts,
        // such as an item being present.
        const bool reached = test::spinUntil([&] {
            return !m_conversation.items().isEmpty() && condition(m_conversation.items().last());
        });
        if (!reached) {
            // A throw, because QVERIFY contains a bare return and cannot be used in a function
            // with a result. It also ends the calling test at once, so nobody goes on with a
            // snapshot that does not fit.
            throw std::runtime_error("the conversation never reached the expected state");
        }
        return m_conversation.items().last();
    }
    Conversation conversation()
    {
        // Any snapshot will do, so this waits only until the first one has arrived and later gives
        // the newest without waiting.
        return conversationWhere([](const Conversation&) { return true; });
    }
    // The item with that id once it satisfies the condition.
    ConversationItem itemWhere(const QUuid& id, const std::function<bool(const ConversationItem&)>& condition)
    {
        // The caller's condition runs only once the item is there, so conditions may use the item
        // without checking. The search after the wait uses the very snapshot that passed, which is
        // why its result can be dereferenced.
        const Conversation snapshot = conversationWhere([&](const Conversation& c) {
            const std::optional<ConversationItem> item = itemWithId(c, id);
            return item && condition(*item);
        });
        return *itemWithId(snapshot, id);
    }
    ConversationList listWhere(const std::function<bool(const ConversationList&)>& condition)
    {
        // Works like conversationWhere on the stream of lists: the first snapshot must have
        // arrived, and only the newest is tested.
        const bool reached =
            test::spinUntil([&] { return !m_list.items().isEmpty() && condition(m_list.items().last()); });
        if (!reached) {
            throw std::runtime_error("the list never reached the expected state");
        }
        return m_list.items().last();
    }

    // Sends a text and gives the item once this side has it as sent or later.
    ConversationItem send(const QString& text, const std::optional<ConversationItem>& replyTo = std::nullopt)
    {
        // The command's end does not mean that the new snapshot has arrived, so a wait follows.
        // The item is recognised by being newest and having this text; a text equal to the one
        // already newest would match the earlier item at once, so each call needs a text that
        // differs from the one before.
        run(ConversationCalls::sendText(conversation(), text, replyTo));
        const Conversation snapshot = conversationWhere([&](const Conversation& c) {
            const std::optional<ConversationItem> item = newest(c);
            return item && textOf(*item) == text;
        });
        // Reads from the snapshot that met the condition, so an item that arrives later cannot be
        // returned in its place.
        return *newest(snapshot);
    }

private:
    // The order of declaration matters. The write-only list comes before the conversation stream
    // opened through it, and since members are destroyed in reverse, both streams close before the
    // handles they came from.
    Messaging m_messaging;
    Uid m_peer;
    ConversationList m_writeOnly;
    StreamProbe<Conversation> m_conversation;
    StreamProbe<ConversationList> m_list;
};

Messaging openSession()
{
    // Used by the child process, where the exception becomes an error line and a non-zero exit
    // code.
    const std::optional<Messaging> messaging = App::messaging();
    if (!messaging) {
        throw std::runtime_error("no session");
    }
    return *messaging;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and all share one pair of profiles, so
// each test starts from what the earlier ones left. The empty-state test has to come first, and
// the first message must be the only unread one. Later tests compare with lengths and counts taken
// at their start, so a new test can go in between if it leaves no calls and keeps Ann in Ben's
// list.
class ConversationsTest : public QObject {
    Q_OBJECT

private:
    // Declared before the two sides and so destroyed after them: a Side holds handles and streams
    // of sessions that belong to these accounts.
    test::OpenAccounts m_people;
    std::unique_ptr<Side> m_annSide;
    std::unique_ptr<Side> m_benSide;

    const Messaging& ann() const { return m_people.session("ann"); }
    const Messaging& ben() const { return m_people.session("ben"); }
    const Uid& annUid() const { return m_people.uid("ann"); }
    const Uid& benUid() const { return m_people.uid("ben"); }

private slots:
    void initTestCase()
    {
        // Checked before anything is opened. When initTestCase fails, Qt Test skips the test
        // functions, so none of them meets a missing side.
        QVERIFY(m_people.isValid());
        m_people.open({"ann", "ben"});
        // Must come before the sides are made, because asking for the conversation with someone
        // who is neither a contact nor a user ends in an error, as the next test shows.
        m_people.addContacts("ann", {"ben"});
        m_annSide = std::make_unique<Side>(ann(), benUid());
        m_benSide = std::make_unique<Side>(ben(), annUid());
    }

    void cleanupTestCase()
    {
        // Closes the streams while the accounts are still there, and not at some later point when
        // the test object is destroyed.
        m_annSide.reset();
        m_benSide.reset();
    }

    void emptyConversationAndList()
    {
        // A conversation with no items still delivers a snapshot, so this returns and does not run
        // into the timeout.
        const Conversation empty = m_annSide->conversation();
        QCOMPARE(ConversationCalls::length(empty), int64_t(0));
        QVERIFY(!ConversationCalls::get(empty, 0).has_value());
        // The condition accepts anything, which makes this a wait for the first list snapshot.
        const ConversationList list = m_annSide->listWhere([](const ConversationList&) { return true; });
        QCOMPARE(ConversationListCalls::length(list), int64_t(0));
        QVERIFY(!ConversationListCalls::get(list, 0).has_value());
        QCOMPARE(ConversationListCalls::unreadTotal(list), int64_t(0));
        // Someone who is neither a contact nor a user has no conversation.
        StreamProbe<Conversation> unknown(ConversationListCalls::getByUid(
            m_annSide->writeOnly(), Uid(QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-000000000001}"))), 50));
        // The stream has to end by itself with an error. A stream that stayed open without items
        // would fail here.
        QVERIFY(unknown.waitDone());
        QVERIFY(unknown.error());
    }

    void sentTextIsDeliveredAndRead()
    {
        // Kept on purpose across the send: a snapshot is a fixed view, so the length taken from it
        // must be the same before and after.
        const Conversation held = m_annSide->conversation();
        const int64_t heldLength = ConversationCalls::length(held);
        run(ConversationCalls::sendText(held, QStringLiteral("Hello Ben"), std::nullopt));
        // The snapshot Ann holds keeps its length; a later one has the item.
        QCOMPARE(ConversationCalls::length(held), heldLength);
        // Waits for exactly one more item than before, so a message stored twice would not pass
        // unless a snapshot with the single item was seen first.
        const Conversation later =
            m_annSide->conversationWhere([&](const Conversation& c) { return ConversationCalls::length(c) == heldLength + 1; });
        const ConversationItem sent = *newest(later);
        QCOMPARE(textOf(sent), QStringLiteral("Hello Ben"));
        QCOMPARE(sent.direction, ConversationDirection::outgoing);
        // The user's own items carry no sender and are told apart by their direction. Ben's copy
        // of the same message, checked below, does name Ann.
        QVERIFY(!sent.sender.has_value());
        // Ann sees it delivered once Ben's profile has it.
        m_annSide->itemWhere(sent.id, [](const ConversationItem& i) { return i.status == MessageStatus::delivered; });
        // Collects the item's status from each snapshot seen so far, leaving out those from before
        // it existed. The wait above ensures at least one entry.
        QList<MessageStatus> statuses;
        for (const Conversation& snapshot : m_annSide->conversationProbe().items()) {
            if (const std::optional<ConversationItem> item = itemWithId(snapshot, sent.id)) {
                statuses << item->status;
            }
        }
        // Compares by the order of the enum's values, so a status may repeat or skip ahead, for
        // example sent, sent, delivered, but may not fall back.
        QVERIFY(std::is_sorted(statuses.begin(), statuses.end()));

        // Ben's row shows one unread message from Ann.
        const ConversationList benList = m_benSide->listWhere([&](const ConversationList& l) {
            // Matching the last item's id and not just the row's presence rules out a row from
            // before this message.
            const auto entry = entryOf(l, annUid());
            return entry && entry->lastItem.id == sent.id;
        });
        ConversationListEntry entry = *entryOf(benList, annUid());
        QCOMPARE(entry.unreadCount, int64_t(1));
        QCOMPARE(ConversationListCalls::unreadTotal(benList), int64_t(1));
        QCOMPARE(entry.lastItem.direction, ConversationDirection::incoming);
        QCOMPARE(entry.lastItem.sender, std::optional<Uid>(annUid()));
        QVERIFY(!entry.lastItem.read);
        // Both sides have the same timestamp, so the receiver keeps the sender's time and does not
        // put its own time of arrival.
        QCOMPARE(entry.lastItem.timestamp, sent.timestamp);

        // Ben marks it read without listening to the command's stream.
        {
            // firstOf takes a single handle from the stream. Handle and command stream both go
            // away at the closing brace.
            const Conversation forCommands = firstOf(ConversationListCalls::writeOnlyByUid(m_benSide->writeOnly(), annUid()));
            // Nobody reads this stream and it is dropped right away, yet the command must still
            // take effect. The wait below is the only proof of that.
            const Stream<Done> unheard = ConversationCalls::setLastReadForward(forCommands, entry.lastItem.id);
        }
        const ConversationList readList = m_benSide->listWhere([&](const ConversationList& l) {
            const auto e = entryOf(l, annUid());
            return e && e->unreadCount == 0;
        });
        QCOMPARE(ConversationListCalls::unreadTotal(readList), int64_t(0));
        QVERIFY(entryOf(readList, annUid())->lastItem.read);
        // The read mark has to show in the conversation's stream too and not just in the list row.
        QVERIFY(m_benSide->itemWhere(sent.id, [](const ConversationItem& i) { return i.read; }).read);
    }

    void replyWithoutSenderReencodesToItsBytes()
    {
        const ConversationItem first = m_annSide->send(QStringLiteral("question"));
        // The reply is handed over as a whole item and not as an id, so the core has to be able to
        // read back the item that was decoded here.
        const ConversationItem answer = m_annSide->send(QStringLiteral("answer to myself"), first);
        QVERIFY(answer.replyTo);
        QCOMPARE(answer.replyTo->id, first.id);
        QVERIFY(!answer.sender.has_value());

        const Conversation snapshot = m_annSide->conversation();
        const int64_t last = ConversationCalls::length(snapshot) - 1;
        // Asks for the same position as the typed call would but keeps the undecoded reply, so the
        // comparison is with the core's own bytes and not with something encoded here before.
        const RawBytes reply = CoreCalls::sync<RawBytes>(fn::Conversation_get, snapshot, last);
        // The reply is an optional item: one presence byte, then the item itself. The byte has to
        // be cut off before the item is decoded.
        QCOMPARE(reply.bytes.at(0), char(1)); // present
        const QByteArray itemBytes = reply.bytes.mid(1);
        const auto item = WireCodec::decode<ConversationItem>(itemBytes);
        QVERIFY(item.replyTo);
        // Any field lost or normalised while decoding would show as a difference here. Comparing
        // hex text makes the place readable in the failure output.
        QCOMPARE(WireCodec::encode(item).toHex(' '), itemBytes.toHex(' '));

        // Ben's copy of the answer points at his copy of the question.
        const ConversationItem benAnswer = m_benSide->itemWhere(answer.id, [](const ConversationItem&) { return true; });
        QVERIFY(benAnswer.replyTo);
        // Both copies share the id, but each is seen from its own side: the question is outgoing
        // for Ann and incoming for Ben.
        QCOMPARE(benAnswer.replyTo->id, first.id);
        QCOMPARE(benAnswer.replyTo->direction, ConversationDirection::incoming);
    }

    void malformedItemsAreRefused()
    {
        // An item whose payload tag names no variant fails the decode in the
        // core: the command ends with a panic and changes nothing.
        const ConversationItem item = m_annSide->send(QStringLiteral("tag test"));
        QByteArray bytes = WireCodec::encode(item);
        const QByteArray textPayload = WireCodec::encode(item.payload);
        // The item starts with its id, so a payload found correctly lies past position 0. The
        // check that follows also stops on -1, before that value is used as an index.
        const qsizetype at = bytes.indexOf(textPayload);
        QVERIFY(at > 0);
        // Only the lowest byte of the little-endian tag changes, so 01000000 becomes 07000000 and
        // the length of the item stays the same.
        bytes[at] = 7;
        // First makes sure that the changed bytes are refused on this side too, so the command
        // below is known to carry an item that cannot be decoded.
        QVERIFY_THROWS_EXCEPTION(std::exception, WireCodec::decode<ConversationItem>(bytes));
        const Conversation snapshot = m_annSide->conversation();
        // RawBytes sends the bytes as they are. Going through the typed reactTo call would need a
        // ConversationItem, and none can be decoded from these bytes.
        StreamProbe<Done> command(CoreCalls::stream<Done>(fn::Conversation_reactTo, snapshot, RawBytes{bytes}, std::optional<QString>("x")));
        QVERIFY(command.waitDone());
        QVERIFY(command.error());
        QVERIFY(command.items().isEmpty());
        // The item is looked up again in Ann's newest snapshot, where the reaction "x" must not
        // appear.
        QVERIFY(m_annSide->itemWhere(item.id, [](const ConversationItem&) { return true; }).reactions.isEmpty());
    }

    void unloadedPositionsComeWithLoadMore()
    {
        // 120 older items in Ann's conversation with Ben, only on her side.
        const Conversation before = m_annSide->conversation();
        CoreCalls::sync<Unit>(fn::Test_fillConversation, before, int64_t(120));
        // The held snapshot keeps its length after the fill, so the 120 new items have to be added
        // by hand. After the tests before this one it holds 4 items, which makes the total 124.
        const int64_t total = ConversationCalls::length(before) + 120;

        // A stream of its own, so that loading more here leaves the window of Ann's long-lived
        // stream out of the picture.
        StreamProbe<Conversation> fresh(ConversationListCalls::getByUid(m_annSide->writeOnly(), benUid(), 50));
        QVERIFY(fresh.waitItems(1));
        const Conversation window = fresh.items().last();
        QCOMPARE(ConversationCalls::length(window), total);
        // With a total of 124 the first window covers positions 74 to 123. Position 73 exists but
        // is not loaded, while -1 and 124 do not exist; get answers all three the same way,
        // without a value.
        QVERIFY(ConversationCalls::get(window, total - 1).has_value());
        QVERIFY(ConversationCalls::get(window, total - 50).has_value());
        QVERIFY(!ConversationCalls::get(window, total - 51).has_value());
        QVERIFY(!ConversationCalls::get(window, 0).has_value());
        QVERIFY(!ConversationCalls::get(window, -1).has_value());
        QVERIFY(!ConversationCalls::get(window, total).has_value());

        // Loaded once a later snapshot of the same stream holds the position.
        const auto loads = [&fresh](int64_t position) {
            // The end of loadMore does not bring the items with it; they come in a later snapshot,
            // so this has to wait. It reports false on a timeout and leaves the check to the
            // caller.
            return test::spinUntil([&] { return ConversationCalls::get(fresh.items().last(), position).has_value(); });
        };
        run(ConversationCalls::loadMore(window));
        // Each call loads 50 older items. The window now starts at 124 - 100 = 24, and 23 is still
        // missing.
        QVERIFY(loads(total - 100));
        QVERIFY(!ConversationCalls::get(fresh.items().last(), total - 101).has_value());
        // The snapshot held before loading keeps its window.
        QVERIFY(!ConversationCalls::get(window, total - 51).has_value());
        // Called on the newest snapshot, whose window starts at 24. Fewer than 50 items are left,
        // and the call loads just those down to position 0.
        run(ConversationCalls::loadMore(fresh.items().last()));
        QVERIFY(loads(0));
        // loadedItems skips gaps, so equal numbers mean that no position between the two ends is
        // missing.
        QCOMPARE(loadedItems(fresh.items().last()).size(), total);
    }

    void reactionsEditsDeletionsAndForwardsReachThePeer()
    {
        const ConversationItem mine = m_annSide->send(QStringLiteral("first draft"));
        // Waits until the message has reached Ben and keeps his copy, since each side's commands
        // are given that side's view of the item.
        const ConversationItem atBen = m_benSide->itemWhere(mine.id, [](const ConversationItem&) { return true; });

        // Ben reacts; Ann sees his reaction, then its removal.
        run(ConversationCalls::reactTo(m_benSide->conversation(), atBen, QStringLiteral("👍")));
        // The reaction is stored under Ben's uid, although the item is Ann's.
        const ConversationItem reacted = m_annSide->itemWhere(mine.id, [](const ConversationItem& i) { return !i.reactions.isEmpty(); });
        QCOMPARE(reacted.reactions, (QList<std::pair<Uid, QString>>{{benUid(), QStringLiteral("👍")}}));
        // Passing no emoji withdraws the reaction. The copy of the item from before the reaction
        // is still good enough to name it.
        run(ConversationCalls::reactTo(m_benSide->conversation(), atBen, std::nullopt));
        m_annSide->itemWhere(mine.id, [](const ConversationItem& i) { return i.reactions.isEmpty(); });

        // Ann edits her text; Ben sees the new text, marked edited.
        run(ConversationCalls::editText(m_annSide->conversation(), mine, QStringLiteral("final text")));
        // The edit keeps the id, so the same item is awaited with its flag set. Flag and text come
        // from one snapshot.
        const ConversationItem edited = m_benSide->itemWhere(mine.id, [](const ConversationItem& i) { return i.edited; });
        QCOMPARE(textOf(edited), QStringLiteral("final text"));

        // Ben may neither edit nor delete for everyone what Ann wrote.
        QCOMPARE(refusal(ConversationCalls::editText(m_benSide->conversation(), edited, QStringLiteral("forged"))),
                 QStringLiteral("only the user's own items can be edited"));
        // Both refusals come from the core: the calls are given a valid item that Ben really has,
        // and only its direction stands in the way.
        QCOMPARE(refusal(ConversationCalls::removeItem(m_benSide->conversation(), edited)),
                 QStringLiteral("only the user's own items can be deleted for everyone"));
        // Ann's own copy, once her view shows her edit, has her text.
        QCOMPARE(textOf(m_annSide->itemWhere(mine.id, [](const ConversationItem& i) { return i.edited; })),
                 QStringLiteral("final text"));

        // Ben forwards Ann's message back to her: a new item, marked forwarded.
        run(ConversationCalls::forwardItem(m_benSide->conversation(), edited));
        // Looks for the flag and not the text, because the original with the same text is already
        // in the conversation.
        const Conversation withForward = m_annSide->conversationWhere([&](const Conversation& c) {
            const auto item = newest(c);
            return item && item->forwarded;
        });
        const ConversationItem forwarded = *newest(withForward);
        // Forwarding makes an item of its own, so deleting the original for everyone below leaves
        // this one alone.
        QVERIFY(forwarded.id != mine.id);
        QCOMPARE(textOf(forwarded), QStringLiteral("final text"));
        QCOMPARE(forwarded.direction, ConversationDirection::incoming);

        // Ann deletes her item for everyone; Ben's copy becomes deleted.
        const ConversationItem current = m_annSide->itemWhere(mine.id, [](const ConversationItem&) { return true; });
        run(ConversationCalls::removeItem(m_annSide->conversation(), current));
        // Deleting for everyone does not remove the row: the item keeps its id and place, and its
        // payload becomes the deleted variant.
        m_benSide->itemWhere(mine.id, [](const ConversationItem& i) {
            return std::holds_alternative<ConversationPayload::Deleted>(i.payload.value);
        });
        // The copy handed over still holds the text from before the deletion. The refusal
        // therefore rests on what the core has stored and not on the item in the request.
        QCOMPARE(refusal(ConversationCalls::removeItem(m_annSide->conversation(), current)),
                 QStringLiteral("the item is already deleted"));

        // Ben deletes the forwarded copy for himself only: Ann keeps it.
        const ConversationItem benForward = m_benSide->itemWhere(forwarded.id, [](const ConversationItem&) { return true; });
        // Takes just the id. Unlike removeItem it may be used on an item someone else wrote, since
        // it only touches the user's own profile.
        run(ConversationCalls::removeMessage(m_benSide->conversation(), benForward.id));
        // Here the item really disappears from the conversation and leaves no deleted variant
        // behind, which is why a second attempt finds no such id.
        m_benSide->conversationWhere([&](const Conversation& c) { return !itemWithId(c, forwarded.id); });
        QVERIFY(itemWithId(m_annSide->conversation(), forwarded.id).has_value());
        QCOMPARE(refusal(ConversationCalls::removeMessage(m_benSide->conversation(), benForward.id)),
                 QStringLiteral("the conversation has no item with this id"));
    }

    void clearedAndHiddenConversationsLeaveTheList()
    {
        // Ben hides his conversation with Ann: it leaves his list until a new
        // item arrives.
        const ConversationList before = m_benSide->listWhere([](const ConversationList&) { return true; });
        // The row is there because earlier tests left messages between the two. Their number is
        // not fixed, so it is read here and not assumed.
        const int64_t unreadBefore = entryOf(before, annUid())->unreadCount;
        run(ConversationCalls::setHidden(m_benSide->conversation(), true));
        m_benSide->listWhere([&](const ConversationList& l) { return !entryOf(l, annUid()); });
        const ConversationItem next = m_annSide->send(QStringLiteral("are you there?"));
        // Requires the new message as the last item, so the row cannot be one from before the
        // hiding.
        const ConversationList shown = m_benSide->listWhere([&](const ConversationList& l) {
            const auto e = entryOf(l, annUid());
            return e && e->lastItem.id == next.id;
        });
        // Hiding neither resets the unread count nor marks anything read: the new message adds
        // exactly one.
        QCOMPARE(entryOf(shown, annUid())->unreadCount, unreadBefore + 1);

        // Ann clears hers: no items, and no row (a listed row always has a
        // last item); Ben keeps everything.
        const int64_t benLength = ConversationCalls::length(
            m_benSide->conversationWhere([&](const Conversation& c) { return itemWithId(c, next.id).has_value(); }));
        run(ConversationCalls::clear(m_annSide->conversation()));
        // The length itself drops to 0. Items that were merely unloaded would still be counted.
        const Conversation cleared =
            m_annSide->conversationWhere([](const Conversation& c) { return ConversationCalls::length(c) == 0; });
        QVERIFY(!ConversationCalls::get(cleared, 0).has_value());
        m_annSide->listWhere([&](const ConversationList& l) { return !entryOf(l, benUid()); });
        QCOMPARE(ConversationCalls::length(m_benSide->conversation()), benLength);

        // The next message lists it again.
        const ConversationItem again = m_annSide->send(QStringLiteral("starting over"));
        const ConversationList back = m_annSide->listWhere([&](const ConversationList& l) { return entryOf(l, benUid()).has_value(); });
        QCOMPARE(entryOf(back, benUid())->lastItem.id, again.id);
        // Only the new message is there, so the cleared items do not come back with it.
        QCOMPARE(ConversationCalls::length(m_annSide->conversation()), int64_t(1));
    }

    void sharedContactCard()
    {
        // The contact is fetched through Ann's session, because it is her view of Ben that gets
        // shared. The local name hides the ben() method for the rest of this test.
        const Contact ben = firstOf(ContactListCalls::getByUid(MessagingCalls::writeOnlyContactList(ann()), benUid()));
        run(ConversationCalls::sendContact(m_annSide->conversation(), ben, std::nullopt));
        // A card has no text for send() to recognise, so the test waits for the payload kind on
        // Ben's side. No earlier test sends a card.
        const Conversation snapshot = m_benSide->conversationWhere([](const Conversation& c) {
            const auto item = newest(c);
            return item && std::holds_alternative<ConversationPayload::SharedContact>(item->payload.value);
        });
        const auto card = std::get<ConversationPayload::SharedContact>(newest(snapshot)->payload.value);
        // The card carries the display name and the alias as separate fields, and the missing
        // e-mail stays absent and does not become an empty string.
        QCOMPARE(card.display, QStringLiteral("ben User"));
        QCOMPARE(card.alias, QStringLiteral("ben"));
        QVERIFY(!card.email.has_value());
    }

    // A text message holds at most 64 KiB of UTF-8: a longer send, edit or
    // forward is refused and nothing is stored or delivered. A text stored
    // before (planted through the test control) stays whole.
    void textsOverTheLimitAreRefused()
    {
        // Plain letters take one byte each in UTF-8, so 65536 characters are exactly 65536 bytes,
        // the longest text still accepted.
        const QString limitText(64 * 1024, QLatin1Char('a'));
        // One byte over, with the last character two bytes long.
        const QString overByOne = QString(64 * 1024 - 1, QLatin1Char('a')) + QChar(0x00E9);
        // Far past the limit, 16777216 bytes. The exact number must still appear in the message,
        // so the text is measured whole and not cut first.
        const QString huge(16 * 1024 * 1024, QLatin1Char('b'));
        const QString refused = QStringLiteral("the text is too long: %1 bytes, at most 65536");

        // The accepted case comes first. It shows that the limit itself is allowed and provides an
        // item to edit and to reply to below.
        const ConversationItem atLimit = m_annSide->send(limitText);
        QCOMPARE(textOf(m_benSide->itemWhere(atLimit.id, [](const ConversationItem&) { return true; })), limitText);
        // Both lengths are taken after the accepted message has reached Ben, so any growth on his
        // side from here on would come from a command that should have been refused.
        const int64_t annLength = ConversationCalls::length(m_annSide->conversation());
        const int64_t benLength = ConversationCalls::length(m_benSide->conversation());

        // This text has 65536 characters as well, but "é" takes two bytes: 65535 + 2 = 65537.
        // Counting characters would let it through.
        QCOMPARE(refusal(ConversationCalls::sendText(m_annSide->conversation(), overByOne, std::nullopt)),
                 refused.arg(64 * 1024 + 1));
        QCOMPARE(refusal(ConversationCalls::sendText(m_annSide->conversation(), huge, atLimit)),
                 refused.arg(16 * 1024 * 1024));
        // The length is checked for edits too, or a short message could be sent and made longer
        // afterwards.
        QCOMPARE(refusal(ConversationCalls::editText(m_annSide->conversation(), atLimit, overByOne)),
                 refused.arg(64 * 1024 + 1));

        // A planted text over the limit is kept whole, and cannot be forwarded.
        const QString planted = QString(1024 * 1024, QLatin1Char('c'));
        // Writes straight into Ann's stored conversation, past the check that sendText makes. Only
        // her profile is named, so Ben gets nothing.
        const QJsonObject answer = LocalCore::control(
            {{"cmd", "append_item"}, {"profile", m_people.profileDir("ann")}, {"conversation", benUid().toString()},
             {"payload", QJsonObject{{"kind", "text"}, {"text", planted}}}});
        // The control answers with the id of the new item, which is the sure way to find it in the
        // stream.
        const ConversationItem stored =
            m_annSide->itemWhere(QUuid(answer.value("id").toString()), [](const ConversationItem&) { return true; });
        QCOMPARE(textOf(stored), planted);
        QCOMPARE(refusal(ConversationCalls::forwardItem(m_annSide->conversation(), stored)),
                 refused.arg(1024 * 1024));

        // Gives a message that was wrongly let through the time to arrive. Comparing lengths
        // straight after the refusals could pass too early.
        LocalCore::waitIdle();
        // The one extra item is the planted text. None of the three refused texts and no forward
        // was stored.
        QCOMPARE(ConversationCalls::length(m_annSide->conversation()), annLength + 1);
        QCOMPARE(textOf(*newest(m_annSide->conversation())), planted);
        QCOMPARE(ConversationCalls::length(m_benSide->conversation()), benLength);
        QCOMPARE(textOf(*itemWithId(m_benSide->conversation(), atLimit.id)), limitText);
        // The refused edit must leave neither its text nor the edited mark on the item.
        QVERIFY(!itemWithId(m_annSide->conversation(), atLimit.id)->edited);
    }

    void controlAppendsEventLinesAndStatuses()
    {
        // The test control puts items into one profile's conversation only:
        // a key change with a crypto error, a group event, a missed call.
        const QString annProfile = m_people.profileDir("ann");
        // Hides the ben() method within this test and is the JSON form of his uid; benUid() still
        // gives the typed one for comparisons.
        const QString ben = benUid().toString();
        const int64_t benLength = ConversationCalls::length(m_benSide->conversation());
        const QJsonObject keyChange = LocalCore::control(
            {{"cmd", "append_item"}, {"profile", annProfile}, {"conversation", ben},
             {"payload", QJsonObject{{"kind", "keyChanged"}, {"fingerprint", "ab12"}}}, {"status", "cryptoError"}});
        // A refused request has no id, which gives a null QUuid. Checking that first prints the
        // control's answer, where otherwise the wait below would just time out.
        const QUuid keyId(keyChange.value("id").toString());
        QVERIFY2(!keyId.isNull(), qPrintable(QJsonDocument(keyChange).toJson()));
        const ConversationItem key = m_annSide->itemWhere(keyId, [](const ConversationItem&) { return true; });
        QCOMPARE(key.status, MessageStatus::cryptoError);
        // An event line counts as incoming even though it has no sender, so a missing sender alone
        // does not mean that the user wrote the item.
        QCOMPARE(key.direction, ConversationDirection::incoming);
        QVERIFY(!key.sender.has_value());
        QCOMPARE(std::get<ConversationPayload::KeyChangedNotification>(key.payload.value).fingerprint,
                 std::optional<QString>("ab12"));

        const QJsonObject joined = LocalCore::control(
            {{"cmd", "append_item"}, {"profile", annProfile}, {"conversation", ben},
             {"payload", QJsonObject{{"kind", "groupEvent"}, {"event", "memberJoined"}, {"member", ben}, {"permission", 0}}}});
        // Waits by id, because several event lines are appended in a row and being newest would
        // not identify this one for long.
        const ConversationItem event =
            m_annSide->itemWhere(QUuid(joined.value("id").toString()), [](const ConversationItem&) { return true; });
        // A copy, so the pointer taken from it below does not depend on the item. get_if gives
        // null for another event, which is checked before use.
        const auto notification = std::get<ConversationPayload::GroupEvent>(event.payload.value).notification;
        const auto* member = std::get_if<GroupNotification::MemberJoined>(&notification.value);
        QVERIFY(member);
        QCOMPARE(member->member, benUid());
        // The request gave the permission as 0, the same index that stands for admin in the byte
        // layout.
        QCOMPARE(member->permission, GroupPermission::admin);

        const QJsonObject missed = LocalCore::control(
            {{"cmd", "append_item"}, {"profile", annProfile}, {"conversation", ben},
             {"payload", QJsonObject{{"kind", "callLog"}, {"video", true}, {"endReason", 0}}}});
        // Waits on the list and not on the conversation, because the missed-call counter is part
        // of the list row.
        const ConversationList list = m_annSide->listWhere([&](const ConversationList& l) {
            const auto e = entryOf(l, benUid());
            return e && e->lastItem.id == QUuid(missed.value("id").toString());
        });
        // The counter is exactly 1 because no earlier test leaves a call with Ben. The key change
        // and the group event do not count as missed calls.
        QCOMPARE(entryOf(list, benUid())->missedCallCount, int64_t(1));

        // Malformed requests are refused with a reason and append nothing.
        const QList<QJsonObject> refused{
            {{"cmd", "append_item"}, {"profile", annProfile}, {"conversation", ben}, {"payload", QJsonObject{{"kind", "poll"}}}},
            {{"cmd", "append_item"}, {"profile", annProfile}, {"conversation", ben},
             {"payload", QJsonObject{{"kind", "groupEvent"}, {"event", "memberLeft"}}}},
            {{"cmd", "append_item"}, {"profile", annProfile}, {"conversation", ben},
             {"payload", QJsonObject{{"kind", "text"}, {"text", "x"}}}, {"status", "lost"}},
            {{"cmd", "append_item"}, {"profile", annProfile}, {"conversation", "00000000-0000-4000-8000-000000000009"},
             {"payload", QJsonObject{{"kind", "text"}, {"text", "x"}}}},
            {{"cmd", "append_item"}, {"profile", m_people.profileDir("nobody")}, {"conversation", ben},
             {"payload", QJsonObject{{"kind", "text"}, {"text", "x"}}}},
        };
        // Taken after the three accepted items, so from here on the length must not move at all.
        const int64_t annLength = ConversationCalls::length(m_annSide->conversation());
        // Each request has one fault: an unknown payload kind, a memberLeft without its member, an
        // unknown status, a conversation with an unknown uid, and a profile nobody uses. A failure
        // prints the request, which shows the one concerned.
        for (const QJsonObject& request : refused) {
            const QJsonObject answer = LocalCore::control(request);
            QVERIFY2(!answer.value("error").toString().isEmpty(), qPrintable(QJsonDocument(request).toJson()));
            // An answer has either a reason or an "ok", not both, so a request that was partly
            // carried out cannot pass as refused.
            QVERIFY(!answer.contains("ok"));
        }
        // As in the limit test, the lengths mean something only once the core has finished its
        // work.
        LocalCore::waitIdle();
        QCOMPARE(ConversationCalls::length(m_annSide->conversation()), annLength);
        // Nothing reached Ben.
        QCOMPARE(ConversationCalls::length(m_benSide->conversation()), benLength);
    }

    void deliveryBetweenProcesses()
    {
        // Cleo's application runs in another process on the same service: her
        // message reaches Ann here, and Cleo sees it delivered there.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This variable turns the child into Cleo and tells her whom to write to. The rest of the
        // environment is passed on unchanged.
        environment.insert("MERVANTA_CONVERSATIONS_TEST_PEER", annUid().toString());
        // Each process has its own profile directory but the same service directory, and the
        // service is the only way the message can get across.
        environment.insert("MERVANTA_PROFILE_DIR", m_people.profileDir("cleo-other-process"));
        environment.insert("MERVANTA_SERVICE_DIR", m_people.accounts().serviceRoot());
        // Starts this same executable again without arguments; what it does differently depends on
        // the environment alone.
        test::SpawnedProcess other(QCoreApplication::applicationFilePath(), {}, environment);
        QVERIFY(other.started());
        // The child has to start up, sign up, send and see the delivery, so it gets 60000 ms. It
        // waits for Ann's side to receive the message, so this process has to keep running its
        // session meanwhile, which a blocking wait would prevent.
        QVERIFY(test::spinUntil([&] { return !other.running(); }, 60000));
        // The child returns 0 only after it has seen its message as delivered, so this one number
        // covers Cleo's half of the test.
        QCOMPARE(other.exitCode(), 0);
        // Cleo's uid is not known in this process, so the row is found by the text of its last
        // item. The search goes through all rows because Ben's row is in the list too.
        m_annSide->listWhere([](const ConversationList& l) {
            for (int64_t i = 0; i < ConversationListCalls::length(l); ++i) {
                if (textOf(ConversationListCalls::get(l, i)->lastItem) == QStringLiteral("from another process")) {
                    return true;
                }
            }
            return false;
        });
    }
};

// With MERVANTA_CONVERSATIONS_TEST_PEER set, the executable plays Cleo's
// application in deliveryBetweenProcesses: it signs Cleo up on its own
// profile, sends a text to that user and waits until it is delivered.
static int sendMessageAsAnotherProcess(const QString& peer)
{
    // The steps depend on each other: the application is initialised first, then the signed-up
    // account is opened, and only then is there a session to fetch. Whatever throws ends up in the
    // handler below, as there is no Qt Test here to report it.
    try {
        test::awaitTask(messagingAppInit(
            []() -> QCoro::Task<AppConfiguration> { co_return test::testConfiguration(); },
            [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }));
        App::open(LocalAccounts::signUp("cleo", "Cleo-Pass"));
        const Messaging messaging = openSession();
        const Uid ann(QUuid::fromString(peer));
        // The same helper as in the tests, so the streams are open before the message is sent and
        // no status is missed.
        Side side(messaging, ann);
        const ConversationItem sent = side.send(QStringLiteral("from another process"));
        // The process must not leave earlier, because the change to delivered can be seen only
        // while its session is open.
        side.itemWhere(sent.id, [](const ConversationItem& i) { return i.status == MessageStatus::delivered; });
        return 0;
    } catch (const std::exception& e) {
        // Goes to standard error, since the exit code alone tells the parent only that something
        // failed.
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}

// The name must be the same as the one set in deliveryBetweenProcesses. Without a match the child
// would run the tests itself instead of sending Cleo's message.
MERVANTA_TEST_CHILD_PROCESS("MERVANTA_CONVERSATIONS_TEST_PEER", sendMessageAsAnotherProcess)
MERVANTA_TEST_GUILESS_MAIN(ConversationsTest)

#include "conversations_test.moc"
