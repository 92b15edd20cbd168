// The conversation store as the core's other parts use it: items appended to
// one profile, event lines delivered to others, group items, the counters of
// the list rows, and deliveries that must not change anything (forged
// senders, malformed bodies). Three profiles of one service in one process.

#include "localcore/src/call_error.h"
#include "localcore/src/contact_book.h"
#include "localcore/src/conversation_store.h"
#include "localcore/src/conversation_snapshot.h"
#include "localcore/src/delivery_queue.h"
#include "localcore/src/local_profile.h"
#include "localcore/src/mail_balloons.h"
#include "localcore/src/mail_database.h"
#include "localcore/src/registered_notification_provider.h"
#include "localcore/src/server_address.h"
#include "localcore/src/service_hub.h"
#include "localcore/src/setting_catalog.h"
#include "localcore/src/settings_store.h"
#include "tests/support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

using namespace localcore;

namespace {

// The plug-in's notification provider as the core sees it: what each entry
// was called with, from whichever thread.
struct Announced {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> messages;
    // title, thread, key, text
    std::vector<std::vector<std::string>> mails;
    std::vector<std::string> withdrawn;

    template <typename T>
    T read(const T Announced::*field)
    {
        std::lock_guard lock(mutex);
        return this->*field;
    }
};
Announced s_announced;

bool announcedTrue(MessagingNotification_Provider*)
{
    return true;
}
bool announcedText(MessagingNotification_Provider*, const char*)
{
    return true;
}
bool announcedFlag(MessagingNotification_Provider*, uintptr_t, uint8_t, const char*, const char*)
{
    return true;
}
bool announcedSecondary(MessagingNotification_Provider*, uintptr_t, uint8_t, uint8_t, const char*, const char*)
{
    return true;
}
bool announcedMessage(MessagingNotification_Provider*, const char* conversation, const char* text)
{
    std::lock_guard lock(s_announced.mutex);
    s_announced.messages.emplace_back(conversation, text);
    return true;
}
bool announcedMail(MessagingNotification_Provider*, const char*, const char* title, const char* thread, const char* key,
                   const char* text)
{
    std::lock_guard lock(s_announced.mutex);
    s_announced.mails.push_back({title, thread, key, text});
    return true;
}
bool announcedWithdrawal(MessagingNotification_Provider*, const char* key)
{
    std::lock_guard lock(s_announced.mutex);
    s_announced.withdrawn.emplace_back(key);
    return true;
}
const MessagingNotification_ProviderTable kAnnouncedTable = {
    announcedTrue, announcedTrue,    announcedText, announcedTrue, announcedFlag,
    announcedMessage, announcedSecondary, announcedText, announcedMail, announcedWithdrawal,
};
MessagingNotification_Provider s_announcedProvider{&kAnnouncedTable};

const char* kConversationsServer = "https://conversations.example";

struct Counters {
    int64_t unread = -1;
    int64_t missed = -1;
    int64_t other = -1;
};

// The counters of the row of `uid`, read back from its encoded entry (UUID,
// item, then the three counters at the end).
std::optional<Counters> countersOf(ConversationStore& store, const Uuid& uid)
{
    for (const ConversationStore::ListRow& row : store.listRows()) {
        if (row.uid == uid) {
            const std::span<const uint8_t> entry = row.entryBytes();
            ByteReader tail(entry.data() + entry.size() - 24, 24);
            Counters c;
            c.unread = tail.readI64();
            c.missed = tail.readI64();
            c.other = tail.readI64();
            return c;
        }
    }
    return std::nullopt;
}

// The items of a conversation, oldest first.
ConversationItemData decoded(const ConversationStore::SharedItem& encoded)
{
    ByteReader reader(encoded->item());
    ConversationItemData item = ConversationItemData::readItem(reader);
    reader.requireEnd();
    return item;
}

std::vector<ConversationItemData> itemsOf(ConversationStore& store, const Uuid& conversation)
{
    std::vector<ConversationItemData> items;
    for (const ConversationStore::SharedItem& encoded : store.window(conversation, std::nullopt, 1000).items)
        items.push_back(decoded(encoded));
    return items;
}

std::optional<ConversationItemData> itemWithId(ConversationStore& store, const Uuid& conversation, const Uuid& id)
{
    for (const ConversationItemData& item : itemsOf(store, conversation)) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

// Lets every store take its deliveries until the condition holds.
bool settle(const std::vector<ConversationStore*>& stores, const std::function<bool()>& condition)
{
    for (int round = 0; round < 100; ++round) {
        for (ConversationStore* store : stores)
            store->receive();
        if (condition())
            return true;
        QTest::qWait(20);
    }
    return false;
}

} // namespace

class ConversationStoreTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    // Lives as long as the process, as the core's does: its watcher thread,
    // once stopped, may still be waking when the test object goes. Held by
    // a static, so leak checkers stay quiet.
    static inline ServiceHub* const s_hub = new ServiceHub;
    ServiceHub& m_hub = *s_hub;
    std::shared_ptr<Service> m_service;
    std::shared_ptr<Session> m_ann, m_ben, m_cleo;

    std::shared_ptr<Session> openProfile(const char* name)
    {
        const Service::SigninResult made =
            m_service->signup({name, "User", std::nullopt, std::string(name), std::string(name) + "-Pass", std::nullopt});
        if (!made.ticket)
            throw std::runtime_error("sign-up failed");
        const std::shared_ptr<LocalProfile> profile = m_hub.profile(m_root.filePath(name).toStdString());
        profile->open(*made.ticket);
        return profile->session();
    }

    void post(const Session& from, const Uuid& to, DeliveryQueue::Kind kind, const Uuid& item,
              const std::vector<uint8_t>& body, const std::optional<Uuid>& group = std::nullopt)
    {
        DeliveryQueue::of(*m_service)->post(from.account(), {to}, kind, item, group, body);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        qputenv("MERVANTA_SERVICE_DIR", QFile::encodeName(m_root.filePath("service")));
        m_service = m_hub.service(*ServerAddress::parse(kConversationsServer));
        m_ann = openProfile("ann");
        m_ben = openProfile("ben");
        m_cleo = openProfile("cleo");
    }

    void cleanupTestCase()
    {
        ConversationStore::setGroupMembers(nullptr);
        m_hub.stopWatching();
    }

    void appendedItemsAndRowCounters()
    {
        ConversationStore& ann = *ConversationStore::of(m_ann);
        const Uuid peer = m_cleo->account();
        QVERIFY(!countersOf(ann, peer)); // no item, no row
        const Uuid call = ann.append(peer, {.payload = ItemPayload::callLog(false, ItemPayload::kEndReasonMissed, 0)});
        ann.append(peer, {.payload = ItemPayload::text("hi"), .sender = peer});
        ann.append(peer, {.payload = ItemPayload::keyChanged(std::string("ABCD"))});
        ann.append(peer, {.payload = ItemPayload::text("mine"), .direction = ConversationItemData::Outgoing});
        Counters c = *countersOf(ann, peer);
        QCOMPARE(c.unread, int64_t(1));
        QCOMPARE(c.missed, int64_t(1));
        QCOMPARE(c.other, int64_t(1));

        // A call record that ended otherwise is no missed call.
        QVERIFY(ann.updatePayload(call, ItemPayload::callLog(false, 7, 5'000'000)));
        QVERIFY(!ann.updatePayload(Uuid::random(), ItemPayload::deleted()));
        QCOMPARE(countersOf(ann, peer)->missed, int64_t(0));
        const std::vector<ConversationItemData> items = itemsOf(ann, peer);
        QCOMPARE(items.size(), size_t(4));
        QCOMPARE(items[0].payload, ItemPayload::callLog(false, 7, 5'000'000));
        QVERIFY(!items[0].sender);
        QCOMPARE(items[1].sender, std::optional<Uuid>(peer));
        QVERIFY(items[3].read); // outgoing items count as read

        ann.setLastReadForward(peer, items.back().id);
        c = *countersOf(ann, peer);
        QCOMPARE(c.unread + c.missed + c.other, int64_t(0));
        ann.clear(peer);
        QVERIFY(!countersOf(ann, peer));
    }

    void eventLinesReachTheOtherAccountsOnly()
    {
        ConversationStore& ann = *ConversationStore::of(m_ann);
        ConversationStore& ben = *ConversationStore::of(m_ben);
        const size_t annBefore = itemsOf(ann, m_ben->account()).size();
        ann.notify({m_ann->account(), m_ben->account()}, std::nullopt,
                   ItemPayload::callLog(true, ItemPayload::kEndReasonMissed, 0));
        QVERIFY(settle({&ben}, [&] { return countersOf(ben, m_ann->account()).has_value(); }));
        const ConversationItemData line = itemsOf(ben, m_ann->account()).back();
        QCOMPARE(line.payload, ItemPayload::callLog(true, ItemPayload::kEndReasonMissed, 0));
        QCOMPARE(line.direction, ConversationItemData::Incoming);
        QVERIFY(!line.sender);
        QCOMPARE(countersOf(ben, m_ann->account())->missed, int64_t(1));
        QCOMPARE(itemsOf(ann, m_ben->account()).size(), annBefore);
        ben.clear(m_ann->account());
    }

    void changesFromOthersThanTheSenderAreDropped()
    {
        ConversationStore& ann = *ConversationStore::of(m_ann);
        ConversationStore& ben = *ConversationStore::of(m_ben);
        ConversationStore& cleo = *ConversationStore::of(m_cleo);
        const Uuid id = ann.send(m_ben->account(), ItemPayload::text("original"));
        QVERIFY(settle({&ann, &ben}, [&] {
            const auto item = itemWithId(ann, m_ben->account(), id);
            return item && item->status == ConversationItemData::Delivered;
        }));

        // Cleo claims Ann's item: an edit, a deletion and a receipt from her
        // change nothing; a malformed delivery is dropped and the next applies.
        ByteWriter forgedText;
        forgedText.writeText("forged");
        post(*m_cleo, m_ben->account(), DeliveryQueue::Edit, id, forgedText.bytes());
        post(*m_cleo, m_ben->account(), DeliveryQueue::Removal, id, {});
        post(*m_ann, m_ben->account(), DeliveryQueue::Item, Uuid::random(), {1, 2, 3});
        ByteWriter realText;
        realText.writeText("edited by Ann");
        post(*m_ann, m_ben->account(), DeliveryQueue::Edit, id, realText.bytes());
        QVERIFY(settle({&ben}, [&] { return itemWithId(ben, m_ann->account(), id)->edited; }));
        const ConversationItemData atBen = *itemWithId(ben, m_ann->account(), id);
        QCOMPARE(atBen.payload, ItemPayload::text("edited by Ann"));
        QCOMPARE(itemsOf(ben, m_ann->account()).back().id, id); // nothing else arrived
        QVERIFY(!countersOf(cleo, m_ben->account()));

        // A receipt from Cleo does not make an item to Dan delivered: Dan's
        // profile has not opened its conversations yet, so only his own
        // receipt can.
        const std::shared_ptr<Session> dan = openProfile("dan");
        const Uuid toDan = ann.send(dan->account(), ItemPayload::text("hello Dan"));
        post(*m_cleo, m_ann->account(), DeliveryQueue::Receipt, toDan, {});
        ann.receive();
        QCOMPARE(itemWithId(ann, dan->account(), toDan)->status, ConversationItemData::Sent);
        ConversationStore& danStore = *ConversationStore::of(dan);
        QVERIFY(settle({&ann, &danStore}, [&] {
            return itemWithId(ann, dan->account(), toDan)->status == ConversationItemData::Delivered;
        }));
    }

    // What waits for a recipient applies in the order it was posted, however
    // much is taken at once: an edit, a removal or a reaction that came with
    // its item still finds it. Each row is one of Ann's items and what she
    // posted about it afterwards; the rows' changes are posted interleaved.
    // Fay's store is made only after everything is queued, so her first
    // receive takes it all together.
    void deliveriesTakenTogetherApplyInOrder()
    {
        struct Change {
            DeliveryQueue::Kind kind;
            const char* text = nullptr; // of an edit or a reaction
        };
        struct Row {
            const char* name;
            std::vector<Change> changes;
            ItemPayload payload;
            bool edited;
            std::vector<std::string> reactions;
        };
        using Q = DeliveryQueue;
        const ItemPayload deleted = ItemPayload::deleted();
        const std::vector<Row> rows = {
            {"edited, then reacted to twice",
             {{Q::Edit, "first, edited"}, {Q::Reaction, "👍"}, {Q::Reaction, "❤"}},
             ItemPayload::text("first, edited"), true, {"❤"}}, // the later reaction replaces the earlier
            {"reacted to, then edited", {{Q::Reaction, "😀"}, {Q::Edit, "second, edited"}},
             ItemPayload::text("second, edited"), true, {"😀"}},
            {"reacted to, then deleted for everyone", {{Q::Reaction, "👍"}, {Q::Removal}}, deleted, false, {}},
            {"deleted for everyone, then reacted to", {{Q::Removal}, {Q::Reaction, "👍"}}, deleted, false, {}},
        };
        const std::shared_ptr<Session> fay = openProfile("fay");
        const Uuid to = fay->account();
        std::vector<Uuid> ids;
        for (const Row& row : rows) {
            ids.push_back(Uuid::random());
            ByteWriter body;
            body.writeI64(1700000000000000 + int64_t(ids.size()));
            body.writeBool(false);
            body.writeOptionPresent(false);
            body.writeBytes({});
            ItemPayload::text(row.name).write(body);
            post(*m_ann, to, Q::Item, ids.back(), body.bytes());
        }
        for (size_t step = 0; step < 3; ++step) {
            for (size_t i = 0; i < rows.size(); ++i) {
                if (step >= rows[i].changes.size())
                    continue;
                const Change& change = rows[i].changes[step];
                ByteWriter body;
                if (change.kind == Q::Edit)
                    body.writeText(change.text);
                else if (change.kind == Q::Reaction)
                    body.writeOptionalText(std::string(change.text));
                post(*m_ann, to, change.kind, ids[i], body.bytes());
            }
        }

        ConversationStore& store = *ConversationStore::of(fay);
        store.receive();
        const std::vector<ConversationItemData> items = itemsOf(store, m_ann->account());
        QCOMPARE(items.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            QVERIFY2(items[i].id == ids[i], row.name);
            QVERIFY2(items[i].payload == row.payload, row.name);
            QVERIFY2(items[i].edited == row.edited, row.name);
            std::vector<std::string> reactions;
            for (const auto& reaction : items[i].reactions)
                reactions.push_back(reaction.second);
            QVERIFY2(reactions == row.reactions, row.name);
        }
    }

    // The same through the stores' own commands, on both sides: a reaction
    // outlives an edit, a delete for everyone takes every reaction with it,
    // and a deleted item takes no new one.
    void reactionsFollowEditsAndDeletionsForEveryone()
    {
        ConversationStore& ann = *ConversationStore::of(m_ann);
        ConversationStore& ben = *ConversationStore::of(m_ben);
        const Uuid toBen = m_ben->account(), toAnn = m_ann->account();
        const Uuid id = ann.send(toBen, ItemPayload::text("react to me"));
        const auto reactionsAt = [&](ConversationStore& store, const Uuid& conversation) {
            std::vector<std::string> texts;
            if (const std::optional<ConversationItemData> item = itemWithId(store, conversation, id))
                for (const auto& reaction : item->reactions)
                    texts.push_back(reaction.second);
            return texts;
        };
        QVERIFY(settle({&ann, &ben}, [&] { return itemWithId(ben, toAnn, id).has_value(); }));
        ben.react(toAnn, id, std::string("👍"));
        ann.react(toBen, id, std::string("😀"));
        const std::vector<std::string> both{"👍", "😀"};
        const auto bothSidesHold = [&](const std::vector<std::string>& expected) {
            const auto sorted = [](std::vector<std::string> texts) {
                std::sort(texts.begin(), texts.end());
                return texts;
            };
            return sorted(reactionsAt(ann, toBen)) == expected && sorted(reactionsAt(ben, toAnn)) == expected;
        };
        QVERIFY(settle({&ann, &ben}, [&] { return bothSidesHold(both); }));

        ann.editText(toBen, id, "react to me, edited");
        QVERIFY(settle({&ann, &ben}, [&] { return itemWithId(ben, toAnn, id)->edited; }));
        QVERIFY(bothSidesHold(both));

        ann.removeForEveryone(toBen, id);
        QCOMPARE(itemWithId(ann, toBen, id)->payload, ItemPayload::deleted());
        QVERIFY(reactionsAt(ann, toBen).empty());
        QVERIFY(settle({&ben}, [&] { return itemWithId(ben, toAnn, id)->payload == ItemPayload::deleted(); }));
        QVERIFY(reactionsAt(ben, toAnn).empty());
        QVERIFY_THROWS_EXCEPTION(CallError, ben.react(toAnn, id, std::string("❤")));
        QVERIFY_THROWS_EXCEPTION(CallError, ann.react(toBen, id, std::string("❤")));
        // A reaction of Ben's that was on its way when the item went.
        ByteWriter late;
        late.writeOptionalText(std::string("❤"));
        post(*m_ben, toAnn, DeliveryQueue::Reaction, id, late.bytes());
        ann.receive();
        QVERIFY(reactionsAt(ann, toBen).empty());
    }

    // Snapshots share an item's encoding, and lists a row's entry, while
    // nothing they show changed. A window and a list made while older ones
    // still hold theirs show each change byte for byte as ones made with none
    // alive do: an edit (also one that leaves every other column as it was),
    // the copy of the answered item inside a reply, a reaction, the read flag
    // (and the row's unread count), an edit from the peer, a removal. What
    // nothing changed is the very same bytes.
    void sharedEncodingsFollowEveryChange()
    {
        ConversationStore& ann = *ConversationStore::of(m_ann);
        ConversationStore& ben = *ConversationStore::of(m_ben);
        const Uuid toBen = m_ben->account(), toAnn = m_ann->account();
        const Uuid asked = ann.send(toBen, ItemPayload::text("asked"));
        QVERIFY(settle({&ann, &ben}, [&] { return itemWithId(ben, toAnn, asked).has_value(); }));
        const Uuid answer = ben.send(toAnn, ItemPayload::text("answer"), itemWithId(ben, toAnn, asked));
        QVERIFY(settle({&ann, &ben}, [&] { return itemWithId(ann, toBen, answer).has_value(); }));

        const auto answered = [](const ConversationItemData& reply) {
            ByteReader reader(reply.replyTo);
            return ConversationItemData::readItem(reader);
        };
        struct Step {
            const char* name;
            std::function<void()> change;
            std::function<bool(const ConversationItemData& asked, const ConversationItemData& answer)> shows;
        };
        const std::vector<Step> steps = {
            {"edited", [&] { ann.editText(toBen, asked, "asked again"); },
             [&](const auto& a, const auto& r) {
                 return a.payload == ItemPayload::text("asked again") && answered(r).payload == a.payload;
             }},
            {"edited again, no other column changes", [&] { ann.editText(toBen, asked, "asked once more"); },
             [&](const auto& a, const auto& r) {
                 return a.payload == ItemPayload::text("asked once more") && answered(r).payload == a.payload;
             }},
            {"reacted to", [&] { ann.react(toBen, asked, std::string("👍")); },
             [&](const auto& a, const auto& r) {
                 return a.reactions.size() == 1 && answered(r).reactions.size() == 1;
             }},
            {"read", [&] { ann.setLastReadForward(toBen, answer); },
             [](const auto&, const auto& r) { return r.read; }},
            {"edited by its sender",
             [&] {
                 ben.editText(toAnn, answer, "answer, edited");
                 QVERIFY(settle({&ann, &ben}, [&] { return itemWithId(ann, toBen, answer)->edited; }));
             },
             [](const auto&, const auto& r) { return r.payload == ItemPayload::text("answer, edited"); }},
            {"removed for everyone", [&] { ann.removeForEveryone(toBen, asked); },
             [&](const auto& a, const auto& r) {
                 return a.payload == ItemPayload::deleted() && answered(r).payload == ItemPayload::deleted();
             }},
        };

        const auto itemIn = [](const ConversationStore::Window& window, const Uuid& id) {
            for (const ConversationStore::SharedItem& encoded : window.items) {
                if (const ConversationItemData item = decoded(encoded); item.id == id)
                    return item;
            }
            throw std::runtime_error("the item is not in the window");
        };
        const auto entryOf = [&](const std::vector<ConversationStore::ListRow>& rows) {
            for (const ConversationStore::ListRow& row : rows) {
                if (row.uid == toBen)
                    return row.entry;
            }
            throw std::runtime_error("the conversation is not listed");
        };
        ConversationStore::Window held = ann.window(toBen, std::nullopt, 1000);
        std::vector<ConversationStore::ListRow> heldRows = ann.listRows();
        QVERIFY(entryOf(ann.listRows()) == entryOf(heldRows));
        const ConversationStore::Window again = ann.window(toBen, std::nullopt, 1000);
        QCOMPARE(again.items.size(), held.items.size());
        for (size_t i = 0; i < held.items.size(); ++i)
            QVERIFY(again.items[i] == held.items[i]);

        for (const Step& step : steps) {
            step.change();
            ConversationStore::Window shown = ann.window(toBen, std::nullopt, 1000);
            std::vector<std::vector<uint8_t>> shownBytes;
            for (const ConversationStore::SharedItem& encoded : shown.items)
                shownBytes.push_back(encoded->answer);
            const std::vector<uint8_t> shownEntry = *entryOf(ann.listRows());
            held = {};
            shown = {};
            heldRows.clear();
            // Nothing holds an encoding now: every item is read and encoded again.
            held = ann.window(toBen, std::nullopt, 1000);
            heldRows = ann.listRows();
            QVERIFY2(*entryOf(heldRows) == shownEntry, step.name);
            QCOMPARE(held.items.size(), shownBytes.size());
            for (size_t i = 0; i < shownBytes.size(); ++i)
                QVERIFY2(held.items[i]->answer == shownBytes[i], step.name);
            QVERIFY2(step.shows(itemIn(held, asked), itemIn(held, answer)), step.name);
        }
    }

    // A window loaded back to an older item encodes only its newest items;
    // each older one, asked, is the item as a window encoding all would
    // give it, or as it is now once it changed or went. A snapshot keeps a
    // bounded number of the older items it was asked for.
    void longWindowsEncodeOlderItemsWhenAsked()
    {
        const std::shared_ptr<ConversationStore> store = ConversationStore::of(m_ann);
        ConversationStore& ann = *store;
        const Uuid toBen = m_ben->account();
        ann.fill(toBen, 400);
        const ConversationStore::Window whole = ann.window(toBen, std::nullopt, 1000000);
        QVERIFY(whole.older.empty());
        const ConversationStore::Window loaded = ann.window(toBen, whole.firstSeq, 50);
        QCOMPARE(loaded.length, whole.length);
        QCOMPARE(loaded.first, whole.first);
        QCOMPARE(loaded.firstSeq, whole.firstSeq);
        QCOMPARE(loaded.items.size(), size_t(50));
        QCOMPARE(loaded.older.size() + loaded.items.size(), whole.items.size());
        QVERIFY(loaded.older.size() > ConversationSnapshot::kOlderKept);

        ConversationSnapshot snapshot{store, toBen, std::make_shared<ConversationView>(), loaded};
        for (size_t i = 0; i < whole.items.size(); ++i) {
            const ConversationStore::SharedItem item =
                i < loaded.older.size() ? snapshot.olderItem(i) : loaded.items[i - loaded.older.size()];
            QVERIFY2(item == whole.items[i], qPrintable(QString::number(i)));
        }
        QCOMPARE(snapshot.older->bySeq.size(), ConversationSnapshot::kOlderKept);
        QCOMPARE(snapshot.older->order.size(), ConversationSnapshot::kOlderKept);
        // The first ones asked were let go; asked again they are the same.
        QVERIFY(snapshot.olderItem(0) == whole.items[0]);

        // Three of the filled items, all among the older ones.
        const size_t at = whole.items.size() - 400;
        const Uuid reacted = decoded(whole.items[at]).id;
        const Uuid removed = decoded(whole.items[at + 1]).id;
        ann.react(toBen, reacted, std::string("👍"));
        ann.removeHere(toBen, removed);
        ConversationSnapshot later{store, toBen, std::make_shared<ConversationView>(), loaded};
        QCOMPARE(decoded(later.olderItem(at)).reactions.size(), size_t(1));
        QVERIFY(!later.olderItem(at + 1));
        QCOMPARE(decoded(later.olderItem(at + 2)).id, decoded(whole.items[at + 2]).id);
    }

    // Windows and lists taken on several threads at once while the items
    // change share one encoding store: each one decodes whole, and once the
    // threads are done a window shows, byte for byte, what one made with no
    // encoding alive shows.
    void sharedEncodingsTakenOnSeveralThreads()
    {
        ConversationStore& ann = *ConversationStore::of(m_ann);
        ConversationStore& ben = *ConversationStore::of(m_ben);
        const Uuid toBen = m_ben->account(), toAnn = m_ann->account();
        std::vector<Uuid> sent;
        std::optional<ConversationItemData> previous;
        for (int i = 0; i < 8; ++i) {
            sent.push_back(ann.send(toBen, ItemPayload::text("item " + std::to_string(i)), previous));
            previous = itemWithId(ann, toBen, sent.back());
        }
        QVERIFY(settle({&ann, &ben}, [&] { return itemWithId(ben, toAnn, sent.back()).has_value(); }));

        constexpr int kReaders = 4;
        std::latch started(kReaders);
        std::atomic<bool> changed{false};
        std::atomic<int> broken{0};
        // Each reader's last window stays alive after it ends.
        std::vector<ConversationStore::Window> kept(kReaders);
        std::vector<std::thread> readers;
        for (int r = 0; r < kReaders; ++r) {
            readers.emplace_back([&, r] {
                started.arrive_and_wait();
                // At least one round after the last change.
                for (bool last = false; !last;) {
                    last = changed.load();
                    try {
                        ConversationStore::Window& window = kept[static_cast<size_t>(r)];
                        window = ann.window(toBen, std::nullopt, 1000);
                        for (const ConversationStore::SharedItem& encoded : window.items)
                            decoded(encoded);
                        for (const ConversationStore::ListRow& row : ann.listRows()) {
                            ByteReader entry(row.entryBytes());
                            entry.readUuid();
                            ConversationItemData::readItem(entry);
                        }
                    } catch (const std::exception&) {
                        ++broken;
                    }
                }
            });
        }
        for (int i = 0; i < 8; ++i) {
            ann.editText(toBen, sent[static_cast<size_t>(i)], "edited " + std::to_string(i));
            ann.react(toBen, sent[static_cast<size_t>(7 - i)], std::string("👍"));
        }
        ann.removeForEveryone(toBen, sent[3]);
        changed = true;
        for (std::thread& reader : readers)
            reader.join();
        QCOMPARE(broken.load(), 0);

        // Taken from the encodings the readers' windows hold.
        std::vector<std::vector<uint8_t>> shown;
        for (const ConversationStore::SharedItem& encoded : ann.window(toBen, std::nullopt, 1000).items)
            shown.push_back(encoded->answer);
        kept.clear();
        // Nothing holds an encoding now: every item is read and encoded again.
        const ConversationStore::Window fresh = ann.window(toBen, std::nullopt, 1000);
        QCOMPARE(fresh.items.size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i)
            QVERIFY(fresh.items[i]->answer == shown[i]);
        const ConversationItemData last = itemWithId(ann, toBen, sent.back()).value();
        QCOMPARE(last.payload, ItemPayload::text("edited 7"));
        QCOMPARE(last.reactions.size(), size_t(1));
    }

    void groupItemsComeOnlyFromMembers()
    {
        const Uuid group = Uuid::random();
        // Known to the core only through the groups part's member lists.
        const Uuid ann = m_ann->account(), ben = m_ben->account();
        ConversationStore::setGroupMembers([group, ann, ben](Session&, const Uuid& uid) {
            return uid == group ? std::vector<Uuid>{ann, ben} : std::vector<Uuid>{};
        });
        ConversationStore& annStore = *ConversationStore::of(m_ann);
        ConversationStore& benStore = *ConversationStore::of(m_ben);

        const Uuid id = annStore.send(group, ItemPayload::text("hello group"));
        QVERIFY(settle({&annStore, &benStore}, [&] {
            const auto item = itemWithId(annStore, group, id);
            return item && item->status == ConversationItemData::Delivered;
        }));
        const ConversationItemData atBen = *itemWithId(benStore, group, id);
        QCOMPARE(atBen.sender, std::optional<Uuid>(ann));
        QCOMPARE(atBen.payload, ItemPayload::text("hello group"));

        // Cleo is no member: her item naming the group is dropped; a group
        // event line from Ann arrives.
        ByteWriter body;
        body.writeI64(1);
        body.writeBool(false);
        body.writeOptionPresent(false);
        body.writeBytes({});
        ItemPayload::text("intruder").write(body);
        post(*m_cleo, ben, DeliveryQueue::Item, Uuid::random(), body.bytes(), group);
        annStore.notify({ann, ben}, group, ItemPayload::groupNotification(ItemPayload::MemberJoined, ben, 1));
        QVERIFY(settle({&benStore}, [&] { return itemsOf(benStore, group).back().payload.tag() == ItemPayload::GroupNotification; }));
        for (const ConversationItemData& item : itemsOf(benStore, group))
            QVERIFY(item.payload != ItemPayload::text("intruder"));
        QCOMPARE(countersOf(benStore, group)->other, int64_t(1));
        ConversationStore::setGroupMembers(nullptr);
    }

    // A peer whose core skips the sender's check sends texts, edits and
    // replies over the limit: the receiving core refuses each delivery as a
    // malformed one, stores and announces nothing of it, and takes what
    // comes after it.
    void oversizedTextsFromAPeerAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("bytes");
        for (const qint64 bytes : {qint64(16) << 20, qint64(200) << 20}) {
            const QByteArray size = QByteArray::number(bytes >> 20) + " MiB";
            QTest::newRow("text " + size) << QStringLiteral("text") << bytes;
            QTest::newRow("edit " + size) << QStringLiteral("edit") << bytes;
        }
        QTest::newRow("reply 16 MiB") << QStringLiteral("reply") << (qint64(16) << 20);
        QTest::newRow("text one byte over") << QStringLiteral("text") << qint64(ConversationStore::kMaxTextBytes + 1);
        QTest::newRow("reply one byte over") << QStringLiteral("reply") << qint64(ConversationStore::kMaxTextBytes + 1);
    }

    void oversizedTextsFromAPeerAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, bytes);
        RegisteredNotificationProvider::install(&s_announcedProvider);
        ConversationStore& ann = *ConversationStore::of(m_ann);
        ConversationStore& ben = *ConversationStore::of(m_ben);
        const Uuid original = ann.send(m_ben->account(), ItemPayload::text("original"));
        QVERIFY(settle({&ann, &ben}, [&] { return itemWithId(ben, m_ann->account(), original).has_value(); }));
        const std::vector<ConversationItemData> before = itemsOf(ben, m_ann->account());

        ConversationStore::setSendLimitChecked(false);
        {
            const std::string huge(size_t(bytes), 'x');
            if (kind == QLatin1String("text")) {
                ann.send(m_ben->account(), ItemPayload::text(huge));
            } else if (kind == QLatin1String("edit")) {
                ann.editText(m_ben->account(), original, huge);
            } else {
                ConversationItemData answered = *itemWithId(ann, m_ben->account(), original);
                answered.payload = ItemPayload::text(huge);
                ann.send(m_ben->account(), ItemPayload::text("a short answer"), answered);
            }
        }
        ConversationStore::setSendLimitChecked(true);
        const Uuid marker = ann.send(m_ben->account(), ItemPayload::text("after it"));
        QVERIFY(settle({&ben}, [&] { return itemWithId(ben, m_ann->account(), marker).has_value(); }));

        std::vector<ConversationItemData> after = itemsOf(ben, m_ann->account());
        QCOMPARE(after.back().id, marker);
        after.pop_back();
        QCOMPARE(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].id, before[i].id);
            QCOMPARE(after[i].payload, before[i].payload);
            QCOMPARE(after[i].edited, before[i].edited);
        }
        // Nothing of the refused delivery was announced; the marker was.
        const auto announced = [](const std::string& text) {
            const auto messages = s_announced.read(&Announced::messages);
            return std::any_of(messages.begin(), messages.end(), [&](const auto& m) { return m.second == text; });
        };
        QVERIFY(settle({&ben}, [&] { return announced("after it"); }));
        QVERIFY(!announced(std::string(RegisteredNotificationProvider::kPreviewBytes, 'x')));
        QVERIFY(!announced("a short answer"));
        RegisteredNotificationProvider::install(nullptr);
        {
            std::lock_guard lock(s_announced.mutex);
            s_announced.messages.clear();
        }
        ann.clear(m_ben->account());
        ben.clear(m_ann->account());
    }

    // Each incoming text message is announced to the plug-in's provider
    // (entry 5) with its conversation's uid and the text; other items are
    // not.
    void incomingTextsAreAnnounced()
    {
        RegisteredNotificationProvider::install(&s_announcedProvider);
        ConversationStore& ann = *ConversationStore::of(m_ann);
        ConversationStore& ben = *ConversationStore::of(m_ben);
        ben.send(m_ann->account(), ItemPayload::text("hello Ann"));
        ben.notify({m_ann->account()}, std::nullopt, ItemPayload::text("an event line"));
        const std::pair<std::string, std::string> expected{m_ben->account().toString(), "hello Ann"};
        QVERIFY(settle({&ann}, [&] {
            const auto messages = s_announced.read(&Announced::messages);
            return std::find(messages.begin(), messages.end(), expected) != messages.end();
        }));
        ann.receive();
        const auto messages = s_announced.read(&Announced::messages);
        QCOMPARE(std::count(messages.begin(), messages.end(), expected), 1);
        for (const auto& message : messages)
            QVERIFY(message.second != "an event line");
        RegisteredNotificationProvider::install(nullptr);
        QCOMPARE(RegisteredNotificationProvider::preview(std::string(300, 'a')).size(), size_t(256));
        // A preview never ends inside a character: 255 bytes, then a
        // two-byte one.
        QCOMPARE(RegisteredNotificationProvider::preview(std::string(255, 'a') + "\xC3\xA9x").size(), size_t(255));
    }

    // Nothing is announced of a muted conversation, nor of any message or
    // mail while the user has message notifications off; the messages
    // themselves arrive as always.
    void mutedAndSwitchedOffAreNotAnnounced()
    {
        ConversationStore& ann = *ConversationStore::of(m_ann);
        ConversationStore& cleo = *ConversationStore::of(m_cleo);
        ContactBook::add(*m_cleo, m_ann->account(), {});
        ContactBook::add(*m_cleo, m_ben->account(), {});
        const uint32_t key = *SettingCatalog::idOf("settings.notifications.sound.message");
        const auto setMessageNotifications = [&](bool on) {
            SettingsStore::write(*m_cleo, {{key, SettingData::ofFlag(on).encode()}});
        };
        const std::shared_ptr<MailDatabase> mail = MailDatabase::of(*m_ben);
        const auto sendMail = [&](const std::string& subject) {
            const Uuid draft = mail->create(m_ben->account(), std::nullopt, subject);
            mail->editFields(m_ben->account(), draft, {m_ben->account(), {m_cleo->account()}, {}, {}, subject});
            mail->send(m_ben->account(), draft);
        };
        MailBalloons::check(m_cleo);
        RegisteredNotificationProvider::install(&s_announcedProvider);
        const auto announcedTexts = [] {
            std::vector<std::string> texts;
            for (const auto& message : s_announced.read(&Announced::messages))
                texts.push_back(message.second);
            for (const auto& mail : s_announced.read(&Announced::mails))
                texts.push_back(mail[3]);
            return texts;
        };
        const auto receive = [&](const char* text) {
            const Uuid id = ann.send(m_cleo->account(), ItemPayload::text(text));
            QVERIFY(settle({&cleo}, [&] { return itemWithId(cleo, m_ann->account(), id).has_value(); }));
        };
        const auto announced = [&](const std::string& text) {
            const std::vector<std::string> texts = announcedTexts();
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        };

        ContactBook::setMuted(*m_cleo, m_ann->account(), true);
        receive("while muted");
        ContactBook::setMuted(*m_cleo, m_ann->account(), false);
        setMessageNotifications(false);
        receive("while switched off");
        sendMail("mail while switched off");
        MailBalloons::check(m_cleo);
        setMessageNotifications(true);
        MailBalloons::check(m_cleo);
        receive("announced again");
        sendMail("mail announced again");
        MailBalloons::check(m_cleo);

        QVERIFY(!announced("while muted"));
        QVERIFY(!announced("while switched off"));
        QVERIFY(!announced("mail while switched off"));
        QVERIFY(announced("announced again"));
        QVERIFY(announced("mail announced again"));
        RegisteredNotificationProvider::install(nullptr);
        {
            std::lock_guard lock(s_announced.mutex);
            s_announced.messages.clear();
            s_announced.mails.clear();
        }
        SettingsStore::write(*m_cleo, {{key, SettingData::reset().encode()}});
        ann.clear(m_cleo->account());
        cleo.clear(m_ann->account());
    }

    // A new mail in the inbox is announced once (entry 8, its key the
    // mail's id, its target the thread), mail there before the first look
    // is not, and the balloon is withdrawn (entry 9) once the mail is read.
    void newMailIsAnnouncedAndWithdrawnOnceRead()
    {
        const std::shared_ptr<MailDatabase> mail = MailDatabase::of(*m_ben);
        const auto sendMail = [&](const std::string& subject) {
            const Uuid draft = mail->create(m_ben->account(), std::nullopt, subject);
            mail->editFields(m_ben->account(), draft, {m_ben->account(), {m_cleo->account()}, {}, {}, subject});
            mail->send(m_ben->account(), draft);
        };
        sendMail("before the first look");
        // The first look (the core's own thread looks too once a provider
        // listens) only learns what is there.
        MailBalloons::check(m_cleo);
        RegisteredNotificationProvider::install(&s_announcedProvider);
        MailBalloons::check(m_cleo);
        QVERIFY(s_announced.read(&Announced::mails).empty());

        sendMail("Lunch?");
        MailBalloons::check(m_cleo);
        MailBalloons::check(m_cleo);
        const auto mails = s_announced.read(&Announced::mails);
        QCOMPARE(mails.size(), size_t(1));
        const std::vector<MailRecord> inbox =
            MailDatabase::of(*m_cleo)->mails(m_cleo->account(), {MailFolder::Inbox, {}});
        const auto lunch = std::find_if(inbox.begin(), inbox.end(), [](const MailRecord& m) { return m.subject == "Lunch?"; });
        QVERIFY(lunch != inbox.end());
        QCOMPARE(mails[0], (std::vector<std::string>{"ben User", lunch->thread.toString(), lunch->id.toString(), "Lunch?"}));

        QVERIFY(s_announced.read(&Announced::withdrawn).empty());
        MailDatabase::of(*m_cleo)->setRead(m_cleo->account(), lunch->id, true);
        MailBalloons::check(m_cleo);
        QCOMPARE(s_announced.read(&Announced::withdrawn), std::vector<std::string>{lunch->id.toString()});
        RegisteredNotificationProvider::install(nullptr);
    }

    // Marking an item read, a reaction and a receipt change the item's small
    // row: not one page of a long payload (a text of 4 MiB, as a core that
    // did not bound texts stored it) is read or written for them.
    void stateChangesLeaveALongPayloadAlone()
    {
        ConversationStore& ann = *ConversationStore::of(m_ann);
        const Uuid toCleo = m_cleo->account(), toAnn = m_ann->account();
        const std::string longText(4 << 20, 'x');
        const Uuid received = ann.append(toCleo, {.payload = ItemPayload::text(longText), .sender = toCleo});
        const Uuid sent = ann.append(toCleo, {.payload = ItemPayload::text(longText),
                                              .direction = ConversationItemData::Outgoing,
                                              .status = ConversationItemData::Sent});
        const auto fromCleo = [&](DeliveryQueue::Kind kind, const Uuid& item, const std::optional<std::string>& text) {
            ByteWriter body;
            if (kind == DeliveryQueue::Reaction)
                body.writeOptionalText(text);
            post(*m_cleo, toAnn, kind, item, body.bytes());
            ann.receive();
        };
        struct Step {
            const char* name;
            std::function<void()> change;
            std::function<bool()> shows;
        };
        const std::vector<Step> steps = {
            {"read", [&] { ann.setLastReadForward(toCleo, received); },
             [&] { return itemWithId(ann, toCleo, received)->read; }},
            {"reacted to", [&] { ann.react(toCleo, received, std::string("👍")); },
             [&] { return itemWithId(ann, toCleo, received)->reactions.size() == 1; }},
            {"a peer's reaction", [&] { fromCleo(DeliveryQueue::Reaction, received, "🎉"); },
             [&] { return itemWithId(ann, toCleo, received)->reactions.size() == 2; }},
            {"delivered", [&] { fromCleo(DeliveryQueue::Receipt, sent, std::nullopt); },
             [&] { return itemWithId(ann, toCleo, sent)->status == ConversationItemData::Delivered; }},
        };
        // The payload's pages; the item rows, indexes and the other stores'
        // rounds take a few.
        const int64_t payloadPages = int64_t(longText.size()) / 4096;
        for (const Step& step : steps) {
            const int64_t before = m_ann->db().pagesFetched();
            step.change();
            const int64_t fetched = m_ann->db().pagesFetched() - before;
            QVERIFY2(fetched < payloadPages / 8, (std::string(step.name) + ": " + std::to_string(fetched) + " pages").c_str());
            QVERIFY2(step.shows(), step.name);
        }
        QCOMPARE(itemWithId(ann, toCleo, received)->payload.textContents(), std::optional(longText));
        ann.clear(toCleo);
    }

    void aSessionEndedAtTheServiceSendsNothing()
    {
        // Eve signs in on another profile: this profile's session is no longer
        // the account's, so a send fails, and the item stays pending here
        // instead of being reported as sent.
        const std::shared_ptr<Session> eve = openProfile("eve");
        ConversationStore& store = *ConversationStore::of(eve);
        QCOMPARE(m_service->signin("eve", "eve-Pass").outcome, OnboardOutcome::Success);
        QVERIFY_THROWS_EXCEPTION(CallError, store.send(m_ben->account(), ItemPayload::text("too late")));
        const std::vector<ConversationItemData> items = itemsOf(store, m_ben->account());
        QCOMPARE(items.size(), size_t(1));
        QCOMPARE(items[0].status, ConversationItemData::Pending);
        store.receive();
        QCOMPARE(itemsOf(store, m_ben->account())[0].status, ConversationItemData::Pending);
    }
};

MERVANTA_TEST_GUILESS_MAIN(ConversationStoreTest)
#include "conversation_store_test.moc"
