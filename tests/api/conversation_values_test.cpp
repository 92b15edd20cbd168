// Byte layouts of conversation items, their payloads, group notifications
// and list entries, against bytes written by hand. Items travel back to the
// core exactly as they arrived, so every layout is checked both ways.

#include "api/codec/printed_form.h"
#include "api/conversations/conversation_item.h"
#include "api/conversations/conversation_list_entry.h"
#include "api/conversations/conversation_payload.h"
#include "api/conversations/group_notification.h"
#include "api/errors/decode_error.h"
#include "api/errors/unimplemented_variant_error.h"
#include "tests/support/conversation_samples.h"
#include "tests/support/wire_codec.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <vector>

using namespace mervanta;
using namespace mervanta::test::samples;
using mervanta::test::WireCodec;

namespace {
// One value paired with the bytes it must encode to and decode from. The name is the text printed
// when a row fails, so it has to tell the row apart from its neighbours.
struct PayloadRow {
    const char* name;
    ConversationPayload payload;
    QByteArray bytes;
};

// The same pairing as PayloadRow for a notification standing alone, without the payload tag 5 that
// precedes it inside a conversation payload.
struct NotificationRow {
    const char* name;
    GroupNotification notification;
    QByteArray bytes;
};

// The microsecond count 5000000 is 0x4c4b40, written as eight bytes with the lowest first: 40 4b
// 4c and five zeros. Rows that embed it turn it back into hex text, because WireCodec::hex joins
// pieces of hex.
const QByteArray duration5s = QByteArray::fromHex("404b4c0000000000");
} // namespace

// Expected bytes are spelled out by hand and not produced by the encoder, so an encoder and
// decoder that are wrong in the same way still fail here. Integers are little-endian, a variant
// starts with a four-byte tag, an optional with a one-byte presence flag and a string with a
// four-byte byte count. Qt Test runs each private slot as a test of its own, and these slots share
// nothing but constants.
class ConversationValuesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row is encoded and compared with its bytes, then the bytes are decoded and compared
    // with the value. Checking one direction alone would let a field be dropped or reordered in
    // the other.
    void payloadVariants()
    {
        using P = ConversationPayload;
        using Media = AttachmentMediaInfo;
        // In the image row, flag 01 says that media facts follow, tag 0 picks the image, and 640
        // and 480 are 0x280 and 0x1e0, hence 80020000 and e0010000. The voice note holds the
        // largest unsigned 64-bit value, which a signed read would turn into -1. Absent optionals
        // take the single byte 00 and nothing more. The order of the rows matters, because a check
        // after the loop picks one by index.
        const std::vector<PayloadRow> rows = {
            {"deleted", P{P::Deleted{}}, WireCodec::hex({"00000000"})},
            {"text", P{P::Text{QStringLiteral("hi")}}, WireCodec::hex({"01000000 02000000 6869"})},
            {"attachment without media facts", P{P::Attachment{idA, std::nullopt}}, WireCodec::hex({"02000000", uuidA, "00"})},
            {"attachment, image", P{P::Attachment{idA, Media{Media::Image{ImageDimensions{640, 480}}}}},
             WireCodec::hex({"02000000", uuidA, "01 00000000 80020000 e0010000"})},
            {"attachment, voice note beyond the signed range",
             P{P::Attachment{idA, Media{Media::VoiceNote{0xFFFFFFFFFFFFFFFFull}}}},
             WireCodec::hex({"02000000", uuidA, "01 01000000 ffffffffffffffff"})},
            {"shared contact", P{P::SharedContact{QStringLiteral("Bo"), QStringLiteral("bo"), std::nullopt, idA}},
             WireCodec::hex({"03000000 02000000 426f 02000000 626f 00 01", uuidA})},
            {"shared contact with e-mail, no picture",
             P{P::SharedContact{QStringLiteral("Bo"), QStringLiteral("bo"), QStringLiteral("b@c"), std::nullopt}},
             WireCodec::hex({"03000000 02000000 426f 02000000 626f 01 03000000 624063 00"})},
            {"key changed without fingerprint", P{P::KeyChangedNotification{std::nullopt}},
             WireCodec::hex({"04000000 00"})},
            {"key changed", P{P::KeyChangedNotification{QStringLiteral("ab")}}, WireCodec::hex({"04000000 01 02000000 6162"})},
            {"group notification", P{P::GroupEvent{GroupNotification{GroupNotification::GroupCreated{}}}},
             WireCodec::hex({"05000000 03000000"})},
            {"call in progress", P{P::CallLog{false, std::nullopt, std::chrono::microseconds(5000000)}},
             WireCodec::hex({"06000000 00 00", duration5s.toHex()})},
            {"finished video call", P{P::CallLog{true, CallEndReason::rejected, std::chrono::microseconds(5000000)}},
             WireCodec::hex({"06000000 01 01 04000000", duration5s.toHex()})},
        };
        for (const auto& row : rows) {
            // The bytes actually written go into the message, spaced for reading beside the row's
            // hex. A failed check leaves the whole test method, so later rows are not tried.
            QVERIFY2(WireCodec::encode(row.payload) == row.bytes,
                     qPrintable(QStringLiteral("%1 wrote %2").arg(row.name, WireCodec::encode(row.payload).toHex(' '))));
            QVERIFY2(WireCodec::decode<ConversationPayload>(row.bytes) == row.payload, row.name);
        }
        // The call record's end reason uses its own index table: 4 is rejected.
        const auto finished = WireCodec::decode<P>(WireCodec::hex({"06000000 01 01 04000000", duration5s.toHex()}));
        // Comparing with a std::optional checks in one step that a reason is present and that it
        // is the right one. std::get throws if the decoded payload is another variant.
        QCOMPARE(std::get<P::CallLog>(finished.value).endReason, std::optional(CallEndReason::rejected));
        // Index 10 is the "call in progress" row. A row inserted before it shifts the index, and
        // std::get then throws unless the new row 10 is a call record too.
        QVERIFY(!std::get<P::CallLog>(rows[10].payload.value).endReason.has_value());
    }

    // Two kinds of failure are kept apart: a variant tag that names no known variant gives
    // UnimplementedVariantError, while bytes that break the layout of a known variant give
    // DecodeError. The macro also accepts subclasses of the exception it names.
    void rejectedPayloads()
    {
        // Tags 0 to 6 are in use for both payloads and group notifications, so 7 is the first
        // unknown one. ffffffff reads as -1 when signed and must not slip below the range check.
        // In the last row payload tag 5 is known and the error comes from the notification nested
        // in it.
        const std::vector<std::pair<const char*, QByteArray>> unknownTags = {
            {"payload tag 7", WireCodec::hex({"07000000"})},
            {"negative payload tag", WireCodec::hex({"ffffffff"})},
            {"group notification tag 7", WireCodec::hex({"05000000 07000000"})},
        };
        for (const auto& [name, bytes] : unknownTags) {
            QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError, WireCodec::decode<ConversationPayload>(bytes));
        }
        // An enum index out of range counts as malformed, unlike an unknown variant tag:
        // permissions use 0 and 1, so 2 is refused. The text row announces five bytes and supplies
        // two. The last call record has two of the eight duration bytes.
        const std::vector<std::pair<const char*, QByteArray>> malformed = {
            {"end reason index 8", WireCodec::hex({"06000000 00 01 08000000", duration5s.toHex()})},
            {"permission index 2", WireCodec::hex({"05000000 00000000", uuidA, "02000000"})},
            {"text past the end", WireCodec::hex({"01000000 05000000 6869"})},
            {"call record without its duration", WireCodec::hex({"06000000 00 00 0000"})},
        };
        for (const auto& [name, bytes] : malformed) {
            QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<ConversationPayload>(bytes));
        }
        // An item whose payload is unknown fails as a whole.
        QByteArray item = itemWithoutSenderBytes();
        // Searching for tag, length and text together finds the payload and not some other field
        // that happens to hold 1. Four bytes replace four bytes, so the fields around the tag stay
        // where they were and the tag alone causes the failure.
        item.replace(item.indexOf(WireCodec::hex({"01000000 02000000 6869"})), 4, WireCodec::hex({"07000000"}));
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError, WireCodec::decode<ConversationItem>(item));
    }

    // A text longer than any message may be is read up to the bound only,
    // cut at a whole character and marked with "…"; what lies past the
    // bound is neither checked nor copied. Up to the bound a text is read
    // whole.
    void longTextsAreCutWhereTheyAreRead()
    {
        const qsizetype bound = ConversationPayload::Text::maxReadBytes;
        // Builds a text payload from raw bytes, so that invalid UTF-8 and lengths past the bound
        // can be given, which encoding a QString would not allow. The count is copied straight
        // from memory and therefore matches the little-endian layout on a little-endian host.
        const auto textPayload = [](const QByteArray& utf8) {
            QByteArray bytes = WireCodec::hex({"01000000"});
            const qint32 count = qint32(utf8.size());
            bytes.append(reinterpret_cast<const char*>(&count), 4);
            return bytes + utf8;
        };
        // Decodes the built payload and gives its text. A decode error passes through to the
        // caller, which the malformed case at the end of this test relies on.
        const auto contentsOf = [&](const QByteArray& utf8) {
            return std::get<ConversationPayload::Text>(WireCodec::decode<ConversationPayload>(textPayload(utf8)).value)
                .contents;
        };
        const QString ellipsis(QChar(u'\u2026'));
        // The ellipsis comes on top of the bound: one byte over gives bound letters plus the mark.
        // With "é" starting at byte bound - 1, its second byte would lie past the bound, so the
        // result is bound - 1 letters plus the mark. The bytes ff fe are never valid UTF-8, so
        // that row passes only if the tail is left unchecked.
        const struct {
            const char* name;
            QByteArray utf8;
            QString contents;
        } rows[] = {
            {"at the bound", QByteArray(bound, 'a'), QString(bound, u'a')},
            {"one byte over", QByteArray(bound + 1, 'a'), QString(bound, u'a') + ellipsis},
            // "é" is two bytes: the one that would straddle the bound goes.
            {"character across the bound", QByteArray(bound - 1, 'a') + "\xc3\xa9", QString(bound - 1, u'a') + ellipsis},
            {"16 MiB", QByteArray(16 << 20, 'b'), QString(bound, u'b') + ellipsis},
            {"malformed past the bound", QByteArray(bound, 'c') + "\xff\xfe", QString(bound, u'c') + ellipsis},
        };
        // The refusal checked after the loop has its bad byte at offset 10 of a text that is also
        // over the bound, so being cut does not excuse a text from the check of the part that is
        // kept.
        for (const auto& row : rows)
            QVERIFY2(contentsOf(row.utf8) == row.contents, row.name);
        // Malformed within the bound is still refused.
        QVERIFY_THROWS_EXCEPTION(DecodeError, contentsOf(QByteArray(10, 'd') + "\xff" + QByteArray(bound, 'd')));
    }

    void groupNotifications()
    {
        using N = GroupNotification;
        // Permission indexes are 0 for admin and 1 for user. The last four variants have no fields
        // and consist of their tag alone.
        const std::vector<NotificationRow> rows = {
            {"memberJoined", N{N::MemberJoined{Uid(idA), GroupPermission::user}}, WireCodec::hex({"00000000", uuidA, "01000000"})},
            {"permissionChanged", N{N::PermissionChanged{Uid(idA), GroupPermission::admin}},
             WireCodec::hex({"01000000", uuidA, "00000000"})},
            {"memberLeft", N{N::MemberLeft{Uid(idA)}}, WireCodec::hex({"02000000", uuidA})},
            {"groupCreated", N{N::GroupCreated{}}, WireCodec::hex({"03000000"})},
            {"groupDeleted", N{N::GroupDeleted{}}, WireCodec::hex({"04000000"})},
            {"joinedConference", N{N::JoinedConference{}}, WireCodec::hex({"05000000"})},
            {"leftConference", N{N::LeftConference{}}, WireCodec::hex({"06000000"})},
        };
        for (const auto& row : rows) {
            QVERIFY2(WireCodec::encode(row.notification) == row.bytes, row.name);
            // Decoding into GroupNotification directly tests its layout apart from the payload
            // that wraps it in payloadVariants.
            QVERIFY2(WireCodec::decode<GroupNotification>(row.bytes) == row.notification, row.name);
        }
        // Same fields in another variant are another value.
        QVERIFY(rows[0].notification != rows[1].notification);
        // Here the variant and the member agree and only the permission differs, so equality has
        // to look at the fields too. The outer parentheses keep the macro from splitting its
        // argument at the commas inside the braces.
        QVERIFY((N{N::MemberJoined{Uid(idA), GroupPermission::user}} != N{N::MemberJoined{Uid(idA), GroupPermission::admin}}));
        // Neither variant has fields, so the tag is all that tells them apart.
        QVERIFY(N{N::GroupDeleted{}} != N{N::GroupCreated{}});
        // rows[2] is the memberLeft row. Values that compare equal must hash alike even when one
        // was built here and the other decoded, or lookups in a QHash would miss.
        QCOMPARE(qHash(N{N::MemberLeft{Uid(idA)}}), qHash(WireCodec::decode<N>(rows[2].bytes)));
    }

    // The printed text is compared character by character, field names included. An absent
    // optional prints as null, an enum with its type name and a duration as its bare count of
    // microseconds.
    void printedForms()
    {
        using P = ConversationPayload;
        QCOMPARE(P{P::Text{QStringLiteral("hello")}}.toString(), QStringLiteral("ConversationPayload.text(contents: hello)"));
        QCOMPARE(P{P::Deleted{}}.toString(), QStringLiteral("ConversationPayload.deleted()"));
        QCOMPARE((P{P::CallLog{true, CallEndReason::missed, std::chrono::microseconds(7)}}.toString()),
                 QStringLiteral("ConversationPayload.callLog(videoCall: true, endReason: CallEndReason.missed, duration: 7)"));
        QCOMPARE(P{P::KeyChangedNotification{std::nullopt}}.toString(),
                 QStringLiteral("ConversationPayload.keyChangedNotification(fingerprint: null)"));
        QCOMPARE(GroupNotification{GroupNotification::GroupCreated{}}.toString(),
                 QStringLiteral("GroupNotification.groupCreated()"));
        QCOMPARE((GroupNotification{GroupNotification::MemberJoined{Uid(idA), GroupPermission::user}}.toString()),
                 QStringLiteral("GroupNotification.memberJoined(member: 00112233-4455-6677-8899-aabbccddeeff, "
                                "permission: GroupPermission.user)"));
        // The C++ type is GroupEvent, but the printed variant name is groupNotification. The
        // nested notification prints in its own full form.
        QCOMPARE((P{P::GroupEvent{GroupNotification{GroupNotification::GroupDeleted{}}}}.toString()),
                 QStringLiteral("ConversationPayload.groupNotification(notification: GroupNotification.groupDeleted())"));
    }

    void itemWithoutSenderAndWithReplyChain()
    {
        const QByteArray bytes = itemWithoutSenderBytes();
        // The chain in these bytes is three items deep: the item, the one it answers and the one
        // that answers in turn. Each level differs from the others in its fields, so a level read
        // twice or skipped shows up.
        const auto item = WireCodec::decode<ConversationItem>(bytes);
        QCOMPARE(item.id, idItem);
        QVERIFY(!item.sender.has_value());
        QCOMPARE(item.direction, ConversationDirection::outgoing);
        QCOMPARE(item.status, MessageStatus::delivered);
        QVERIFY(!item.edited);
        QVERIFY(item.forwarded);
        // Exact to the microsecond: the sub-millisecond part survives.
        QCOMPARE(item.timestamp.time_since_epoch().count(), int64_t(1700000000123456));
        QCOMPARE(item.payload, ConversationPayload{ConversationPayload::Text{QStringLiteral("hi")}});
        QVERIFY(item.read);
        QCOMPARE(item.reactions.size(), 1);
        QCOMPARE(item.reactions[0], std::pair(Uid(idB), QStringLiteral("👍")));

        // Two levels of replies, both in full.
        QVERIFY(item.replyTo);
        // A reference into the shared item that replyTo owns. It stays valid as long as the
        // decoded item above is alive.
        const ConversationItem& answered = *item.replyTo;
        QCOMPARE(answered.id, idReply);
        QCOMPARE(answered.sender, std::optional(Uid(idB)));
        QCOMPARE(answered.direction, ConversationDirection::incoming);
        QCOMPARE(answered.status, MessageStatus::sent);
        QVERIFY(answered.edited);
        // A timestamp of one microsecond would become 0 if the reader rounded to milliseconds.
        QCOMPARE(answered.timestamp.time_since_epoch().count(), int64_t(1));
        QCOMPARE(answered.payload, (ConversationPayload{ConversationPayload::CallLog{true, CallEndReason::hangup,
                                                                                     std::chrono::microseconds(5000000)}}));
        QVERIFY(answered.reactions.isEmpty());
        QVERIFY(answered.replyTo);
        QCOMPARE(answered.replyTo->id, idFirst);
        QCOMPARE(answered.replyTo->payload, ConversationPayload{ConversationPayload::Deleted{}});
        // The innermost item has no reply, which ends the chain. Its encoding, checked below,
        // closes with the read flag 00, the reply flag 00 and a four-byte reaction count of 0.
        QVERIFY(!answered.replyTo->replyTo);

        // Handed back, the item is the same bytes it was read from.
        QCOMPARE(WireCodec::encode(item).toHex(' '), bytes.toHex(' '));
        // An item with no reactions writes the count 0 and no pairs.
        QVERIFY(WireCodec::encode(*answered.replyTo).endsWith(WireCodec::hex({"00 00 00000000"})));
    }

    void itemEquality()
    {
        const QByteArray bytes = itemWithoutSenderBytes();
        // Two separate decodes share no reply objects, so a comparison of the replyTo pointers
        // alone would call the items different.
        const auto first = WireCodec::decode<ConversationItem>(bytes);
        const auto second = WireCodec::decode<ConversationItem>(bytes);
        // Decoded separately: equal by value, down the reply chain, and hashed alike.
        QVERIFY(first == second);
        QCOMPARE(qHash(first), qHash(second));

        auto otherReaction = second;
        // The number of reactions and who reacted stay the same and only the emoji changes, so a
        // comparison of counts or users is not enough.
        otherReaction.reactions[0].second = QStringLiteral("👎");
        QVERIFY(first != otherReaction);

        // A difference deep in the reply chain makes the items differ.
        auto innerEdit = second;
        // Copying an item copies the pointer to its reply and not the reply itself. Each level
        // down to the changed one is therefore rebuilt; setting the flag on a shared level would
        // change second as well, which is used again further down.
        auto answered = std::make_shared<ConversationItem>(*second.replyTo);
        auto firstOfChain = std::make_shared<ConversationItem>(*answered->replyTo);
        firstOfChain->read = true;
        answered->replyTo = firstOfChain;
        innerEdit.replyTo = answered;
        QVERIFY(first != innerEdit);

        auto noReply = second;
        // This drops only noReply's share of the chain, and second keeps its own.
        noReply.replyTo.reset();
        // Checked from both sides, because one side has a reply where the other has none and the
        // comparison must cope with either.
        QVERIFY(first != noReply);
        QVERIFY(noReply != first);
    }

    // Answers to answers nest as deep as the core delivers them; a chain far
    // longer than any stack could follow by recursion still reads, writes
    // back, compares and goes away.
    void longReplyChain()
    {
        const int depth = 100000;
        // An item's fields up to its reply flag, 40 bytes in all: the id, no sender, two zero enum
        // indexes, two cleared flags, a zero timestamp, the tag of a deleted payload and a cleared
        // read flag.
        const QByteArray head = WireCodec::hex({uuidItem, "00 00000000 00000000 00 00 0000000000000000 00000000 00"});
        QByteArray bytes;
        // The reply sits inside its parent, before the parent's reactions. All heads therefore
        // come first, each followed by flag 01 for "a reply follows", and the reaction counts come
        // at the very end.
        for (int i = 0; i < depth; ++i) {
            bytes += head + '\x01';
        }
        bytes += head + '\x00';
        bytes += WireCodec::hex({"01000000", uuidB, "01000000 2b"}); // the last item's one reaction
        // These are the empty reaction counts of the enclosing items, innermost first. The last
        // four bytes belong to the outermost item, so cutting them off below makes the read fail
        // only after all the nested items have been read, and the chain built so far must then be
        // released as well.
        for (int i = 0; i < depth; ++i) {
            bytes += QByteArray(4, '\0');
        }
        {
            // The inner block ends the lives of both decoded chains before the truncated read, so
            // destroying 100000 levels is part of the test.
            const auto item = WireCodec::decode<ConversationItem>(bytes);
            int levels = 0;
            const ConversationItem* last = &item;
            // Follows plain pointers, so the test itself adds no recursion and takes no shares in
            // the chain.
            for (; last->replyTo; last = last->replyTo.get()) {
                ++levels;
            }
            QCOMPARE(levels, depth);
            // The single reaction was written for the innermost item. Finding it there, and none
            // on the outermost, shows that each count went back to its own level.
            QCOMPARE(last->reactions, (QList<std::pair<Uid, QString>>{{Uid(idB), QStringLiteral("+")}}));
            QVERIFY(item.reactions.isEmpty());
            QVERIFY(WireCodec::encode(item) == bytes);
            const auto again = WireCodec::decode<ConversationItem>(bytes);
            QVERIFY(item == again);
        }
        // A chain that ends too early fails as a whole.
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<ConversationItem>(bytes.left(bytes.size() - 4)));
    }

    void listEntries()
    {
        // An entry is the uid, the whole last item without a length in front, and three eight-byte
        // counters, here 2, 1 and 0. Different values make swapped counters visible.
        const QByteArray bytes =
            WireCodec::hex({uuidB, itemWithoutSenderBytes().toHex(), "0200000000000000 0100000000000000 0000000000000000"});
        const auto entry = WireCodec::decode<ConversationListEntry>(bytes);
        QCOMPARE(entry.uid, Uid(idB));
        QCOMPARE(entry.lastItem, WireCodec::decode<ConversationItem>(itemWithoutSenderBytes()));
        QCOMPARE(entry.unreadCount, int64_t(2));
        QCOMPARE(entry.missedCallCount, int64_t(1));
        QCOMPARE(entry.otherCount, int64_t(0));
        QCOMPARE(WireCodec::encode(entry), bytes);
        QCOMPARE(qHash(entry), qHash(WireCodec::decode<ConversationListEntry>(bytes)));

        // Something unread: unread messages or missed calls.
        auto read = entry;
        // With the unread messages gone, the one missed call still counts. Only when both counters
        // are 0 is nothing unread.
        read.unreadCount = 0;
        QVERIFY(read.hasUnread());
        read.missedCallCount = 0;
        QVERIFY(!read.hasUnread());
        // The third counter takes part in equality although nobody reads it.
        auto other = entry;
        // Only this counter is changed from 0 to 9, so nothing else can make the two entries
        // differ.
        other.otherCount = 9;
        QVERIFY(other != entry);

        // An absent entry past the end of the snapshot.
        QCOMPARE(WireCodec::decode<std::optional<ConversationListEntry>>(WireCodec::hex({"00"})), std::nullopt);
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc file has to be
// included after it, or the meta-object that Qt Test uses to find the slots would be missing at
// link time.
MERVANTA_TEST_GUILESS_MAIN(ConversationValuesTest)
#include "conversation_values_test.moc"
