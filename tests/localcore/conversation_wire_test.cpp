// The local core's conversation items against the bindings' codec: every
// payload the core's parts can build reads in the bindings as the value it
// stands for, and an item the bindings write (as the application hands items
// back) reads in the core and writes the same bytes again.

#include "localcore/src/conversation_item_data.h"
#include "localcore/src/item_payload.h"

#include "api/conversations/conversation_item.h"
#include "tests/support/test_registry.h"
#include "tests/support/wire_codec.h"

#include <QtTest>

using mervanta::test::WireCodec;
namespace api = mervanta;
namespace core = localcore;

namespace {

// The two ids differ in every byte and do not read the same backwards, so a swapped field or a
// reversed byte order shows up as a mismatch.
const char* kUser = "00112233-4455-6677-8899-aabbccddeeff";
const char* kOther = "ffeeddcc-bbaa-4998-8776-655443322110";

// Dereferences the parse result directly, so the text has to be a well-formed id, as the two
// constants above are.
core::Uuid coreUuid(const char* text)
{
    return *core::Uuid::parse(text);
}

api::Uid apiUid(const char* text)
{
    return api::Uid(QUuid::fromString(QLatin1String(text)));
}

// Copies the bytes, so the result stays valid after a temporary such as item.encoded() is gone.
QByteArray bytesOf(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

// Table columns and QFETCH carry values through Qt's meta-type system, which has to know these
// types. The macro specialises a Qt template and therefore stands outside the anonymous namespace.
Q_DECLARE_METATYPE(core::ItemPayload)
Q_DECLARE_METATYPE(api::ConversationPayload)

class ConversationWireTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a payload built by the core with the value the bindings should decode from
    // it; the slot of the same name without _data runs once for each row.
    void payloadsReadInTheBindings_data()
    {
        using P = api::ConversationPayload;
        using G = api::GroupNotification;
        QTest::addColumn<core::ItemPayload>("made");
        QTest::addColumn<api::ConversationPayload>("expected");
        QTest::newRow("deleted") << core::ItemPayload::deleted() << P{P::Deleted{}};
        // In UTF-8 this text takes 8 bytes (1 + 2 + 1 + 4), in a QString 5 UTF-16 units, so a
        // length counted in the wrong unit breaks the row.
        QTest::newRow("text") << core::ItemPayload::text("hé 👍") << P{P::Text{QStringLiteral("hé 👍")}};
        QTest::newRow("attachment without media")
            << core::ItemPayload::attachment(coreUuid(kOther), std::nullopt)
            << P{P::Attachment{QUuid::fromString(QLatin1String(kOther)), std::nullopt}};
        // No kind is set here, yet the row expects an image, so it also pins down the default kind
        // of Media.
        QTest::newRow("attachment image") << core::ItemPayload::attachment(
                                                 coreUuid(kOther), core::ItemPayload::Media{.width = 640, .height = 480})
                                          << P{P::Attachment{QUuid::fromString(QLatin1String(kOther)),
                                                             api::AttachmentMediaInfo{api::AttachmentMediaInfo::Image{
                                                                 api::ImageDimensions{640, 480}}}}};
        QTest::newRow("attachment voice note")
            << core::ItemPayload::attachment(coreUuid(kOther),
                                             core::ItemPayload::Media{.kind = core::ItemPayload::Media::VoiceNote,
                                                                      .durationMs = 4200})
            << P{P::Attachment{QUuid::fromString(QLatin1String(kOther)),
                               api::AttachmentMediaInfo{api::AttachmentMediaInfo::VoiceNote{4200}}}};
        QTest::newRow("shared contact")
            << core::ItemPayload::sharedContact("Ben User", "ben", std::string("ben@example.org"), coreUuid(kOther))
            << P{P::SharedContact{QStringLiteral("Ben User"), QStringLiteral("ben"), QStringLiteral("ben@example.org"),
                                  QUuid::fromString(QLatin1String(kOther))}};
        QTest::newRow("key changed without fingerprint")
            << core::ItemPayload::keyChanged(std::nullopt) << P{P::KeyChangedNotification{std::nullopt}};
        // The core takes the permission as a number, and 0 has to read as admin in the bindings.
        QTest::newRow("member joined")
            << core::ItemPayload::groupNotification(core::ItemPayload::MemberJoined, coreUuid(kUser), 0)
            << P{P::GroupEvent{G{G::MemberJoined{apiUid(kUser), api::GroupPermission::admin}}}};
        QTest::newRow("member left") << core::ItemPayload::groupNotification(core::ItemPayload::MemberLeft,
                                                                             coreUuid(kUser))
                                     << P{P::GroupEvent{G{G::MemberLeft{apiUid(kUser)}}}};
        QTest::newRow("conference left") << core::ItemPayload::groupNotification(core::ItemPayload::LeftConference)
                                         << P{P::GroupEvent{G{G::LeftConference{}}}};
        QTest::newRow("ongoing call") << core::ItemPayload::callLog(true, std::nullopt, 0)
                                      << P{P::CallLog{true, std::nullopt, std::chrono::microseconds(0)}};
        QTest::newRow("missed call") << core::ItemPayload::callLog(false, core::ItemPayload::kEndReasonMissed, 0)
                                     << P{P::CallLog{false, api::CallEndReason::missed, std::chrono::microseconds(0)}};
        // The end reason is a bare number on the core's side, where 7 has to read as hangup. The
        // duration is in microseconds on both sides, so 61'000'000 is 61 seconds.
        QTest::newRow("ended call") << core::ItemPayload::callLog(false, 7, 61'000'000)
                                    << P{P::CallLog{false, api::CallEndReason::hangup,
                                                    std::chrono::microseconds(61'000'000)}};
    }

    // The bindings decode whole items, so the payload travels inside one. The last comparison
    // encodes the decoded item again, which catches a difference in the fields that are left at
    // their defaults and not compared one by one.
    void payloadsReadInTheBindings()
    {
        QFETCH(core::ItemPayload, made);
        QFETCH(api::ConversationPayload, expected);
        core::ConversationItemData item;
        item.id = coreUuid(kOther);
        item.sender = coreUuid(kUser);
        // The value uses its last digits too, so rounding to a coarser unit on the way would fail
        // the comparison below.
        item.timestamp = 1700000000123456;
        item.payload = made;
        item.reactions = {{coreUuid(kUser), "👍"}};
        const QByteArray bytes = bytesOf(item.encoded());
        const auto read = WireCodec::decode<api::ConversationItem>(bytes);
        QCOMPARE(read.payload, expected);
        QCOMPARE(read.sender, std::optional<api::Uid>(apiUid(kUser)));
        QCOMPARE(read.timestamp.time_since_epoch().count(), int64_t(1700000000123456));
        QCOMPARE(read.reactions.size(), 1);
        // The payload checked by the core's own reader is the same bytes.
        core::ByteReader reader(made.bytes().data(), made.bytes().size());
        QCOMPARE(core::ItemPayload::read(reader), made);
        QCOMPARE(WireCodec::encode(read).toHex(), bytes.toHex());
    }

    // Builds a chain in which item answers second and second answers first, encodes it in the
    // bindings and reads it in the core.
    void itemsHandedBackReadInTheCore()
    {
        // An outgoing item without sender that answers an answer.
        api::ConversationItem first;
        first.id = QUuid::fromString(QLatin1String(kUser));
        first.payload = api::ConversationPayload{api::ConversationPayload::Text{QStringLiteral("first")}};
        first.reactions = {{apiUid(kOther), QStringLiteral("🙂")}};
        api::ConversationItem second = first;
        second.id = QUuid::fromString(QLatin1String(kOther));
        second.replyTo = api::ConversationItem::makeReplyTarget(first);
        api::ConversationItem item;
        item.id = QUuid::createUuid();
        item.direction = api::ConversationDirection::outgoing;
        item.status = api::MessageStatus::delivered;
        // The flag and the end reason are both set, so the core has to carry them as separate
        // fields; busy has to arrive as 3 and the duration as 5.
        item.payload = api::ConversationPayload{api::ConversationPayload::CallLog{
            true, api::CallEndReason::busy, std::chrono::microseconds(5)}};
        item.replyTo = api::ConversationItem::makeReplyTarget(second);
        const QByteArray bytes = WireCodec::encode(item);

        core::ByteReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        const core::ConversationItemData read = core::ConversationItemData::readItem(reader);
        // A reader that stopped early would still return an item, so the end of the input is
        // checked too.
        QVERIFY(reader.atEnd());
        QVERIFY(!read.sender);
        QCOMPARE(read.direction, core::ConversationItemData::Outgoing);
        QCOMPARE(read.payload, core::ItemPayload::callLog(true, 3, 5));
        QCOMPARE(bytesOf(read.encoded()).toHex(), bytes.toHex());
        // The core holds the answered item as encoded bytes. They have to equal the encoding of
        // second as a whole, its own reply to first included.
        QCOMPARE(bytesOf(read.replyTo).toHex(), WireCodec::encode(second).toHex());
    }

    void malformedItemsFailInTheCore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        api::ConversationItem item;
        item.payload = api::ConversationPayload{api::ConversationPayload::Text{QStringLiteral("x")}};
        const QByteArray good = WireCodec::encode(item);
        // The offset comes to 39 and counts on the item having no sender, whose bytes would move
        // everything after it. The status starts at 20 + 1 + 4 = 25 and takes the next 4 bytes of
        // the sum. If the order or width of a field changes, both offsets have to follow.
        const qsizetype payloadAt = 20 + 1 + 4 + 4 + 1 + 1 + 8;
        QByteArray tag7 = good;
        tag7[payloadAt] = 7;
        QTest::newRow("payload tag 7") << tag7;
        QByteArray status7 = good;
        status7[20 + 1 + 4] = 7;
        QTest::newRow("status index 7") << status7;
        QTest::newRow("cut short") << good.left(good.size() - 1);
        QByteArray endless = good;
        // Four bytes follow the changed flag, fewer than the 20 that an item begins with.
        endless[good.size() - 5] = 1; // "answers another" with no item after it
        QTest::newRow("missing reply target") << endless;
    }

    void malformedItemsFailInTheCore()
    {
        QFETCH(QByteArray, bytes);
        core::ByteReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        QVERIFY_THROWS_EXCEPTION(std::exception, core::ConversationItemData::readItem(reader));
    }
};

MERVANTA_TEST_GUILESS_MAIN(ConversationWireTest)
#include "conversation_wire_test.moc"
