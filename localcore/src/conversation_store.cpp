/*
 * Keeps a profile's conversations in its SQLite database, turns them into encoded answers, and
 * exchanges changes with other accounts through a delivery queue. A command takes m_mutex, changes
 * the database under the session's mutex, publishes the conversation to its followers and, where
 * others are concerned, posts a delivery. One background thread takes deliveries in for the open
 * stores, applies them in the same way and hands pending items over again. Where both mutexes are
 * held, m_mutex is taken first. Encodings are shared and cached by sequence number, so a change of
 * payload must also call forgetEncodings.
 */
#include "conversation_store.h"

#include "call_error.h"
#include "attachment_store.h"
#include "contact_book.h"
#include "decode_error.h"
#include "messaging_abi.h"
#include "sqlite_statement.h"
#include "mail_balloons.h"
#include "registered_notification_provider.h"
#include "wall_clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace localcore {

namespace {

// AUTOINCREMENT matters: a sequence number is not given out again after its item is deleted, so
// caches keyed by it and windows that start at it cannot meet a different item. The triggers keep
// item_count and the payload rows in step with inserts and deletes, so code that deletes items
// need not touch either. Reactions and outbox rows have no such trigger and must be deleted by
// hand.
constexpr const char* kConversationSchema = R"(
CREATE TABLE IF NOT EXISTS conversations(
    uid TEXT PRIMARY KEY,
    hidden INTEGER NOT NULL DEFAULT 0,
    item_count INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS conversation_items(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    conversation TEXT NOT NULL,
    id TEXT NOT NULL UNIQUE,
    sender TEXT,
    direction INTEGER NOT NULL,
    status INTEGER NOT NULL,
    edited INTEGER NOT NULL DEFAULT 0,
    forwarded INTEGER NOT NULL DEFAULT 0,
    timestamp INTEGER NOT NULL,
    kind INTEGER NOT NULL,
    missed INTEGER NOT NULL DEFAULT 0,
    read INTEGER NOT NULL,
    reply_id TEXT,
    reply BLOB);
CREATE INDEX IF NOT EXISTS conversation_items_in_order ON conversation_items(conversation, seq);
CREATE INDEX IF NOT EXISTS conversation_items_unread ON conversation_items(conversation)
    WHERE direction = 0 AND read = 0;
CREATE TRIGGER IF NOT EXISTS conversation_items_counted AFTER INSERT ON conversation_items BEGIN
    INSERT OR IGNORE INTO conversations(uid) VALUES (NEW.conversation);
    UPDATE conversations SET item_count = item_count + 1 WHERE uid = NEW.conversation;
END;
CREATE TRIGGER IF NOT EXISTS conversation_items_uncounted AFTER DELETE ON conversation_items BEGIN
    UPDATE conversations SET item_count = item_count - 1 WHERE uid = OLD.conversation;
END;
-- An item's payload (sealed) in a row of its own: changing an item's state
-- (read, delivered) rewrites the small item row, never a payload of any size.
CREATE TABLE IF NOT EXISTS conversation_payloads(
    seq INTEGER PRIMARY KEY,
    payload BLOB NOT NULL);
CREATE TRIGGER IF NOT EXISTS conversation_items_payload_dropped AFTER DELETE ON conversation_items BEGIN
    DELETE FROM conversation_payloads WHERE seq = OLD.seq;
END;
CREATE TABLE IF NOT EXISTS conversation_reactions(
    item TEXT NOT NULL,
    user TEXT NOT NULL,
    reaction TEXT NOT NULL,
    PRIMARY KEY(item, user));
CREATE TABLE IF NOT EXISTS conversation_outbox(
    item TEXT NOT NULL,
    recipient TEXT NOT NULL,
    PRIMARY KEY(item, recipient));
)";

// StoredRow::read takes these columns by position: the payload is 9, read is 10, reply_id is 11
// and reply is 12. A column added or moved here must be moved there as well.
constexpr const char* kItemColumns =
    "seq, conversation, id, sender, direction, status, edited, forwarded, timestamp, "
    "(SELECT payload FROM conversation_payloads p WHERE p.seq = conversation_items.seq), read, reply_id, reply";

// The columns a RowHead holds, in its order.
constexpr const char* kHeadColumns =
    "seq, conversation, id, sender, direction, status, edited, forwarded, timestamp, read, reply_id, kind";

// Reply chains are rebuilt from this profile's own items down to this depth;
// deeper targets keep the bytes they arrived with.
constexpr int kMaxReplyDepth = 16;

// Refuses a text longer than a message may be. The service refuses them too:
// a peer's client would otherwise have to take in and lay out a text of any
// size.
std::atomic<bool> s_sendLimitChecked{true};

// Counts bytes, not characters, so text outside ASCII reaches the limit with fewer characters. A
// text of exactly kMaxTextBytes passes. The check can be switched off for the process, which
// leaves the limit on received texts in force.
void requireTextWithinLimit(size_t bytes)
{
    if (bytes > ConversationStore::kMaxTextBytes && s_sendLimitChecked.load())
        throw CallError::coreError("the text is too long: " + std::to_string(bytes) + " bytes, at most "
                                   + std::to_string(ConversationStore::kMaxTextBytes));
}

// A peer's core may skip the check its sender makes: a delivered text over
// the limit is refused like a malformed delivery, before anything is stored
// or announced.
void requireReceivedTextWithinLimit(const ItemPayload& payload)
{
    // Payloads without text contents pass untouched. The DecodeError makes receiveLocked drop this
    // one delivery and go on with the next.
    if (const std::optional<std::string> text = payload.textContents(); text && text->size() > ConversationStore::kMaxTextBytes)
        throw DecodeError("a delivered text is over the limit: " + std::to_string(text->size()) + " bytes");
}

// The open stores, and the thread that takes deliveries for them (and looks
// for new mail when the plug-in listens): every quarter second, and at once
// after a delivery was posted in this process.
struct StoreRegistry {
    // Guards the fields below. It must not be held while a store works: receive() can post a
    // delivery, and post() takes this mutex again through wakeReceivers().
    std::mutex mutex;
    // Signalled when a round should start at once or the thread should end; `woken` and `stopping`
    // tell the waiter which.
    std::condition_variable wake;
    // Shared ownership keeps a store alive until the watcher finds its session closed and removes
    // it.
    std::vector<std::shared_ptr<ConversationStore>> stores;
    // Supplies the members of a group; while none is set, each group counts as having no members.
    ConversationStore::GroupMembers groupMembers;
    // Set when the thread is started and not cleared again, so one process starts it at most once.
    bool watching = false;
    bool stopping = false;
    // Remembers a wake-up that comes while the watcher is busy outside the lock; without it that
    // signal would be lost and the delivery would wait for the next timeout.
    bool woken = false;
};

StoreRegistry& storeRegistry()
{
    // Never freed: the watcher may still run while the process ends.
    static auto* instance = new StoreRegistry;
    return *instance;
}

// The flag is set under the mutex, so the watcher cannot test it and fall asleep between the
// change and the notification.
void wakeReceivers()
{
    StoreRegistry& r = storeRegistry();
    std::lock_guard lock(r.mutex);
    r.woken = true;
    r.wake.notify_all();
}

// Body of the background thread. Each round waits for a signal or the timeout, drops stores of
// closed sessions, then lets the remaining ones receive with the registry unlocked.
void watch()
{
    StoreRegistry& r = storeRegistry();
    std::unique_lock lock(r.mutex);
    while (!r.stopping) {
        // A timeout is no special case: the round runs whether the predicate became true or 250 ms
        // went by, which also picks up deliveries posted by other processes.
        r.wake.wait_for(lock, std::chrono::milliseconds(250), [&r] { return r.stopping || r.woken; });
        if (r.stopping)
            break;
        // Cleared before the stores are served, so a wake-up during the round stays set and starts
        // the next one without a wait.
        r.woken = false;
        std::erase_if(r.stores, [](const auto& store) { return store->session().isClosed(); });
        // The copy keeps the stores alive and the list stable while the lock is released, since
        // of() may add a store meanwhile.
        const std::vector<std::shared_ptr<ConversationStore>> stores = r.stores;
        lock.unlock();
        for (const auto& store : stores) {
            // Caught for each store separately, so one that fails does not keep the others from
            // their deliveries or end the thread.
            try {
                store->receive();
                // New and read mail, announced only to a plug-in that
                // listens.
                if (RegisteredNotificationProvider::installed())
                    MailBalloons::check(store->sharedSession());
            } catch (const std::exception&) {
                // Busy or unreachable for now; tried again next round.
            }
        }
        lock.lock();
    }
}

// Its destructor runs with the static objects at process exit and asks the watcher to stop. The
// thread is detached and not joined, so it may still be running afterwards.
struct StopWatchingAtExit {
    ~StopWatchingAtExit()
    {
        StoreRegistry& r = storeRegistry();
        std::lock_guard lock(r.mutex);
        r.stopping = true;
        r.wake.notify_all();
    }
} s_stopWatchingAtExit;

// A missing text and one that does not parse both give no value, so a damaged optional column
// reads as an absent one.
std::optional<Uuid> optionalUuid(const std::optional<std::string>& text)
{
    return text ? Uuid::parse(*text) : std::nullopt;
}

void bindOptional(SqliteStatement& statement, int index, const std::optional<Uuid>& uuid)
{
    if (uuid)
        statement.bind(index, uuid->toString());
    else
        statement.bindNull(index);
}

// Earlier builds kept each payload in its item's row.
bool itemsHoldPayloads(SqliteDatabase& db)
{
    SqliteStatement select =
        db.prepare("SELECT 1 FROM pragma_table_info('conversation_items') WHERE name = 'payload'");
    return select.step();
}

// Puts an item's sealed payload in place of the one it had: the bytes are
// written in pieces into a blob of their size, so no copy of a whole record
// is made on the way.
void storePayload(SqliteDatabase& db, int64_t seq, std::span<const uint8_t> sealedPayload)
{
    // The row is first made with a zero-filled blob of the final size, because writing in pieces
    // cannot change a blob's length. Callers run this inside a transaction together with the
    // item's other changes; otherwise a reader could meet the zeros or a payload that does not fit
    // its row.
    db.prepare("INSERT INTO conversation_payloads(seq, payload) VALUES (?1, zeroblob(?2))"
               " ON CONFLICT(seq) DO UPDATE SET payload = excluded.payload")
        .bind(1, seq)
        .bind(2, static_cast<int64_t>(sealedPayload.size()))
        .run();
    db.writeBlob("conversation_payloads", "payload", seq, sealedPayload);
}

} // namespace

// A whole item as stored, with its payload and answered item already opened. Reading one decrypts
// the payload, whatever its size, so code that needs only the columns uses headOf() and RowHead
// instead.
struct ConversationStore::StoredRow {
    int64_t seq = 0;
    Uuid conversation;
    ConversationItemData item;
    std::optional<Uuid> replyId;

    // Payload and reply are sealed with the profile key.
    static StoredRow read(const SqliteStatement& s, const Crypto::Key& key)
    {
        StoredRow row;
        row.seq = s.integer(0);
        row.conversation = Uuid::parse(s.text(1)).value_or(Uuid());
        row.item.id = Uuid::parse(s.text(2)).value_or(Uuid());
        row.item.sender = optionalUuid(s.optionalText(3));
        // A stored value other than Outgoing reads as Incoming, so an unexpected number never
        // makes an item the user's own.
        row.item.direction = s.integer(4) == ConversationItemData::Outgoing ? ConversationItemData::Outgoing
                                                                            : ConversationItemData::Incoming;
        const int64_t status = s.integer(5);
        // The number is checked against kStatusCount before the cast, since an enum value outside
        // the list would reach code that switches on it or encodes it.
        row.item.status = status >= 0 && status < ConversationItemData::kStatusCount
                              ? static_cast<ConversationItemData::Status>(status)
                              : ConversationItemData::BadContents;
        row.item.edited = s.integer(6) != 0;
        row.item.forwarded = s.integer(7) != 0;
        row.item.timestamp = s.integer(8);
        // A payload that cannot be opened or parsed does not fail the read: the item takes a
        // deleted payload and the status BadContents, so one damaged row leaves the rest of the
        // conversation readable.
        try {
            std::optional<std::vector<uint8_t>> payload = Crypto::open(key, s.blob(9));
            if (!payload)
                throw DecodeError("the stored payload does not open with the profile key");
            row.item.payload = ItemPayload::fromBytes(std::move(*payload));
        } catch (const DecodeError&) {
            row.item.payload = ItemPayload::deleted();
            row.item.status = ConversationItemData::BadContents;
        }
        row.item.read = s.integer(10) != 0;
        row.replyId = optionalUuid(s.optionalText(11));
        // An answered item that does not open becomes empty bytes, the same as no quoted copy; the
        // reply's identifier is kept.
        if (!s.isNull(12))
            row.item.replyTo = Crypto::open(key, s.blob(12)).value_or(std::vector<uint8_t>());
        return row;
    }
};

// Positions follow kHeadColumns, which has no payload, so `read` is column 9 here and not 10.
// Direction and status stay raw numbers; encodedItem() brings them into range when it builds the
// item.
ConversationStore::RowHead ConversationStore::RowHead::fromRow(const SqliteStatement& s)
{
    RowHead head;
    head.seq = s.integer(0);
    head.conversation = Uuid::parse(s.text(1)).value_or(Uuid());
    head.id = Uuid::parse(s.text(2)).value_or(Uuid());
    head.sender = optionalUuid(s.optionalText(3));
    head.direction = s.integer(4);
    head.status = s.integer(5);
    head.edited = s.integer(6) != 0;
    head.forwarded = s.integer(7) != 0;
    head.timestamp = s.integer(8);
    head.read = s.integer(9) != 0;
    head.replyId = optionalUuid(s.optionalText(10));
    head.kind = s.integer(11);
    return head;
}

// Applies to the whole process, not to one store; the flag is atomic because senders read it
// without a lock.
void ConversationStore::setSendLimitChecked(bool checked)
{
    s_sendLimitChecked.store(checked);
}

void ConversationStore::setGroupMembers(GroupMembers members)
{
    StoreRegistry& r = storeRegistry();
    std::lock_guard lock(r.mutex);
    r.groupMembers = std::move(members);
}

// Gives the one store of a session, making it at first use. Two threads may both make one; the
// second search under the lock lets the first to register win, and the other's store is dropped.
// One store per session matters because m_mutex and the encoding caches live in it.
std::shared_ptr<ConversationStore> ConversationStore::of(const std::shared_ptr<Session>& session)
{
    session->requireOpen();
    StoreRegistry& r = storeRegistry();
    std::shared_ptr<ConversationStore> store;
    {
        // Sessions are compared by pointer, so two Session objects for the same account get a
        // store each.
        std::lock_guard lock(r.mutex);
        for (const auto& open : r.stores) {
            if (open->m_session == session)
                return open;
        }
    }
    // Made outside the registry's lock: it opens databases.
    auto made = std::make_shared<ConversationStore>(session);
    {
        std::lock_guard lock(r.mutex);
        for (const auto& open : r.stores) {
            if (open->m_session == session)
                return open;
        }
        r.stores.push_back(made);
        if (!r.watching) {
            // The registry lives as long as the process, and so may the thread.
            r.watching = true;
            std::thread(watch).detach();
        }
        // Wakes the watcher so deliveries that waited while the session was closed are taken at
        // once, not after the timeout.
        r.woken = true;
        r.wake.notify_all();
    }
    return made;
}

// Creates the tables before looking for old payload columns, because the move below writes into
// conversation_payloads. The session's mutex is held throughout, so no other call in this process
// sees a half-moved database.
ConversationStore::ConversationStore(std::shared_ptr<Session> session)
    : m_session(std::move(session)), m_queue(DeliveryQueue::of(m_session->service()))
{
    std::lock_guard lock(m_session->mutex());
    SqliteDatabase& db = m_session->db();
    db.exec(kConversationSchema);
    // Payloads an earlier build kept in the item rows move to rows of their
    // own, once (asked again inside the transaction: another process may
    // have moved them meanwhile).
    if (itemsHoldPayloads(db)) {
        // Copying the payloads and dropping their column share one transaction: a crash between
        // them leaves the old layout whole, and the next start moves everything again.
        db.transaction([&] {
            if (!itemsHoldPayloads(db))
                return;
            db.exec("INSERT OR REPLACE INTO conversation_payloads(seq, payload)"
                    " SELECT seq, payload FROM conversation_items");
            db.exec("ALTER TABLE conversation_items DROP COLUMN payload");
        });
        // Runs after the transaction, as SQLite cannot checkpoint while the same connection still
        // has a write open.
        db.checkpoint();
    }
}

DeliveryQueue& ConversationStore::queue()
{
    return *m_queue;
}

// Tells both kinds of followers: lists listen to "conversations" and an open conversation to its
// own topic. The strings must match those given to follow(), or streams stop getting new
// snapshots.
void ConversationStore::publish(const Uuid& conversation)
{
    m_session->feed().publish("conversations");
    m_session->feed().publish("conversation:" + conversation.toString());
}

// --- reading ---

std::optional<ConversationStore::StoredRow> ConversationStore::rowOf(const Uuid& itemId)
{
    // The session's mutex covers the whole read, decryption included, because StoredRow::read
    // takes its values from the live statement.
    std::lock_guard lock(m_session->mutex());
    SqliteStatement select =
        m_session->db().prepare(std::string("SELECT ") + kItemColumns + " FROM conversation_items WHERE id = ?1");
    select.bind(1, itemId.toString());
    if (!select.step())
        return std::nullopt;
    return StoredRow::read(select, m_session->key());
}

// Item identifiers are unique across conversations, so the lookup is by item alone and the
// conversation is compared afterwards. An item of another conversation gives the same error as a
// missing one.
ConversationStore::StoredRow ConversationStore::requireItem(const Uuid& conversation, const Uuid& itemId)
{
    std::optional<StoredRow> row = rowOf(itemId);
    if (!row || row->conversation != conversation)
        throw CallError::coreError("the conversation has no item with this id");
    return *row;
}

// Looks an item up by its identifier without reading its payload or quoted reply, so the cost does
// not grow with the size of the message.
std::optional<ConversationStore::RowHead> ConversationStore::headOf(const Uuid& itemId)
{
    std::lock_guard lock(m_session->mutex());
    SqliteStatement select =
        m_session->db().prepare(std::string("SELECT ") + kHeadColumns + " FROM conversation_items WHERE id = ?1");
    select.bind(1, itemId.toString());
    if (!select.step())
        return std::nullopt;
    return RowHead::fromRow(select);
}

// Gives the encoded answer for an item, shared with earlier callers when nothing it shows has
// changed. It gathers the reactions and the answered item, compares them with the cached entry,
// and otherwise encodes anew, taking the payload from the earlier encoding if one is still alive.
// Of several threads asking for one item, one encodes and the others wait. No lock is held while
// decrypting payloads or encoding.
ConversationStore::SharedItem ConversationStore::encodedItem(const RowHead& head, int depth)
{
    CachedEncoding made;
    made.head = head;
    {
        std::lock_guard lock(m_session->mutex());
        // Ordering by rowid keeps reactions in the order users first reacted: a changed reaction
        // updates its row in place and keeps its position. A steady order also matters to the
        // cache, which compares the lists element by element.
        SqliteStatement select = m_session->db().prepare(
            "SELECT user, reaction FROM conversation_reactions WHERE item = ?1 ORDER BY rowid");
        select.bind(1, head.id.toString());
        while (select.step()) {
            if (const std::optional<Uuid> user = Uuid::parse(select.text(0)))
                if (const std::optional<std::vector<uint8_t>> reaction = Crypto::open(m_session->key(), select.blob(1)))
                    made.reactions.emplace_back(*user, std::string(reaction->begin(), reaction->end()));
        }
    }
    // The answered item as this profile has it now, else as it arrived.
    SharedItem answered;
    // Done before this item is marked as being encoded, so a thread never waits for one item while
    // others wait for it on another; replies that pointed at each other would otherwise block. The
    // depth limit ends such a circle: at depth 16 the stored bytes are used instead.
    if (head.replyId && depth < kMaxReplyDepth) {
        if (const std::optional<RowHead> target = headOf(*head.replyId))
            answered = encodedItem(*target, depth + 1);
    }
    made.answered = answered;
    made.answers = answered != nullptr;
    // Compares the control blocks, which works for expired pointers too. A weak pointer keeps its
    // control block alive, so a new encoding cannot be mistaken for a freed one at the same
    // address.
    const auto sameOwner = [](const std::weak_ptr<const EncodedItem>& a, const std::weak_ptr<const EncodedItem>& b) {
        return !a.owner_before(b) && !b.owner_before(a);
    };

    // An earlier encoding of the item: the answer when nothing it shows
    // changed, else still the source of its payload (an entry is dropped
    // when the payload changes).
    SharedItem earlier;
    uint64_t generation = 0;
    {
        std::unique_lock lock(m_encodingsMutex);
        for (;;) {
            const auto known = m_encodings.find(head.seq);
            if (known != m_encodings.end()) {
                // The entry holds only a weak pointer: an encoding lives as long as some snapshot
                // or list uses it, and the cache by itself keeps none in memory.
                const CachedEncoding& cached = known->second;
                earlier = cached.encoded.lock();
                // Status, edits, read marks and the like are part of the head, and reactions and
                // the answered item are compared beside it. That is why commands that change only
                // those need not call forgetEncodings().
                if (earlier && cached.head == head && cached.reactions == made.reactions &&
                    cached.answers == made.answers && (!made.answers || sameOwner(cached.answered, made.answered)))
                    return earlier;
            }
            if (!m_encoding.contains(head.seq))
                break;
            // Let go before waiting, so a sleeping thread does not keep an outdated encoding
            // alive; the loop looks the entry up again after each wake-up and may find the other
            // thread's result ready.
            earlier.reset();
            m_encoded.wait(lock);
        }
        // The mark and the generation are taken under one lock, before the payload is read. A
        // payload change from here on raises the generation, which the check at the end notices.
        m_encoding.insert(head.seq);
        generation = m_encodingGeneration;
    }
    // Removes the mark on every way out, exceptions included; a mark left behind would make later
    // callers for this item wait forever.
    struct Done {
        ConversationStore& store;
        int64_t seq;
        ~Done()
        {
            std::lock_guard lock(store.m_encodingsMutex);
            store.m_encoding.erase(seq);
            store.m_encoded.notify_all();
        }
    } done{*this, head.seq};

    ConversationItemData item;
    item.id = head.id;
    item.sender = head.sender;
    // The raw numbers from the row are brought into range by the same rules as in StoredRow::read,
    // so both ways of reading an item agree.
    item.direction = head.direction == ConversationItemData::Outgoing ? ConversationItemData::Outgoing
                                                                      : ConversationItemData::Incoming;
    item.status = head.status >= 0 && head.status < ConversationItemData::kStatusCount
                      ? static_cast<ConversationItemData::Status>(head.status)
                      : ConversationItemData::BadContents;
    item.edited = head.edited;
    item.forwarded = head.forwarded;
    item.timestamp = head.timestamp;
    item.read = head.read;
    item.reactions = made.reactions;

    std::optional<std::vector<uint8_t>> sealedReply;
    bool unreadable = false;
    // The database is skipped when the payload comes from an earlier encoding and the answered
    // item was found. Otherwise only the lacking part is read: the quoted copy, the payload or
    // both.
    if (!earlier || !answered) {
        // Read sealed under the database's lock, opened outside it.
        std::vector<uint8_t> sealedPayload;
        {
            std::lock_guard lock(m_session->mutex());
            SqliteStatement select = m_session->db().prepare("SELECT reply FROM conversation_items WHERE seq = ?1");
            select.bind(1, head.seq);
            if (select.step() && !answered && !select.isNull(0))
                sealedReply = select.blob(0);
            if (!earlier)
                sealedPayload = m_session->db().readBlob("conversation_payloads", "payload", head.seq).value_or(
                    std::vector<uint8_t>());
        }
        if (!earlier) {
            try {
                std::optional<std::vector<uint8_t>> payload = Crypto::open(m_session->key(), sealedPayload);
                if (!payload)
                    throw DecodeError("the stored payload does not open with the profile key");
                // Frees the sealed bytes now instead of at the end of the scope, so a long payload
                // is not held sealed and plain while it is parsed.
                std::vector<uint8_t>().swap(sealedPayload);
                item.payload = ItemPayload::fromBytes(std::move(*payload));
            } catch (const DecodeError&) {
                item.payload = ItemPayload::deleted();
                item.status = ConversationItemData::BadContents;
                // Remembered in the encoding because a later one may reuse its payload bytes
                // without opening them again, and could not tell the replacement from a payload
                // that was really deleted.
                unreadable = true;
            }
        }
    }
    if (answered)
        item.replyTo.assign(answered->item().begin(), answered->item().end());
    else if (sealedReply)
        item.replyTo = Crypto::open(m_session->key(), *sealedReply).value_or(std::vector<uint8_t>());
    // A payload found unreadable before stays so.
    if (earlier && earlier->unreadable)
        item.status = ConversationItemData::BadContents;
    // A view into `earlier` or `item`, not a copy; both must stay untouched until
    // writeWithPayload() has run, which is why `earlier` is reset only after that.
    const std::span<const uint8_t> payload = earlier ? earlier->payload() : std::span<const uint8_t>(item.payload.bytes());
    ByteWriter writer;
    // Sized up front so that the buffer does not grow, and copy itself, while a long payload is
    // written.
    writer.reserve(EncodedItem::kAnswerHead + 64 + payload.size() + item.replyTo.size());
    // The answer's head comes first, so a call can send the buffer as it is. Lists and replies
    // embed item() instead, which must not bring this head along.
    writer.writeU8(MESSAGING_ACTION_OK);
    writer.writeOptionPresent(true);
    auto encoded = std::make_shared<EncodedItem>();
    encoded->payloadAt = item.writeWithPayload(writer, payload);
    encoded->payloadSize = payload.size();
    encoded->unreadable = unreadable || (earlier && earlier->unreadable);
    encoded->answer = writer.take();
    made.encoded = encoded;
    earlier.reset();

    // Released before `done` is destroyed, as locals go in reverse order, so its destructor can
    // take the same mutex. The entry is therefore stored before waiting threads are woken to look
    // for it.
    std::lock_guard lock(m_encodingsMutex);
    // Bytes read before a payload changed are not kept.
    if (generation == m_encodingGeneration) {
        // Encodings no snapshot holds any more are swept now and then.
        if (m_encodings.size() >= 1024 && m_encodings.size() % 1024 == 0)
            std::erase_if(m_encodings, [](const auto& entry) { return entry.second.encoded.expired(); });
        m_encodings[head.seq] = std::move(made);
    }
    return encoded;
}

// Must follow a change of payload, once it is committed: entries are compared by head, reactions
// and answer, which a new payload alone does not alter. Without an identifier all entries go.
// Raising the generation also covers encodings still under way.
void ConversationStore::forgetEncodings(const std::optional<Uuid>& itemId)
{
    std::lock_guard lock(m_encodingsMutex);
    ++m_encodingGeneration;
    if (itemId)
        std::erase_if(m_encodings, [&](const auto& entry) { return entry.second.head.id == *itemId; });
    else
        m_encodings.clear();
}


// Builds the rows of the list, the conversation with the newest item first. The counts are read in
// one query under the session's mutex; then each newest item is encoded with the mutex released
// between rows. Hidden conversations and those without items are left out.
std::vector<ConversationStore::ListRow> ConversationStore::listRows()
{
    struct Counted {
        Uuid uid;
        int64_t newest = 0;
        int64_t unread = 0;
        int64_t missed = 0;
        int64_t other = 0;
    };
    std::vector<Counted> counted;
    {
        std::lock_guard lock(m_session->mutex());
        // Every count but the newest item's runs over the unread items only
        // (a partial index), so a long conversation costs no more than a short one.
        SqliteStatement select = m_session->db().prepare(
            "SELECT uid, newest,"
            " (SELECT COUNT(*) FROM conversation_items WHERE conversation = uid AND direction = 0 AND read = 0"
            "  AND kind IN (1, 2, 3)),"
            " (SELECT COUNT(*) FROM conversation_items WHERE conversation = uid AND direction = 0 AND read = 0"
            "  AND missed = 1),"
            " (SELECT COUNT(*) FROM conversation_items WHERE conversation = uid AND direction = 0 AND read = 0"
            "  AND kind IN (4, 5))"
            " FROM (SELECT uid, (SELECT MAX(seq) FROM conversation_items WHERE conversation = c.uid) AS newest"
            "       FROM conversations c WHERE hidden = 0)"
            " WHERE newest IS NOT NULL ORDER BY newest DESC");
        while (select.step()) {
            if (const std::optional<Uuid> uid = Uuid::parse(select.text(0)))
                counted.push_back({*uid, select.integer(1), select.integer(2), select.integer(3), select.integer(4)});
        }
    }
    std::vector<ListRow> rows;
    for (const Counted& c : counted) {
        std::optional<RowHead> last;
        {
            std::lock_guard lock(m_session->mutex());
            SqliteStatement select = m_session->db().prepare(std::string("SELECT ") + kHeadColumns +
                                                             " FROM conversation_items WHERE seq = ?1");
            select.bind(1, c.newest);
            if (select.step())
                last = RowHead::fromRow(select);
        }
        // The item may have been deleted since the counts were read, as the lock was released in
        // between; the conversation is then skipped in this list.
        if (!last)
            continue;
        ListRow row{c.uid, encodedItem(*last, 0), c.unread, c.missed, c.other, nullptr};
        // The entry is reused only when the newest item has the very same encoding and the three
        // counts are equal, so a change in one conversation leaves the bytes of the other rows
        // shared.
        const std::weak_ptr<const EncodedItem> item = row.last;
        {
            std::lock_guard lock(m_encodingsMutex);
            const auto known = m_entries.find(last->seq);
            // Neither pointer ordering before the other means that both belong to the same
            // encoding, as in encodedItem().
            if (known != m_entries.end() && !known->second.last.owner_before(item) &&
                !item.owner_before(known->second.last) && known->second.unread == c.unread &&
                known->second.missedCalls == c.missed && known->second.otherUnread == c.other)
                row.entry = known->second.entry.lock();
        }
        if (!row.entry) {
            ByteWriter entry;
            entry.reserve(EncodedItem::kAnswerHead + 20 + row.last->item().size() + 24);
            entry.writeU8(MESSAGING_ACTION_OK);
            entry.writeOptionPresent(true);
            // The order of the fields is the wire format of a list entry: identifier, item, then
            // the unread, missed and other counts.
            entry.writeUuid(c.uid.bytes());
            entry.writeRaw(row.last->item());
            entry.writeI64(c.unread);
            entry.writeI64(c.missed);
            entry.writeI64(c.other);
            row.entry = std::make_shared<const std::vector<uint8_t>>(entry.take());
            std::lock_guard lock(m_encodingsMutex);
            // Swept in the same manner as the item encodings; an entry lives only while a list row
            // still holds it.
            if (m_entries.size() >= 1024 && m_entries.size() % 1024 == 0)
                std::erase_if(m_entries, [](const auto& known) { return known.second.entry.expired(); });
            m_entries[last->seq] = {item, c.unread, c.missed, c.other, row.entry};
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Reads the part of a conversation that a stream shows, oldest item first. Without `fromSeq` it is
// the newest `count` items. With it, it is everything from that item on, where only the newest
// `count` are encoded and the rest are returned as sequence numbers in `older`.
ConversationStore::Window ConversationStore::window(const Uuid& conversation, std::optional<int64_t> fromSeq,
                                                    int64_t count)
{
    Window result;
    std::vector<RowHead> rows;
    {
        std::lock_guard lock(m_session->mutex());
        SqliteStatement length = m_session->db().prepare("SELECT item_count FROM conversations WHERE uid = ?1");
        length.bind(1, conversation.toString());
        // The triggers maintain the count, so a long conversation is not counted through. One
        // without a row has length 0.
        result.length = length.step() ? length.integer(0) : 0;
        std::optional<int64_t> encodedFrom = fromSeq;
        if (fromSeq) {
            // Every loaded item's sequence number; the newest `count` of them
            // are read whole below.
            SqliteStatement seqs = m_session->db().prepare(
                "SELECT seq FROM conversation_items WHERE conversation = ?1 AND seq >= ?2 ORDER BY seq");
            seqs.bind(1, conversation.toString()).bind(2, *fromSeq);
            while (seqs.step())
                result.older.push_back(seqs.integer(0));
            // Example: loaded items 10, 11, 14 and 15 with count 2 give encoded = 2, so
            // encodedFrom is 14, `older` shrinks to 10 and 11, and 14 and 15 are read below. At
            // least one item is encoded even for count 0.
            const size_t encoded = std::min(result.older.size(), static_cast<size_t>(std::max<int64_t>(count, 1)));
            // When no item is left from `fromSeq` on, firstSeq stays unset and the query below
            // finds nothing either.
            if (!result.older.empty()) {
                result.firstSeq = result.older.front();
                encodedFrom = result.older[result.older.size() - encoded];
            }
            result.older.resize(result.older.size() - encoded);
        }
        // The two forms differ in what ?2 means: a sequence number to start from, or a number of
        // rows. The second takes the newest rows in descending order, which the reverse below
        // turns round.
        SqliteStatement select = m_session->db().prepare(
            std::string("SELECT ") + kHeadColumns + " FROM conversation_items WHERE conversation = ?1" +
            (encodedFrom ? " AND seq >= ?2 ORDER BY seq" : " ORDER BY seq DESC LIMIT ?2"));
        select.bind(1, conversation.toString()).bind(2, encodedFrom ? *encodedFrom : std::max<int64_t>(count, 0));
        while (select.step())
            rows.push_back(RowHead::fromRow(select));
    }
    if (!fromSeq)
        std::reverse(rows.begin(), rows.end());
    // Position of the window's oldest item in the whole conversation. With length 9, two older and
    // two encoded items it is 9 - 4 = 5, so five items lie before the window.
    result.first = result.length - static_cast<int64_t>(result.older.size() + rows.size());
    if (!result.firstSeq && !rows.empty())
        result.firstSeq = rows.front().seq;
    result.items.reserve(rows.size());
    // Encoded after the session's mutex is released, since encoding decrypts and may wait for
    // another thread.
    for (const RowHead& row : rows)
        result.items.push_back(encodedItem(row, 0));
    return result;
}

// Serves older items of a snapshot when they are first asked for. It gives the item as it is now,
// and null when it has been deleted since the snapshot was made.
ConversationStore::SharedItem ConversationStore::encodedAt(int64_t seq)
{
    std::optional<RowHead> head;
    {
        std::lock_guard lock(m_session->mutex());
        SqliteStatement select =
            m_session->db().prepare(std::string("SELECT ") + kHeadColumns + " FROM conversation_items WHERE seq = ?1");
        select.bind(1, seq);
        if (select.step())
            head = RowHead::fromRow(select);
    }
    return head ? encodedItem(*head, 0) : nullptr;
}

// Finds where a window starts after growing by `count` older items. With 3, 5, 8 and 9 before the
// window and count 3, the offset is 2 and the start is 5; with count 10 no row is found and the
// oldest item, 3, is taken. A count below 1 moves by one item, and a conversation without items
// gives `fromSeq` back.
std::optional<int64_t> ConversationStore::olderStart(const Uuid& conversation, std::optional<int64_t> fromSeq,
                                                     int64_t count)
{
    std::lock_guard lock(m_session->mutex());
    SqliteStatement older = m_session->db().prepare(
        "SELECT seq FROM conversation_items WHERE conversation = ?1 AND seq < ?2 ORDER BY seq DESC LIMIT 1 OFFSET ?3");
    older.bind(1, conversation.toString())
        .bind(2, fromSeq.value_or(INT64_MAX))
        .bind(3, std::max<int64_t>(count, 1) - 1);
    if (older.step())
        return older.integer(0);
    // Fewer than `count` older items: all of them.
    SqliteStatement oldest =
        m_session->db().prepare("SELECT MIN(seq) FROM conversation_items WHERE conversation = ?1");
    oldest.bind(1, conversation.toString());
    if (oldest.step() && !oldest.isNull(0))
        return oldest.integer(0);
    return fromSeq;
}

// --- who takes part ---

std::vector<Uuid> ConversationStore::groupMembers(const Uuid& group)
{
    // The function is copied out and called without the registry's lock, so it may take its time
    // or use the registry itself.
    GroupMembers members;
    {
        StoreRegistry& r = storeRegistry();
        std::lock_guard lock(r.mutex);
        members = r.groupMembers;
    }
    return members ? members(*m_session, group) : std::vector<Uuid>();
}

// The directory is asked first, so an identifier that belongs to an account is never treated as a
// group, even if a contact says otherwise.
bool ConversationStore::isGroup(const Uuid& conversation)
{
    // A user of the directory is a person; a group is a group contact or
    // one the groups part knows members of.
    if (m_session->service().account(conversation))
        return false;
    const std::optional<ContactData> data = ContactBook::find(*m_session, conversation);
    return (data && data->kind == ContactData::Group) || !groupMembers(conversation).empty();
}

// A person is the only recipient of their conversation. In a group the user's own account is taken
// out, since the item is stored here already; a group without other members gives an empty list.
std::vector<Uuid> ConversationStore::recipientsOf(const Uuid& conversation)
{
    if (!isGroup(conversation))
        return {conversation};
    std::vector<Uuid> recipients = groupMembers(conversation);
    std::erase(recipients, m_session->account());
    return recipients;
}

// Guards what deliveries may touch: the sender must be the peer of the conversation or a member of
// the group as it is known now.
bool ConversationStore::isParticipant(const Uuid& account, const Uuid& conversation)
{
    if (account == conversation)
        return true; // the conversation between the user and that account
    const std::vector<Uuid> all = groupMembers(conversation);
    return std::find(all.begin(), all.end(), account) != all.end();
}

// The user's own account is refused even if a contact for it exists. A group passes without a
// contact as long as some members are known.
void ConversationStore::requireConversation(const Uuid& conversation)
{
    if (conversation == m_session->account() ||
        (!ContactBook::find(*m_session, conversation) && groupMembers(conversation).empty()))
        throw CallError::coreError("no contact or group has this identifier");
}

// --- writing ---

std::vector<uint8_t> ConversationStore::sealed(std::span<const uint8_t> plain) const
{
    return Crypto::seal(m_session->key(), plain);
}

std::vector<uint8_t> ConversationStore::sealedText(const std::string& text) const
{
    return sealed(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Stores the item, its payload and the recipients still to be reached in one transaction, so an
// item never exists without the list that handOver() needs. The caller holds m_mutex and publishes
// afterwards.
Uuid ConversationStore::insert(const Uuid& conversation, const StoredRow& row, const std::vector<Uuid>& recipients)
{
    const ConversationItemData& item = row.item;
    std::lock_guard lock(m_session->mutex());
    SqliteDatabase& db = m_session->db();
    db.transaction([&] {
        // Makes the conversation's row or brings a hidden one back, so a new item always shows the
        // conversation in the list again.
        db.prepare("INSERT INTO conversations(uid, hidden) VALUES (?1, 0) ON CONFLICT(uid) DO UPDATE SET hidden = 0")
            .bind(1, conversation.toString())
            .run();
        // The unique identifier makes a repeated delivery harmless: OR IGNORE then returns no row
        // and the stored item and its payload stay as they are.
        SqliteStatement statement = db.prepare(
            "INSERT OR IGNORE INTO conversation_items(conversation, id, sender, direction, status, edited, forwarded,"
            " timestamp, kind, missed, read, reply_id, reply)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13) RETURNING seq");
        statement.bind(1, conversation.toString()).bind(2, item.id.toString());
        bindOptional(statement, 3, item.sender);
        statement.bind(4, int64_t(item.direction)).bind(5, int64_t(item.status));
        statement.bind(6, int64_t(item.edited)).bind(7, int64_t(item.forwarded)).bind(8, item.timestamp);
        // The kind and the missed mark are copied out of the payload because the counts in
        // listRows() run in SQL, where the sealed payload cannot be read.
        statement.bind(9, int64_t(item.payload.tag()));
        statement.bind(10, int64_t(item.payload.isMissedCall())).bind(11, int64_t(item.read));
        bindOptional(statement, 12, row.replyId);
        if (item.replyTo.empty())
            statement.bindNull(13);
        else
            statement.bind(13, std::span<const uint8_t>(sealed(item.replyTo)));
        // No row: an item with this id is there already and stays as it is.
        if (statement.step()) {
            // Read while the RETURNING row is current, before the statement is used again.
            const int64_t seq = statement.integer(0);
            statement.run();
            storePayload(db, seq, sealed(item.payload.bytes()));
        }
        // One row for each recipient who has not confirmed the item; receipts remove them, and the
        // item counts as delivered when none is left.
        for (const Uuid& recipient : recipients) {
            db.prepare("INSERT OR IGNORE INTO conversation_outbox(item, recipient) VALUES (?1, ?2)")
                .bind(1, item.id.toString())
                .bind(2, recipient.toString())
                .run();
        }
    });
    return item.id;
}

// Adds an item to this profile only: no recipients are recorded and nothing is posted. A missing
// identifier is drawn at random, a missing time is now, and an item without a read mark counts as
// read when it is outgoing and as unread otherwise.
Uuid ConversationStore::append(const Uuid& conversation, NewItem item)
{
    std::lock_guard lock(m_mutex);
    Uuid id;
    {
        StoredRow row;
        row.item.id = item.id.value_or(Uuid::random());
        row.item.sender = item.sender;
        row.item.direction = item.direction;
        row.item.status = item.status;
        row.item.timestamp = item.timestamp.value_or(nowMicros());
        // Taken, not copied: a payload may be long.
        row.item.payload = std::move(item.payload);
        row.item.read = item.read.value_or(item.direction == ConversationItemData::Outgoing);
        id = insert(conversation, row, {});
    }
    // The plain payload is gone before the item is read back for whoever
    // follows the conversation.
    publish(conversation);
    return id;
}

// Replaces the contents of an item here without telling the peers. Returns false when the item
// does not exist, for example because the user removed it meanwhile.
bool ConversationStore::updatePayload(const Uuid& itemId, const ItemPayload& payload)
{
    std::lock_guard lock(m_mutex);
    const std::optional<StoredRow> row = rowOf(itemId);
    if (!row)
        return false;
    {
        std::lock_guard dbLock(m_session->mutex());
        SqliteDatabase& db = m_session->db();
        db.transaction([&] {
            // The kind and the missed mark change in the same transaction as the payload they were
            // taken from, so the unread counts cannot disagree with the contents.
            db.prepare("UPDATE conversation_items SET kind = ?1, missed = ?2 WHERE id = ?3")
                .bind(1, int64_t(payload.tag()))
                .bind(2, int64_t(payload.isMissedCall()))
                .bind(3, itemId.toString())
                .run();
            storePayload(db, row->seq, sealed(payload.bytes()));
        });
    }
    // Between commit and publish: followers woken by publish() would otherwise be given the cached
    // encoding with the old payload.
    forgetEncodings(itemId);
    publish(row->conversation);
    return true;
}

// Gives one delivery for several recipients to the queue and wakes the watcher, so that receivers
// in this process get it at once.
void ConversationStore::post(const std::vector<Uuid>& recipients, int32_t kind, const Uuid& item,
                             const std::optional<Uuid>& group, const std::vector<uint8_t>& body)
{
    // Comes before the session check, so a change in a group without other members needs no
    // service.
    if (recipients.empty())
        return;
    // The service takes deliveries only from the account's current session.
    if (!m_session->holdsCurrentSession())
        throw CallError::coreError("the service no longer accepts this session");
    // An item waits (pending) for recipients that have published no key yet;
    // other deliveries reach those who have one.
    const auto missing = static_cast<DeliveryQueue::Kind>(kind) == DeliveryQueue::Item ? DeliveryQueue::RefuseAll
                                                                                         : DeliveryQueue::SkipRecipient;
    queue().post(m_session->account(), recipients, static_cast<DeliveryQueue::Kind>(kind), item, group, body,
                 missing);
    wakeReceivers();
}

// Posts a stored item to the recipients still in its outbox and marks it as sent. Anything but a
// pending item is left alone, which makes repeated calls harmless. An exception from the post
// leaves the status pending, and receiveLocked() tries again.
void ConversationStore::handOver(const Uuid& itemId)
{
    const std::optional<StoredRow> row = rowOf(itemId);
    if (!row || row->item.status != ConversationItemData::Pending)
        return;
    std::vector<Uuid> recipients;
    {
        std::lock_guard lock(m_session->mutex());
        SqliteStatement select = m_session->db().prepare("SELECT recipient FROM conversation_outbox WHERE item = ?1");
        select.bind(1, itemId.toString());
        while (select.step()) {
            if (const std::optional<Uuid> recipient = Uuid::parse(select.text(0)))
                recipients.push_back(*recipient);
        }
    }
    // apply() reads these fields in exactly this order, so both must change together: time,
    // forwarded mark, optional reply identifier, quoted copy, payload, then the offers.
    ByteWriter body;
    body.writeI64(row->item.timestamp);
    body.writeBool(row->item.forwarded);
    body.writeOptionPresent(row->replyId.has_value());
    if (row->replyId)
        body.writeUuid(row->replyId->bytes());
    body.writeBytes(row->item.replyTo);
    row->item.payload.write(body);
    // What opens an attached file travels with the item, sealed to each
    // recipient like the rest of it.
    std::vector<uint8_t> offer;
    if (const std::optional<Uuid> attachment = row->item.payload.attachmentId())
        offer = AttachmentStore::offer(*m_session, *attachment);
    // A list count of 0 or 1, written even when there is no attachment, so the body has the same
    // form either way.
    body.writeListCount(offer.empty() ? 0 : 1);
    if (!offer.empty())
        body.writeBytes(offer);
    // Left empty for a person: the receiver then files the item under the sender's account, which
    // is how the same conversation is named on that side.
    const std::optional<Uuid> group = isGroup(row->conversation) ? std::optional(row->conversation) : std::nullopt;
    post(recipients, DeliveryQueue::Item, itemId, group, body.bytes());
    {
        std::lock_guard lock(m_session->mutex());
        // Only a pending item moves to sent, so a status that has gone further meanwhile is not
        // set back.
        m_session->db()
            .prepare("UPDATE conversation_items SET status = ?1 WHERE id = ?2 AND status = ?3")
            .bind(1, int64_t(ConversationItemData::Sent))
            .bind(2, itemId.toString())
            .bind(3, int64_t(ConversationItemData::Pending))
            .run();
    }
}

// Stores an outgoing item first and hands it over afterwards. If the hand-over fails the caller
// gets an error, while the item stays stored as pending and the watcher sends it later; trying
// again in the caller would make a second item.
Uuid ConversationStore::send(const Uuid& conversation, const ItemPayload& payload,
                             const std::optional<ConversationItemData>& replyTo, bool forwarded)
{
    if (const std::optional<std::string> text = payload.textContents())
        requireTextWithinLimit(text->size());
    std::lock_guard lock(m_mutex);
    m_session->requireOpen();
    // A group the user left, or a user who is gone, takes no messages.
    const std::optional<ContactData> peer = ContactBook::find(*m_session, conversation);
    if (peer && !peer->sendMessageAllowed)
        throw CallError::coreError("messages cannot be sent to this conversation");
    StoredRow row;
    row.item.id = Uuid::random();
    row.item.direction = ConversationItemData::Outgoing;
    row.item.status = ConversationItemData::Pending;
    row.item.forwarded = forwarded;
    row.item.timestamp = nowMicros();
    row.item.payload = payload;
    row.item.read = true;
    // The quoted item is stored encoded beside its identifier, so a receiver that does not hold
    // the answered item can still show it.
    if (replyTo) {
        row.replyId = replyTo->id;
        row.item.replyTo = replyTo->encoded();
    }
    const Uuid id = insert(conversation, row, recipientsOf(conversation));
    // Published twice: here so the item appears at once as pending, and after the hand-over so its
    // new status shows.
    publish(conversation);
    try {
        handOver(id);
    } catch (const CallError&) {
        // Errors that are already call errors keep their message; others are wrapped, so the
        // caller meets one type of error.
        throw;
    } catch (const std::exception& e) {
        throw CallError::coreError(std::string("the service cannot be reached: ") + e.what());
    }
    publish(conversation);
    return id;
}

// Posts an event, such as a line about a group, to the given accounts except the user's own. The
// body holds only the time and the payload, which is what apply() reads for events; nothing is
// stored here.
void ConversationStore::notify(const std::vector<Uuid>& accounts, const std::optional<Uuid>& group,
                               const ItemPayload& payload)
{
    std::lock_guard lock(m_mutex);
    std::vector<Uuid> others = accounts;
    std::erase(others, m_session->account());
    ByteWriter body;
    body.writeI64(nowMicros());
    payload.write(body);
    post(others, DeliveryQueue::Event, Uuid::random(), group, body.bytes());
}

// Writes the line into the user's own conversation and then sends it to the other members. The own
// copy carries the user's account as sender and counts as read, so it adds nothing to the unread
// total.
void ConversationStore::announceAsMember(const Uuid& group, const ItemPayload& payload)
{
    NewItem item;
    item.payload = payload;
    item.sender = m_session->account();
    item.read = true;
    append(group, item);
    notify(recipientsOf(group), group, payload);
}

// Adds `count` numbered text items from the peer, already read, in one transaction and with a
// single publish at the end. For a count of 0 or less only the conversation's row is made.
void ConversationStore::fill(const Uuid& conversation, int64_t count)
{
    std::lock_guard lock(m_mutex);
    {
        std::lock_guard dbLock(m_session->mutex());
        SqliteDatabase& db = m_session->db();
        db.transaction([&] {
            db.prepare("INSERT OR IGNORE INTO conversations(uid) VALUES (?1)").bind(1, conversation.toString()).run();
            // One start time plus the index gives each item a later time than the one before, even
            // when the clock does not advance between two rounds.
            const int64_t start = nowMicros();
            for (int64_t i = 0; i < count; ++i) {
                const ItemPayload payload = ItemPayload::text("message " + std::to_string(i + 1));
                SqliteStatement insert = db.cached(
                    "INSERT INTO conversation_items(conversation, id, sender, direction, status, timestamp,"
                    " kind, read) VALUES (?1, ?2, ?1, 0, 2, ?3, 1, 1) RETURNING seq");
                insert.bind(1, conversation.toString()).bind(2, Uuid::random().toString()).bind(3, start + i);
                if (!insert.step())
                    throw CallError::coreError("an item was not added");
                // The cached statement is reused in the next round, so its returned number is
                // taken first and the statement is then run to its end.
                const int64_t seq = insert.integer(0);
                insert.run();
                db.cached("INSERT INTO conversation_payloads(seq, payload) VALUES (?1, ?2)")
                    .bind(1, seq)
                    .bind(2, std::span<const uint8_t>(sealed(payload.bytes())))
                    .run();
            }
        });
    }
    publish(conversation);
}

// --- commands of the user ---

void ConversationStore::editText(const Uuid& conversation, const Uuid& itemId, const std::string& text)
{
    requireTextWithinLimit(text.size());
    std::lock_guard lock(m_mutex);
    // Checked under m_mutex, so the item cannot be changed by another command or a delivery of
    // this store before the edit is written.
    const StoredRow row = requireItem(conversation, itemId);
    if (row.item.direction != ConversationItemData::Outgoing)
        throw CallError::coreError("only the user's own items can be edited");
    if (row.item.payload.tag() != ItemPayload::Text)
        throw CallError::coreError("only text items can be edited");
    const ItemPayload payload = ItemPayload::text(text);
    {
        std::lock_guard dbLock(m_session->mutex());
        SqliteDatabase& db = m_session->db();
        // The edited mark and the new text are committed together. The kind stays as it is, since
        // only text items get this far.
        db.transaction([&] {
            db.prepare("UPDATE conversation_items SET edited = 1 WHERE id = ?1").bind(1, itemId.toString()).run();
            storePayload(db, row.seq, sealed(payload.bytes()));
        });
    }
    forgetEncodings(itemId);
    publish(conversation);
    // The receiving side reads a single text for an edit and finds the item by the identifier that
    // travels beside the body.
    ByteWriter body;
    body.writeText(text);
    post(recipientsOf(conversation), DeliveryQueue::Edit, itemId,
         isGroup(conversation) ? std::optional(conversation) : std::nullopt, body.bytes());
}

// Sets the user's reaction to an item, or takes it back when none is given. The primary key of
// item and user allows one reaction each, so a new one replaces the last.
void ConversationStore::react(const Uuid& conversation, const Uuid& itemId, const std::optional<std::string>& reaction)
{
    std::lock_guard lock(m_mutex);
    // Its columns only: the payload is not read.
    const std::optional<RowHead> row = headOf(itemId);
    if (!row || row->conversation != conversation)
        throw CallError::coreError("the conversation has no item with this id");
    if (row->kind == ItemPayload::Deleted)
        throw CallError::coreError("a deleted item takes no reactions");
    {
        std::lock_guard dbLock(m_session->mutex());
        if (reaction) {
            m_session->db()
                .prepare("INSERT INTO conversation_reactions(item, user, reaction) VALUES (?1, ?2, ?3)"
                         " ON CONFLICT(item, user) DO UPDATE SET reaction = excluded.reaction")
                .bind(1, itemId.toString())
                .bind(2, m_session->account().toString())
                .bind(3, std::span<const uint8_t>(sealedText(*reaction)))
                .run();
        } else {
            m_session->db()
                .prepare("DELETE FROM conversation_reactions WHERE item = ?1 AND user = ?2")
                .bind(1, itemId.toString())
                .bind(2, m_session->account().toString())
                .run();
        }
    }
    // No forgetEncodings() is needed: encodedItem() reads the reactions afresh and compares them
    // with the cached ones.
    publish(conversation);
    ByteWriter body;
    body.writeOptionalText(reaction);
    // The same delivery covers both cases: an absent text tells the receivers to delete the
    // reaction.
    post(recipientsOf(conversation), DeliveryQueue::Reaction, itemId,
         isGroup(conversation) ? std::optional(conversation) : std::nullopt, body.bytes());
}

// Sends the contents of an item on as a new one with its own identifier. The quoted reply is not
// taken along, and the new item is marked as forwarded.
void ConversationStore::forward(const Uuid& conversation, const ConversationItemData& item)
{
    std::lock_guard lock(m_mutex);
    // What this profile holds of the item now (its latest text), not what the
    // caller claims it holds.
    const std::optional<StoredRow> row = rowOf(item.id);
    if (!row)
        throw CallError::coreError("no item has this id");
    if (!row->item.payload.isMessage())
        throw CallError::coreError("only messages can be forwarded");
    // send() takes m_mutex again on this thread, so m_mutex has to be a recursive mutex.
    send(conversation, row->item.payload, std::nullopt, true);
}

// The item's row stays and only its contents go: it keeps its place and still counts towards the
// conversation's length, and shows as deleted. Reactions are removed with the contents.
void ConversationStore::removeForEveryone(const Uuid& conversation, const Uuid& itemId)
{
    std::lock_guard lock(m_mutex);
    const StoredRow row = requireItem(conversation, itemId);
    if (row.item.direction != ConversationItemData::Outgoing)
        throw CallError::coreError("only the user's own items can be deleted for everyone");
    if (row.item.payload.tag() == ItemPayload::Deleted)
        throw CallError::coreError("the item is already deleted");
    const ItemPayload deleted = ItemPayload::deleted();
    {
        std::lock_guard dbLock(m_session->mutex());
        SqliteDatabase& db = m_session->db();
        db.transaction([&] {
            // Kind 0 matches the deleted payload stored next; the two must agree, because react()
            // and the counts go by the column and not by the payload.
            db.prepare("UPDATE conversation_items SET kind = 0, missed = 0 WHERE id = ?1").bind(1, itemId.toString()).run();
            storePayload(db, row.seq, sealed(deleted.bytes()));
            db.prepare("DELETE FROM conversation_reactions WHERE item = ?1").bind(1, itemId.toString()).run();
        });
    }
    forgetEncodings(itemId);
    publish(conversation);
    post(recipientsOf(conversation), DeliveryQueue::Removal, itemId,
         isGroup(conversation) ? std::optional(conversation) : std::nullopt, {});
}

// Takes the item out of this profile without telling anyone. Unlike removal for everyone, it works
// on items from either side and drops the row, so the conversation gets shorter.
void ConversationStore::removeHere(const Uuid& conversation, const Uuid& itemId)
{
    std::lock_guard lock(m_mutex);
    requireItem(conversation, itemId);
    {
        std::lock_guard dbLock(m_session->mutex());
        SqliteDatabase& db = m_session->db();
        db.transaction([&] {
            // Payload and item count follow through triggers, while reactions and outbox are
            // deleted here. With the row and the outbox gone, an item still pending is not handed
            // over again.
            for (const char* sql : {"DELETE FROM conversation_items WHERE id = ?1",
                                    "DELETE FROM conversation_reactions WHERE item = ?1",
                                    "DELETE FROM conversation_outbox WHERE item = ?1"})
                db.prepare(sql).bind(1, itemId.toString()).run();
        });
    }
    forgetEncodings(itemId);
    publish(conversation);
}

// Empties a conversation in this profile. Its own row stays with a count of 0, and listRows()
// leaves it out until a new item arrives.
void ConversationStore::clear(const Uuid& conversation)
{
    std::lock_guard lock(m_mutex);
    {
        std::lock_guard dbLock(m_session->mutex());
        SqliteDatabase& db = m_session->db();
        db.transaction([&] {
            // The order matters: the first two statements find their rows through
            // conversation_items, so the items themselves must be deleted last.
            for (const char* sql :
                 {"DELETE FROM conversation_reactions WHERE item IN (SELECT id FROM conversation_items WHERE conversation = ?1)",
                  "DELETE FROM conversation_outbox WHERE item IN (SELECT id FROM conversation_items WHERE conversation = ?1)",
                  "DELETE FROM conversation_items WHERE conversation = ?1"})
                db.prepare(sql).bind(1, conversation.toString()).run();
        });
    }
    // The deleted identifiers are not collected, so the encodings of all conversations are
    // dropped; those in use stay alive in their snapshots and the others are made again when asked
    // for.
    forgetEncodings(std::nullopt);
    publish(conversation);
}

// Works before the conversation has any item, as the row is made if it is missing. Hiding lasts
// until the next stored item, because insert() shows the conversation again.
void ConversationStore::setHidden(const Uuid& conversation, bool hidden)
{
    std::lock_guard lock(m_mutex);
    {
        std::lock_guard dbLock(m_session->mutex());
        m_session->db()
            .prepare("INSERT INTO conversations(uid, hidden) VALUES (?1, ?2)"
                     " ON CONFLICT(uid) DO UPDATE SET hidden = excluded.hidden")
            .bind(1, conversation.toString())
            .bind(2, int64_t(hidden))
            .run();
    }
    publish(conversation);
}

// Marks incoming items as read up to and including the given one. With 4, 6 and 9 unread and the
// item at 6, items 4 and 6 become read and 9 stays unread. Nothing is ever marked unread, so an
// older item given later changes nothing.
void ConversationStore::setLastReadForward(const Uuid& conversation, const Uuid& itemId)
{
    std::lock_guard lock(m_mutex);
    // Its place only: the payload is not read.
    const std::optional<RowHead> row = headOf(itemId);
    if (!row || row->conversation != conversation)
        throw CallError::coreError("the conversation has no item with this id");
    {
        std::lock_guard dbLock(m_session->mutex());
        m_session->db()
            .prepare("UPDATE conversation_items SET read = 1"
                     " WHERE conversation = ?1 AND direction = 0 AND read = 0 AND seq <= ?2")
            .bind(1, conversation.toString())
            .bind(2, row->seq)
            .run();
    }
    publish(conversation);
}

// --- deliveries ---

void ConversationStore::receive()
{
    // Filled under the lock and used after it, so the plug-in's code never runs while m_mutex is
    // held.
    std::vector<IncomingText> texts;
    receiveLocked(texts);
    // Announced on this thread after the lock is let go: the plug-in shows
    // a balloon for each (unless the user looks at its conversation).
    for (const IncomingText& text : texts)
        RegisteredNotificationProvider::announceMessage(text.conversation, text.text);
}

// Takes waiting deliveries, then hands over items still pending, and publishes each changed
// conversation once at the end. Nothing happens for a closed session or one that is no longer the
// account's current one.
void ConversationStore::receiveLocked(std::vector<IncomingText>& texts)
{
    std::lock_guard lock(m_mutex);
    if (m_session->isClosed() || !m_session->holdsCurrentSession())
        return;
    std::vector<Uuid> changed;
    std::vector<int64_t> applied;
    for (const DeliveryQueue::Delivery& delivery : queue().waiting(m_session->account(), m_session->boxKeys())) {
        // Another kind of exception leaves the loop before the deliveries are removed from the
        // queue, so they are there for the next round; items already stored are then recognised by
        // their identifier.
        try {
            if (delivery.readable)
                apply(delivery, changed, texts);
        } catch (const DecodeError&) {
            // A malformed delivery is dropped; the others still apply.
        }
        // Recorded whether the delivery was applied, refused, malformed or unreadable; one left in
        // the queue would come back every round.
        applied.push_back(delivery.seq);
    }
    queue().remove(applied);
    // Items a failed hand-over left pending go out again.
    std::vector<Uuid> pending;
    {
        std::lock_guard dbLock(m_session->mutex());
        // The numbers stand for outgoing and pending, the state in which send() stores an item
        // before its hand-over.
        SqliteStatement select =
            m_session->db().prepare("SELECT id, conversation FROM conversation_items WHERE direction = 1 AND status = 0");
        while (select.step()) {
            const std::optional<Uuid> id = Uuid::parse(select.text(0));
            const std::optional<Uuid> conversation = Uuid::parse(select.text(1));
            if (id && conversation) {
                pending.push_back(*id);
                changed.push_back(*conversation);
            }
        }
    }
    for (const Uuid& id : pending) {
        // Tried one by one, so an item whose recipient cannot be reached does not hold up the
        // others.
        try {
            handOver(id);
        } catch (const std::exception&) {
            // Still pending; handed over again next round.
        }
    }
    // std::unique removes only neighbours, so the list is sorted first. Ten items in one
    // conversation then cause one publish and not ten.
    std::sort(changed.begin(), changed.end(),
              [](const Uuid& a, const Uuid& b) { return a.bytes() < b.bytes(); });
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (const Uuid& conversation : changed)
        publish(conversation);
}

// Applies one delivery to the database and notes the conversation it changed. False means it was
// refused, for instance for an unknown item or a sender without a right to it; receiveLocked()
// removes the delivery in either case.
bool ConversationStore::apply(const DeliveryQueue::Delivery& delivery, std::vector<Uuid>& changed,
                              std::vector<IncomingText>& texts)
{
    ByteReader body(delivery.body.data(), delivery.body.size());
    switch (delivery.kind) {
    case DeliveryQueue::Item:
    case DeliveryQueue::Event: {
        // Without a group the conversation is named by the other side: what A sends to B lies
        // under B in A's profile and under A in B's.
        const Uuid conversation = delivery.group.value_or(delivery.sender);
        if (!isParticipant(delivery.sender, conversation))
            return false;
        StoredRow row;
        row.item.id = delivery.item;
        row.item.direction = ConversationItemData::Incoming;
        row.item.status = ConversationItemData::Delivered;
        row.item.timestamp = body.readI64();
        // An event has neither forwarded mark nor reply, so its payload follows the time directly,
        // just as notify() wrote it.
        if (delivery.kind == DeliveryQueue::Item) {
            row.item.sender = delivery.sender;
            row.item.forwarded = body.readBool();
            if (body.readOptionPresent())
                row.replyId = Uuid(body.readUuid());
            row.item.replyTo = body.readBytes();
        }
        row.item.payload = ItemPayload::read(body);
        requireReceivedTextWithinLimit(row.item.payload);
        // A member's line about joining or leaving the group's call names
        // that member: the account that sent it.
        if (delivery.kind == DeliveryQueue::Event && delivery.group && row.item.payload.isConferenceEvent())
            row.item.sender = delivery.sender;
        std::vector<std::vector<uint8_t>> offers;
        // A body that ends after the payload is accepted as one without offers.
        if (delivery.kind == DeliveryQueue::Item && !body.atEnd()) {
            const size_t count = body.readListCount(4);
            for (size_t i = 0; i < count; ++i)
                offers.push_back(body.readBytes());
        }
        if (!row.item.replyTo.empty()) {
            // Kept only when it reads as an item.
            ByteReader reply(row.item.replyTo.data(), row.item.replyTo.size());
            ConversationItemData::readItem(reply);
            if (!reply.atEnd())
                row.item.replyTo.clear();
            else if (ConversationItemData::longestText(row.item.replyTo) > kMaxTextBytes)
                throw DecodeError("a text in the answered item is over the limit");
        }
        // Only the file the item names is taken from what came with it.
        const std::optional<Uuid> attachment = row.item.payload.attachmentId();
        for (const std::vector<uint8_t>& offer : offers) {
            const std::optional<AttachmentRecord> offered = AttachmentStore::readOffer(offer);
            // An offer that cannot be read, or one for another file than the payload names, is
            // passed over without affecting the item.
            if (offered && attachment && offered->id == *attachment)
                AttachmentStore::keepOffer(*m_session, offer);
        }
        // Whether to announce it is decided before the item shows: by the
        // user's setting and the conversation's mute as they are now.
        std::optional<std::string> announced;
        if (delivery.kind == DeliveryQueue::Item) {
            announced = row.item.payload.textContents();
            if (announced && !RegisteredNotificationProvider::conversationWanted(*m_session, conversation))
                announced.reset();
        }
        // Stored before the receipt is posted, so the sender hears of a delivery only once the
        // item is in the database.
        insert(conversation, row, {});
        changed.push_back(conversation);
        if (delivery.kind == DeliveryQueue::Item) {
            if (announced)
                texts.push_back({conversation, std::move(*announced)});
            ByteWriter none;
            // Posted even when the item was already here, so a sender who hands the same item over
            // again still gets its receipt.
            post({delivery.sender}, DeliveryQueue::Receipt, delivery.item, delivery.group, none.bytes());
        }
        return true;
    }
    case DeliveryQueue::Edit:
    case DeliveryQueue::Removal: {
        // The stored row decides who may change the item: its recorded sender must be the sender
        // of this delivery, so another member of a group cannot edit or remove it.
        const std::optional<StoredRow> row = rowOf(delivery.item);
        // Only the item's own sender changes it.
        if (!row || row->item.sender != delivery.sender || row->item.direction != ConversationItemData::Incoming)
            return false;
        const bool removal = delivery.kind == DeliveryQueue::Removal;
        // An item already deleted no longer holds a text, so a late edit cannot bring it back.
        if (!removal && row->item.payload.tag() != ItemPayload::Text)
            return false;
        const ItemPayload payload = removal ? ItemPayload::deleted() : ItemPayload::text(body.readText());
        // Checked before the transaction, so a text over the limit leaves the stored item as it
        // was.
        requireReceivedTextWithinLimit(payload);
        {
            std::lock_guard dbLock(m_session->mutex());
            SqliteDatabase& db = m_session->db();
            db.transaction([&] {
                db.prepare(removal ? "UPDATE conversation_items SET kind = 0 WHERE id = ?1"
                                   : "UPDATE conversation_items SET edited = 1 WHERE id = ?1")
                    .bind(1, delivery.item.toString())
                    .run();
                storePayload(db, row->seq, sealed(payload.bytes()));
                if (removal)
                    db.prepare("DELETE FROM conversation_reactions WHERE item = ?1")
                        .bind(1, delivery.item.toString())
                        .run();
            });
        }
        // Needed because the payload changed; the publish follows at the end of the round in
        // receiveLocked().
        forgetEncodings(delivery.item);
        changed.push_back(row->conversation);
        return true;
    }
    case DeliveryQueue::Reaction: {
        const std::optional<RowHead> row = headOf(delivery.item);
        // Any participant may react, not only the item's sender. A reaction that arrives after the
        // item was deleted is refused, as react() does for the user.
        if (!row || !isParticipant(delivery.sender, row->conversation) || row->kind == ItemPayload::Deleted)
            return false;
        const std::optional<std::string> reaction = body.readOptionalText();
        {
            std::lock_guard dbLock(m_session->mutex());
            // Both statements share their first two parameters; only the insert has a third, so it
            // is bound only when there is a reaction.
            SqliteStatement statement = m_session->db().prepare(
                reaction ? "INSERT INTO conversation_reactions(item, user, reaction) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT(item, user) DO UPDATE SET reaction = excluded.reaction"
                         : "DELETE FROM conversation_reactions WHERE item = ?1 AND user = ?2");
            statement.bind(1, delivery.item.toString()).bind(2, delivery.sender.toString());
            if (reaction)
                statement.bind(3, std::span<const uint8_t>(sealedText(*reaction)));
            statement.run();
        }
        changed.push_back(row->conversation);
        return true;
    }
    case DeliveryQueue::Receipt: {
        const std::optional<RowHead> row = headOf(delivery.item);
        // Receipts count only for the user's own items and only from someone who takes part in the
        // conversation.
        if (!row || row->direction != ConversationItemData::Outgoing ||
            !isParticipant(delivery.sender, row->conversation))
            return false;
        {
            std::lock_guard dbLock(m_session->mutex());
            SqliteDatabase& db = m_session->db();
            // The sender's outbox row goes first, then the status changes if none is left. With
            // three recipients, two receipts leave one row and the status as it was; the third
            // makes the item delivered. One transaction keeps the check and the change together.
            db.transaction([&] {
                db.prepare("DELETE FROM conversation_outbox WHERE item = ?1 AND recipient = ?2")
                    .bind(1, delivery.item.toString())
                    .bind(2, delivery.sender.toString())
                    .run();
                db.prepare("UPDATE conversation_items SET status = ?1 WHERE id = ?2 AND status IN (0, 1)"
                           " AND NOT EXISTS (SELECT 1 FROM conversation_outbox WHERE item = ?2)")
                    .bind(1, int64_t(ConversationItemData::Delivered))
                    .bind(2, delivery.item.toString())
                    .run();
            });
        }
        changed.push_back(row->conversation);
        return true;
    }
    }
    // Reached for a kind of delivery that the cases above do not handle; it changes nothing here
    // and is removed from the queue.
    return false;
}

} // namespace localcore
