#pragma once

#include "conversation_item_data.h"
#include "delivery_queue.h"
#include "item_payload.h"
#include "session.h"
#include "uuid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <condition_variable>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace localcore {

class SqliteStatement;


// The conversations of one signed-in session: one per contact and one per
// group, keyed by the contact's or the group's uid, with their items in the
// profile database (tables conversations, conversation_items,
// conversation_reactions of account.db). Items between users travel through
// the service's delivery queue (DeliveryQueue): an outgoing item is stored
// pending, handed to the service (sent), and becomes delivered when the
// peer's profile has stored it. Every change is published on the session's
// feed as "conversations" (the list) and "conversation:<uid>".
//
// Other parts of the core put items into conversations through append (this
// profile only), send (this profile and the peer or the group's members) and
// notify (the other accounts only). Everything here may be called from any
// thread; calls are serialised per store.
class ConversationStore {
public:
    // The store of an open session, made at first use and kept while the
    // session is open. It also starts taking the session's deliveries from
    // the service.
    static std::shared_ptr<ConversationStore> of(const std::shared_ptr<Session>& session);

    // The accounts that receive the items of a group conversation. Set once
    // by the groups part; without it a group's items reach nobody and
    // deliveries naming a group are dropped (their sender cannot be checked).
    using GroupMembers = std::function<std::vector<Uuid>(Session& session, const Uuid& group)>;
    static void setGroupMembers(GroupMembers members);

    // The most UTF-8 bytes a text message (sent, forwarded or edited) may
    // hold; a longer one is refused before anything is stored or delivered.
    static constexpr size_t kMaxTextBytes = 64 * 1024;
    // Tests only: false makes this process send and edit texts of any size,
    // as a peer whose core skips the check would. The check of received
    // texts stays.
    static void setSendLimitChecked(bool checked);

    // An item put into a conversation of this profile only; name the fields
    // given: {.payload = ..., .sender = ...}.
    struct NewItem {
        ItemPayload payload{};
        ConversationItemData::Direction direction = ConversationItemData::Incoming;
        // Absent: the user's own item or an event line.
        std::optional<Uuid> sender{};
        ConversationItemData::Status status = ConversationItemData::Delivered;
        // Absent: outgoing items are read, incoming ones unread.
        std::optional<bool> read{};
        // Absent: a new random id.
        std::optional<Uuid> id{};
        // Microseconds since the epoch; absent: now.
        std::optional<int64_t> timestamp{};
    };

    // Appends an item to this profile's conversation with `conversation` (a
    // contact's or a group's uid; a hidden conversation shows again) and
    // publishes the change. Nothing is delivered. Returns the item's id.
    Uuid append(const Uuid& conversation, NewItem item);
    // Replaces an item's payload (a call record that ended); false when this
    // profile has no item with that id.
    bool updatePayload(const Uuid& itemId, const ItemPayload& payload);

    // Sends an item from the user: stored outgoing and pending, handed to the
    // service for the peer (or every member of the group but the user), then
    // sent; delivered once every recipient's profile has it. A failure to
    // reach the service leaves it pending (handed over again at the next
    // delivery round) and throws CallError; a text over kMaxTextBytes is
    // refused with a CallError and nothing is stored. Returns the item's id.
    Uuid send(const Uuid& conversation, const ItemPayload& payload,
              const std::optional<ConversationItemData>& replyTo = std::nullopt, bool forwarded = false);

    // Delivers an event line (a call record, a group notification, a key
    // change) to other accounts: each one's profile appends it as an
    // incoming item without sender, to its conversation `group` when given,
    // else to its conversation with this user. Nothing is appended here.
    void notify(const std::vector<Uuid>& accounts, const std::optional<Uuid>& group, const ItemPayload& payload);
    // A line about the user in a group conversation (the user joined or left
    // the group's call): appended here with the user as sender and delivered
    // to the other members, whose profiles show the user as its sender.
    void announceAsMember(const Uuid& group, const ItemPayload& payload);

    // --- used by the conversation handles ---

    // An item encoded once and shared by every snapshot and stream that shows
    // it until it changes. Its bytes are laid out as the answer of a getter
    // that found the item (the success byte and the presence byte, then the
    // item), so a getter hands them over without a copy.
    struct EncodedItem {
        static constexpr size_t kAnswerHead = 2;
        std::vector<uint8_t> answer;
        // Where the payload's wire form lies in `answer`.
        size_t payloadAt = 0;
        size_t payloadSize = 0;
        // The stored payload did not open: shown deleted, as bad contents.
        bool unreadable = false;
        std::span<const uint8_t> item() const { return std::span<const uint8_t>(answer).subspan(kAnswerHead); }
        std::span<const uint8_t> payload() const { return std::span<const uint8_t>(answer).subspan(payloadAt, payloadSize); }
    };
    using SharedItem = std::shared_ptr<const EncodedItem>;

    struct ListRow {
        Uuid uid;
        SharedItem last; // the newest item
        int64_t unread = 0;
        int64_t missedCalls = 0;
        int64_t otherUnread = 0;
        // The answer of a getter that found the row (the success byte and the
        // presence byte, then the encoded ConversationListEntry), made once
        // and shared by the lists that show it unchanged.
        std::shared_ptr<const std::vector<uint8_t>> entry;
        std::span<const uint8_t> entryBytes() const
        {
            return std::span<const uint8_t>(*entry).subspan(EncodedItem::kAnswerHead);
        }
    };
    // The listed conversations (not hidden, with at least one item), the one
    // with the newest item first.
    std::vector<ListRow> listRows();

    struct Window {
        int64_t length = 0;
        // Position of the first loaded item. The loaded items are `older`
        // (sequence numbers only, encoded when asked: encodedAt) followed by
        // `items` (encoded): older[i] is at first + i, items[i] at
        // first + older.size() + i.
        int64_t first = 0;
        std::vector<int64_t> older;
        std::vector<SharedItem> items;
        // Sequence number of the first loaded item.
        std::optional<int64_t> firstSeq;
    };
    // The conversation's length and its newest items back to (and with) the
    // item of sequence number `fromSeq`, or the newest `count` when absent.
    // Only the newest `count` are encoded; the older ones of a window from
    // `fromSeq` are left to encodedAt, so a long loaded window holds no
    // more encodings than a short one.
    Window window(const Uuid& conversation, std::optional<int64_t> fromSeq, int64_t count);
    // The item of sequence number `seq` encoded as it is now (shared with
    // every window that holds it); null when it is gone.
    SharedItem encodedAt(int64_t seq);
    // The sequence number of the item `count` places older than the item of
    // `fromSeq` (or than the newest when absent): the new start of a window
    // that loads `count` more.
    std::optional<int64_t> olderStart(const Uuid& conversation, std::optional<int64_t> fromSeq, int64_t count);

    // Replaces the text of one of the user's own text items (at most
    // kMaxTextBytes, as sent texts) and delivers the edit.
    void editText(const Uuid& conversation, const Uuid& itemId, const std::string& text);
    void react(const Uuid& conversation, const Uuid& itemId, const std::optional<std::string>& reaction);
    void forward(const Uuid& conversation, const ConversationItemData& item);
    void removeForEveryone(const Uuid& conversation, const Uuid& itemId);
    void removeHere(const Uuid& conversation, const Uuid& itemId);
    void clear(const Uuid& conversation);
    void setHidden(const Uuid& conversation, bool hidden);
    void setLastReadForward(const Uuid& conversation, const Uuid& itemId);
    // Fails unless the uid is a contact, a group or a user of the directory
    // other than the user.
    void requireConversation(const Uuid& conversation);
    // Tests and benchmarks: appends `count` read incoming text items from
    // the peer in one transaction.
    void fill(const Uuid& conversation, int64_t count);

    // Takes the deliveries waiting at the service for this account, hands
    // over items left pending, and publishes what changed. Runs on its own
    // when deliveries arrive; safe to call at any time. Each incoming text
    // message is then announced to the plug-in's notification provider.
    void receive();

    Session& session() { return *m_session; }
    const std::shared_ptr<Session>& sharedSession() const { return m_session; }

    explicit ConversationStore(std::shared_ptr<Session> session);

private:
    struct StoredRow;
    // A stored item's columns but its payload and reply bytes.
    struct RowHead {
        int64_t seq = 0;
        Uuid conversation;
        Uuid id;
        std::optional<Uuid> sender;
        int64_t direction = 0;
        int64_t status = 0;
        bool edited = false;
        bool forwarded = false;
        int64_t timestamp = 0;
        bool read = false;
        std::optional<Uuid> replyId;
        int64_t kind = 0; // the payload's tag
        // Reads the columns kHeadColumns names.
        static RowHead fromRow(const SqliteStatement& s);
        friend bool operator==(const RowHead&, const RowHead&) = default;
    };
    // What an encoding was made from besides the payload and reply bytes:
    // the row's columns, its reactions and the encoding of the item it
    // answers.
    struct CachedEncoding {
        RowHead head;
        std::vector<std::pair<Uuid, std::string>> reactions;
        std::weak_ptr<const EncodedItem> answered;
        bool answers = false;
        std::weak_ptr<const EncodedItem> encoded;
    };
    std::optional<StoredRow> rowOf(const Uuid& itemId);
    std::optional<RowHead> headOf(const Uuid& itemId);
    // The item encoded as it is now: taken from an earlier encoding while
    // nothing it shows changed, else read, opened and encoded (and kept while
    // a snapshot holds it).
    SharedItem encodedItem(const RowHead& head, int depth);
    // Drops what was encoded of an item whose payload changed or that went.
    void forgetEncodings(const std::optional<Uuid>& itemId);
    // The item of this conversation with that id; fails with a core error.
    StoredRow requireItem(const Uuid& conversation, const Uuid& itemId);
    // Sealed with the profile key, as every payload, reply and reaction is
    // stored.
    std::vector<uint8_t> sealed(std::span<const uint8_t> plain) const;
    std::vector<uint8_t> sealedText(const std::string& text) const;
    std::vector<Uuid> groupMembers(const Uuid& group);
    bool isGroup(const Uuid& conversation);
    std::vector<Uuid> recipientsOf(const Uuid& conversation);
    bool isParticipant(const Uuid& account, const Uuid& conversation);
    Uuid insert(const Uuid& conversation, const StoredRow& row, const std::vector<Uuid>& recipients);
    void handOver(const Uuid& itemId);
    void post(const std::vector<Uuid>& recipients, int32_t kind, const Uuid& item,
              const std::optional<Uuid>& group, const std::vector<uint8_t>& body);
    // A text message that came in: announced once the store's lock is let go.
    struct IncomingText {
        Uuid conversation;
        std::string text;
    };
    bool apply(const DeliveryQueue::Delivery& delivery, std::vector<Uuid>& changed,
               std::vector<IncomingText>& texts);
    // receive() under the store's lock; collects the incoming texts.
    void receiveLocked(std::vector<IncomingText>& texts);
    void publish(const Uuid& conversation);
    DeliveryQueue& queue();

    std::shared_ptr<Session> m_session;
    std::shared_ptr<DeliveryQueue> m_queue;
    std::recursive_mutex m_mutex;
    // Encodings by sequence number, held weakly: an item's bytes live as long
    // as a snapshot holds them. The generation counts payload changes, so an
    // encoding made from bytes read before one is not kept.
    std::mutex m_encodingsMutex;
    std::unordered_map<int64_t, CachedEncoding> m_encodings;
    uint64_t m_encodingGeneration = 0;
    // Items being encoded now: another stream that needs one waits for it
    // rather than reading and encoding it a second time.
    std::unordered_set<int64_t> m_encoding;
    std::condition_variable m_encoded;
    // List entries by the sequence number of their newest item, held weakly
    // as the encodings are.
    struct CachedEntry {
        std::weak_ptr<const EncodedItem> last;
        int64_t unread = 0;
        int64_t missedCalls = 0;
        int64_t otherUnread = 0;
        std::weak_ptr<const std::vector<uint8_t>> entry;
    };
    std::unordered_map<int64_t, CachedEntry> m_entries;
};

} // namespace localcore
