// Byte codec, argument buffer growth, reply decoding and handle passing,
// checked without the core library (a plain allocator and counting
// reference exports stand in for its exports).

#include "api/codec/codec.h"
#include "api/codec/reply_decoder.h"
#include "api/errors/core_error.h"
#include "api/errors/decode_error.h"
#include "api/errors/disposed_handle_error.h"
#include "api/errors/generic_error.h"
#include "api/errors/panic_error.h"
#include "api/errors/stream_closed_signal.h"
#include "api/errors/unimplemented_variant_error.h"
#include "api/errors/unsupported_message_error.h"
#include "api/handles/handle_exports.h"
#include "api/handles/handle_types.h"
#include "api/startup/app_configuration.h"
#include "tests/support/test_registry.h"
#include "tests/support/wire_codec.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using namespace mervanta;
using mervanta::test::span;

namespace {

// --- a byte-vector allocator that records what it is asked -----------------
struct AllocEvent {
    QString name;
    // For "new" this is the requested capacity; for "resize" it is the old capacity, with the new
    // one in b.
    int32_t a;
    int32_t b;
};
// Calls in the order they were made. init() empties the log before a case, and bufferGrowth also
// clears it between its blocks so that the indexes start again at 0.
std::vector<AllocEvent> g_alloc;
// Vectors never handed over (a writer failed): the core library would keep
// them; the test frees them after each case.
std::set<void*> g_vectors;

uint8_t* fakeNew(int32_t capacity)
{
    g_alloc.push_back({QStringLiteral("new"), capacity, 0});
    void* data = std::malloc(size_t(capacity));
    g_vectors.insert(data);
    return static_cast<uint8_t*>(data);
}
uint8_t* fakeResize(uint8_t* data, int32_t oldCapacity, int32_t newCapacity)
{
    g_alloc.push_back({QStringLiteral("resize"), oldCapacity, newCapacity});
    // realloc may free the old block, so its address has to leave the set first. If it stayed,
    // cleanup() would free it a second time.
    g_vectors.erase(data);
    void* moved = std::realloc(data, size_t(newCapacity));
    g_vectors.insert(moved);
    return static_cast<uint8_t*>(moved);
}
// Stops tracking the vector before freeing it, so cleanup() does not free it again. Code that
// takes a vector from handOver() must end with this call or leave the vector to cleanup().
void freeVector(void* data)
{
    g_vectors.erase(data);
    std::free(data);
}
const ByteVectorAllocator fakeAllocator{&fakeNew, &fakeResize};

// Writes with the codec and returns the bytes (the vector is freed here).
template <typename T>
QByteArray encode(const T& value)
{
    // If write() throws, handOver() and freeVector() are skipped. A vector allocated by then stays
    // in g_vectors until cleanup() runs.
    ArgumentBuffer buffer(fakeAllocator);
    write(buffer, value);
    const auto handed = buffer.handOver();
    // This constructor copies the bytes, which is why the vector can be freed on the next line.
    QByteArray bytes(reinterpret_cast<const char*>(handed.data), handed.length);
    freeVector(handed.data);
    return bytes;
}

// Reads one value from the start of the bytes and does not check that the reader reached the end,
// so leftover bytes go unnoticed here.
template <typename T>
T decode(const QByteArray& bytes)
{
    ByteReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
    return read<T>(reader);
}

// --- counting reference exports --------------------------------------------
std::atomic<int> g_retains{0};
std::atomic<int> g_releases{0};
// The address passed to the latest release. init() does not reset it, so a test should first check
// g_releases before it trusts this value.
std::atomic<uint64_t> g_lastReleased{0};
void countRetain(void*)
{
    ++g_retains;
}
void countRelease(void* address)
{
    ++g_releases;
    g_lastReleased = reinterpret_cast<uint64_t>(address);
}
// Stands in for looking up exports by name. The prefix "handle_retain_" is 14 characters long; a
// name that starts with it gets the retain counter, and any other name gets the release counter,
// whatever handle type it belongs to.
void* fakeHandleLookup(const char* name)
{
    if (std::strncmp(name, "handle_retain_", 14) == 0) {
        return reinterpret_cast<void*>(&countRetain);
    }
    return reinterpret_cast<void*>(&countRelease);
}

// Builds a handle as it arrives in a reply: 8 bytes of address, then 4 bytes of size hint, both
// little-endian. handleWire(0x1234, 64) gives 34 12 00 00 00 00 00 00 40 00 00 00.
QByteArray handleWire(uint64_t address, int32_t sizeHint)
{
    QByteArray bytes(12, 0);
    qToLittleEndian<uint64_t>(address, bytes.data());
    qToLittleEndian<int32_t>(sizeHint, bytes.data() + 8);
    return bytes;
}

// The position is the wire value, from circle = 0 to star = 5. Tests rely on triangle being 2,
// star being 5 and 6 being out of range, so a new shape changes their expected results.
enum class Shape : int32_t { circle, square, triangle, line, dot, star };
} // namespace

// Sits outside the unnamed namespace because a template can only be specialised from a namespace
// that encloses it. The names follow the order of the enumerators, one for each value.
template <>
struct mervanta::EnumTraits<Shape> {
    static constexpr const char* typeName = "Shape";
    static constexpr std::array<const char*, 6> names = {"circle", "square", "triangle", "line", "dot", "star"};
};

namespace {
// A record that mixes text, an option, a list and an enum. The order in fields() is the order on
// the wire, and both overloads must list the same members.
struct Sample {
    QString name;
    std::optional<int64_t> size;
    QList<QString> tags;
    Shape shape = Shape::circle;
    // Yields references that can be assigned through, as decoding needs; the const overload serves
    // values that are only read.
    auto fields() { return std::tie(name, size, tags, shape); }
    auto fields() const { return std::tie(name, size, tags, shape); }
    friend bool operator==(const Sample&, const Sample&) = default;
};
} // namespace

// Because the class is declared in a .cpp file, its Q_OBJECT code comes from including
// codec_test.moc at the end.
class CodecTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so counts and logs
    // start from zero and no case depends on an earlier one.
    void init()
    {
        g_alloc.clear();
        g_retains = 0;
        g_releases = 0;
        HandleExports::reset();
        HandleExports::setLookup(&fakeHandleLookup);
    }

    // Runs after each case, also after a failed one, and frees the vectors that were not passed to
    // freeVector().
    void cleanup()
    {
        for (void* data : g_vectors) {
            std::free(data);
        }
        g_vectors.clear();
    }

    void workedExamples()
    {
        // The count is a 4-byte little-endian number, 3 here, followed by the UTF-8 bytes without
        // a terminator.
        QCOMPARE(encode(QStringLiteral("abc")).toHex(' '), QByteArray("03 00 00 00 61 62 63"));
        QCOMPARE(encode(int32_t(-2)).toHex(' '), QByteArray("fe ff ff ff"));
        QCOMPARE(encode(std::optional<int64_t>()).toHex(' '), QByteArray("00"));
        // One byte says whether a value is present, and the value follows only if it is. An absent
        // option is therefore the single byte 00, while this one takes 1 + 8 bytes.
        QCOMPARE(encode(std::optional<int64_t>(5)).toHex(' '), QByteArray("01 05 00 00 00 00 00 00 00"));
        const QUuid uuid(QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
        // A UUID is written as a byte run with its own count, 16 (hex 10), and its bytes keep the
        // order of the printed form. That makes 4 + 16 = 20 bytes.
        QCOMPARE(encode(uuid).toHex(' '), QByteArray("10 00 00 00 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff"));
        QCOMPARE(encode(uuid).size(), 20);
        const QDateTime oneSecond = QDateTime::fromSecsSinceEpoch(1, QTimeZone::utc());
        // Times are microseconds since 1970 in 8 bytes: one second is 1000000, or 0x0F4240, which
        // is 40 42 0f in little-endian order.
        QCOMPARE(encode(oneSecond).toHex(' '), QByteArray("40 42 0f 00 00 00 00 00"));
        // A null QString writes the same bytes as an empty one, so the difference between them is
        // lost on the wire.
        QCOMPARE(encode(QString()).toHex(' '), QByteArray("00 00 00 00"));
        QCOMPARE(encode(QList<QString>()).toHex(' '), QByteArray("00 00 00 00"));
        QCOMPARE(encode(Done{}).size(), 0);
        QCOMPARE(encode(true).toHex(), QByteArray("01"));
        QCOMPARE(encode(false).toHex(), QByteArray("00"));
        QCOMPARE(encode(Shape::triangle).toHex(' '), QByteArray("02 00 00 00"));
        // A whole reply message: Done as a stream item, then the close message.
        QCOMPARE(ReplyDecoder::decode<Done>(span(QByteArray::fromHex("00"))), Done{});
        // The first byte of a reply is its action. 02 carries no value and ends the stream, which
        // the decoder reports by throwing.
        QVERIFY_THROWS_EXCEPTION(StreamClosedSignal, ReplyDecoder::decode<Done>(span(QByteArray::fromHex("02"))));
    }

    void roundTrips()
    {
        QCOMPARE(decode<QString>(encode(QStringLiteral("grüße 👋"))), QStringLiteral("grüße 👋"));
        QCOMPARE(decode<uint64_t>(encode(uint64_t(0xFEDCBA9876543210ull))), uint64_t(0xFEDCBA9876543210ull));
        QCOMPARE(decode<int64_t>(encode(int64_t(-7))), int64_t(-7));
        // The top bit is set, so a detour through a signed or wider type that mishandled it would
        // show up.
        QCOMPARE(decode<uint32_t>(encode(uint32_t(0xFFFFFFFFu))), uint32_t(0xFFFFFFFFu));
        // The length is given explicitly because the data begins with a zero byte, where a plain C
        // string would end.
        QCOMPARE(decode<QByteArray>(encode(QByteArray("\x00\x01\xff", 3))), QByteArray("\x00\x01\xff", 3));
        const QUuid uuid = QUuid::createUuid();
        QCOMPARE(decode<QUuid>(encode(uuid)), uuid);
        const Sample sample{QStringLiteral("n"), 42, {QStringLiteral("a"), QStringLiteral("b")}, Shape::star};
        QCOMPARE(decode<Sample>(encode(sample)), sample);
        // In order: count 1 and "n"; present flag 01 and 42 (2a) in 8 bytes; list count 2, then
        // "a" and "b" with their own counts; star as 5. Nothing separates or names the fields.
        QCOMPARE(encode(sample).toHex(' '),
                 QByteArray("01 00 00 00 6e 01 2a 00 00 00 00 00 00 00 02 00 00 00 01 00 00 00 61 01 00 00 00 62 05 00 00 00"));
        using Pair = std::pair<QString, QList<int32_t>>;
        const Pair pair{QStringLiteral("h"), {1, 2}};
        QCOMPARE(decode<Pair>(encode(pair)), pair);
        const auto tuple = std::make_tuple(int32_t(1), QStringLiteral("x"), true);
        // The extra parentheses keep the commas in the template arguments from splitting the
        // macro's arguments. The Pair alias above serves the same need.
        QCOMPARE((decode<std::tuple<int32_t, QString, bool>>(encode(tuple))), tuple);
        QCOMPARE(decode<std::chrono::microseconds>(encode(std::chrono::microseconds(-3))), std::chrono::microseconds(-3));
    }

    // The wire holds an instant and no zone. -1500 ms becomes -1500000 microseconds, and reading
    // gives UTC. A count of -1 microsecond reads as -1 ms; rounding towards zero would have made
    // it 0.
    void dateTimes()
    {
        // Before 1970 the microsecond count is negative.
        const QDateTime before = QDateTime::fromMSecsSinceEpoch(-1500, QTimeZone::utc());
        QCOMPARE(decode<int64_t>(encode(before)), int64_t(-1500000));
        QCOMPARE(decode<QDateTime>(encode(before)), before);
        // QDateTime compares instants, so the equality check above would also pass for another
        // zone. The time spec needs a check of its own.
        QCOMPARE(decode<QDateTime>(encode(before)).timeSpec(), Qt::UTC);
        // Another zone writes the same instant.
        const QDateTime zoned = QDateTime::fromSecsSinceEpoch(1, QTimeZone(3600));
        QCOMPARE(encode(zoned).toHex(' '), QByteArray("40 42 0f 00 00 00 00 00"));
        // Sub-millisecond counts read back towards the past; the exact type keeps them.
        QCOMPARE(decode<QDateTime>(QByteArray::fromHex("ffffffffffffffff")).toMSecsSinceEpoch(), qint64(-1));
        const MicrosecondTime exact(std::chrono::microseconds(-1));
        QCOMPARE(decode<MicrosecondTime>(encode(exact)), exact);
    }

    // Each row gives bytes, the type to read them as and whether that must throw DecodeError. A
    // passing row of kind 0, 2 or 5 must also produce the fixed value that decodingRules()
    // compares with: true, an empty list or star.
    void decodingRules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind"); // what is decoded
        QTest::addColumn<bool>("fails");
        // kind: 0 bool, 1 text, 2 list of i32, 3 bytes, 4 UUID, 5 enum Shape, 6 option of i64, 7 list of Done
        QTest::newRow("bool 02 is true") << QByteArray::fromHex("02") << 0 << false;
        QTest::newRow("bool from nothing") << QByteArray() << 0 << true;
        QTest::newRow("text ok") << QByteArray::fromHex("03000000616263") << 1 << false;
        QTest::newRow("text negative count") << QByteArray::fromHex("ffffffff") << 1 << true;
        QTest::newRow("text count past end") << QByteArray::fromHex("0400000061") << 1 << true;
        // The count is 2147483647 with one byte behind it. It has to end in a DecodeError, not in
        // an attempt to allocate that much.
        QTest::newRow("text hostile count") << QByteArray::fromHex("ffffff7f61") << 1 << true;
        QTest::newRow("utf8 lone continuation") << QByteArray::fromHex("0100000080") << 1 << true;
        // c0 af would spell "/" (U+002F) in two bytes although it fits in one; UTF-8 forbids such
        // longer forms.
        QTest::newRow("utf8 overlong slash") << QByteArray::fromHex("02000000c0af") << 1 << true;
        // e0 9f bf would give U+07FF, which fits in two bytes. The lead byte alone does not show
        // this, so the second byte has to be checked too.
        QTest::newRow("utf8 overlong three bytes") << QByteArray::fromHex("03000000e09fbf") << 1 << true;
        // ed a0 80 would give U+D800, a surrogate, which is not a character of its own in UTF-8.
        QTest::newRow("utf8 surrogate") << QByteArray::fromHex("03000000eda080") << 1 << true;
        // f4 90 80 80 would give U+110000, one past the last code point.
        QTest::newRow("utf8 above 10FFFF") << QByteArray::fromHex("04000000f4908080") << 1 << true;
        QTest::newRow("utf8 truncated") << QByteArray::fromHex("02000000e282") << 1 << true;
        // The text's count ends inside a sequence that the next bytes would
        // complete: the check stops at the count, not at the buffer's end.
        QTest::newRow("utf8 cut at the end of the text") << QByteArray::fromHex("02000000e282ac") << 1 << true;
        QTest::newRow("utf8 four bytes cut at the end") << QByteArray::fromHex("03000000f09f9180") << 1 << true;
        QTest::newRow("utf8 four bytes ok") << QByteArray::fromHex("04000000f09f9180") << 1 << false;
        // The count is -2. Lists treat a negative count as empty, whereas text and raw bytes
        // reject it.
        QTest::newRow("list negative count is empty") << QByteArray::fromHex("feffffff") << 2 << false;
        QTest::newRow("list count past end") << QByteArray::fromHex("0300000001000000") << 2 << true;
        QTest::newRow("list hostile count") << QByteArray::fromHex("ffffff7f01000000") << 2 << true;
        // Done takes no bytes, so comparing the count with the bytes left cannot be done through
        // an item size. The huge count must still be refused.
        QTest::newRow("list of empty items hostile count") << QByteArray::fromHex("ffffff7f") << 7 << true;
        QTest::newRow("bytes negative count") << QByteArray::fromHex("ffffffff") << 3 << true;
        QTest::newRow("uuid short") << QByteArray::fromHex("0f000000") + QByteArray(15, 'a') << 4 << true;
        // The count is 17. The UUID needs at least 16 bytes and drops the rest, while the row
        // above, with 15, fails.
        QTest::newRow("uuid long takes first 16") << QByteArray::fromHex("11000000") + QByteArray(17, 'a') << 4 << false;
        QTest::newRow("enum last") << QByteArray::fromHex("05000000") << 5 << false;
        QTest::newRow("enum past last") << QByteArray::fromHex("06000000") << 5 << true;
        QTest::newRow("enum negative") << QByteArray::fromHex("ffffffff") << 5 << true;
        QTest::newRow("option present without value") << QByteArray::fromHex("01") << 6 << true;
    }

    void decodingRules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(bool, fails);
        // A failed QCOMPARE or QVERIFY in here returns from the lambda, not from the test
        // function; Qt still records the failure.
        auto run = [&] {
            switch (kind) {
            case 0: QCOMPARE(decode<bool>(bytes), true); break;
            case 1: (void)decode<QString>(bytes); break;
            case 2: QVERIFY(decode<QList<int32_t>>(bytes).isEmpty()); break;
            case 3: (void)decode<QByteArray>(bytes); break;
            case 4: (void)decode<QUuid>(bytes); break;
            case 5: QCOMPARE(decode<Shape>(bytes), Shape::star); break;
            case 6: (void)decode<std::optional<int64_t>>(bytes); break;
            case 7: (void)decode<QList<Done>>(bytes); break;
            }
        };
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(DecodeError, run());
        } else {
            run();
        }
    }

    // With six variants the valid tags are 0 to 5. The caller passes the number of variants, not
    // the highest tag.
    void unionTagPastLastVariantFails()
    {
        const QByteArray bytes = QByteArray::fromHex("06000000");
        ByteReader reader(span(bytes));
        try {
            (void)readUnionTag(reader, 6);
            QFAIL("tag 6 of a six-variant union was accepted");
        } catch (const UnimplementedVariantError& e) {
            // For a union tag the error carries no text, so the type of the exception is what
            // tells the caller what happened.
            QVERIFY(e.message().isEmpty());
        }
        const QByteArray ok = QByteArray::fromHex("05000000");
        ByteReader okReader(span(ok));
        QCOMPARE(readUnionTag(okReader, 6), 5);
    }

    // Goes through the action byte: 00 is a value, 01 an error, 03 a panic with its text, and 4 or
    // more is unsupported. The second template argument chooses how an error body is decoded.
    void replyActions()
    {
        QCOMPARE(ReplyDecoder::decode<int32_t>(span(QByteArray::fromHex("00feffffff"))), -2);
        // Bytes after the value are ignored.
        QCOMPARE(ReplyDecoder::decode<int32_t>(span(QByteArray::fromHex("00feffffff0102"))), -2);
        // Error reply without an error decoder: generic error with the whole reply.
        try {
            (void)ReplyDecoder::decode<int32_t>(span(QByteArray::fromHex("0103000000616263")));
            QFAIL("no failure");
        } catch (const GenericError& e) {
            // The list shows the whole reply in decimal, including the action byte 1 and the text
            // count. Only the end is compared, so the wording before it may change.
            QVERIFY2(e.message().endsWith(QStringLiteral("[1, 3, 0, 0, 0, 97, 98, 99]")), qPrintable(e.message()));
        }
        // With the core error decoder.
        try {
            (void)ReplyDecoder::decode<int32_t, CoreError>(span(QByteArray::fromHex("0103000000616263")));
            QFAIL("no failure");
        } catch (const CoreError& e) {
            QCOMPARE(e.message(), QStringLiteral("abc"));
            QCOMPARE(e.toString(), QStringLiteral("CoreError(abc)"));
        }
        try {
            (void)ReplyDecoder::decode<int32_t>(span(QByteArray::fromHex("0304000000626f6f6d")));
            QFAIL("no failure");
        } catch (const PanicError& e) {
            QCOMPARE(e.message(), QStringLiteral("boom"));
        }
        // 4 is the first value past the known actions. 255 checks that the byte is read as
        // unsigned: as a signed char it would be reported as -1.
        for (int action : {4, 7, 255}) {
            try {
                (void)ReplyDecoder::decode<int32_t>(span(QByteArray(1, char(action))));
                QFAIL("no failure");
            } catch (const UnsupportedMessageError& e) {
                QCOMPARE(e.message(), QStringLiteral("Unsupported message (action=%1)").arg(action));
            }
        }
        QVERIFY_THROWS_EXCEPTION(DecodeError, ReplyDecoder::decode<int32_t>(span(QByteArray())));
        // The action says a value follows, but just one of the four bytes of an int32 is there.
        QVERIFY_THROWS_EXCEPTION(DecodeError, ReplyDecoder::decode<int32_t>(span(QByteArray::fromHex("0001"))));
    }

    // Follows the capacity through the allocator log. The braces end each buffer's life before the
    // log is checked, so calls made by its destructor would be counted as well.
    void bufferGrowth()
    {
        {
            // Exactly 8 bytes: the new end reaches the capacity, so it grows once.
            ArgumentBuffer buffer(fakeAllocator);
            // The buffer starts at 8. Writing 8 bytes ends at 0 + 8, which already equals the
            // capacity, and this typed write then doubles it to 16.
            write(buffer, int64_t(1));
            const auto handed = buffer.handOver();
            QCOMPARE(handed.capacity, 16);
            QCOMPARE(handed.length, 8);
            freeVector(handed.data);
        }
        QCOMPARE(g_alloc.size(), size_t(2));
        QCOMPARE(g_alloc[0].name, QStringLiteral("new"));
        QCOMPARE(g_alloc[0].a, 8);
        QCOMPARE(g_alloc[1].name, QStringLiteral("resize"));
        QCOMPARE(g_alloc[1].a, 8);
        QCOMPARE(g_alloc[1].b, 16);

        g_alloc.clear();
        {
            ArgumentBuffer buffer(fakeAllocator);
            // Even with nothing written there is a real vector of capacity 8, and whoever receives
            // it has to free it.
            const auto handed = buffer.handOver();
            QCOMPARE(handed.capacity, 8);
            QCOMPARE(handed.length, 0);
            freeVector(handed.data);
            // Ownership leaves the buffer once. A second call throws instead of returning a
            // pointer that has been given away, and the log below shows that it allocates nothing.
            QVERIFY_THROWS_EXCEPTION(MervantaError, buffer.handOver());
        }
        QCOMPARE(g_alloc.size(), size_t(1));

        g_alloc.clear();
        {
            // Single bytes grow only when the buffer is full (to twice the capacity);
            // a large run grows straight to the size it needs.
            ArgumentBuffer buffer(fakeAllocator);
            // Eight single bytes fill the capacity exactly without growth, unlike the 8-byte
            // integer above. The ninth byte causes the resize.
            for (int i = 0; i < 8; ++i) {
                buffer.appendByte(uint8_t(i));
            }
            QCOMPARE(buffer.capacity(), 8);
            buffer.appendByte(8);
            QCOMPARE(buffer.capacity(), 16);
            const QByteArray big(100, 'x');
            buffer.appendBytes(big.constData(), big.size());
            // 9 bytes plus 100 need 109, more than twice the capacity (32), so the buffer takes
            // exactly 109 and ends up full.
            QCOMPARE(buffer.capacity(), 109);
            QCOMPARE(buffer.length(), 109);
            // Written before the second resize, so this shows that the contents survive a move.
            QCOMPARE(buffer.data()[8], uint8_t(8));
            freeVector(buffer.handOver().data);
        }
        QCOMPARE(g_alloc.size(), size_t(3));
        QCOMPARE(g_alloc[2].a, 16);
        QCOMPARE(g_alloc[2].b, 109);
    }

    // Builds the expected bytes by hand, without the codec, so that a mistake made alike in
    // writing and reading cannot hide. Changing the order of the configuration's fields breaks
    // this test even though the round trip would still pass.
    void appConfigurationBytes()
    {
        const QString pem = QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----");
        AppConfiguration cfg;
        cfg.applicationId = QStringLiteral("com.ostrig.ostrig");
        cfg.version = QStringLiteral("5.0.139");
        cfg.options = QStringLiteral(R"({"certificateRevocationCheck": "disabled"})");
        cfg.pinnedCertificates = {{QStringLiteral("api.example"), {pem}}};

        QByteArray expected;
        auto text = [&expected](const QString& s) {
            const QByteArray utf8 = s.toUtf8();
            QByteArray count(4, 0);
            qToLittleEndian<int32_t>(int32_t(utf8.size()), count.data());
            expected += count + utf8;
        };
        text(cfg.applicationId);
        expected += QByteArray::fromHex("00");
        text(cfg.version);
        expected += QByteArray::fromHex("01000000");
        expected += QByteArray::fromHex("00");
        expected += QByteArray::fromHex("01");
        text(cfg.options);
        // One entry in pinnedCertificates: the count 1, then the host as text, then that host's
        // own list.
        expected += QByteArray::fromHex("01000000");
        text(QStringLiteral("api.example"));
        // The count of certificates for this host, also 1.
        expected += QByteArray::fromHex("01000000");
        text(pem);
        expected += QByteArray::fromHex("00");
        QCOMPARE(encode(cfg).toHex(), expected.toHex());
        QCOMPARE(decode<AppConfiguration>(encode(cfg)), cfg);
        QCOMPARE(enumText(LogFilter::error), QStringLiteral("LogFilter.error"));
        QCOMPARE(encode(LogFilter::info).toHex(), QByteArray("02000000"));
    }

    void handlesBorrowedTwiceReleaseOnce()
    {
        {
            // The inner block destroys the device and its copy before the releases are counted.
            VideoDevice device = decode<VideoDevice>(handleWire(0x1234, 64));
            QCOMPARE(device.address(), uint64_t(0x1234));
            QCOMPARE(device.sizeHint(), 64);
            // Only the 8-byte address is sent back; the size hint of 64 stays behind. Writing the
            // handle as borrowed retains it once per write, hence two retains below.
            QCOMPARE(encode(device).toHex(), QByteArray("3412000000000000"));
            QCOMPARE(encode(device).toHex(), QByteArray("3412000000000000"));
            const VideoDevice copy = device; // the same handle object
            QCOMPARE(copy, device);
            QCOMPARE(g_retains.load(), 2);
            QCOMPARE(g_releases.load(), 0);
        }
        // The device and its copy share one handle object, so the end of both gives a single
        // release. The retains made by the two writes are not balanced on this side.
        QCOMPARE(g_releases.load(), 1);
        QCOMPARE(g_lastReleased.load(), uint64_t(0x1234));
    }

    void ownedHandleIsMovedAndNeverReleased()
    {
        {
            VideoDevice device = decode<VideoDevice>(handleWire(0x99, 64));
            // Owned passes the reference itself to the receiver: no retain is made, and the local
            // handle becomes unusable.
            QCOMPARE(encode(Owned{device}).toHex(), QByteArray("9900000000000000"));
            QVERIFY(device.isMoved());
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError, encode(device));
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError, encode(Owned{device}));
            // A default-constructed handle refers to nothing and is refused in the same way as one
            // that was moved.
            QVERIFY_THROWS_EXCEPTION(DisposedHandleError, encode(VideoDevice()));
        }
        // Zero on both counts: the receiver now holds the reference, so a release here would be
        // one too many.
        QCOMPARE(g_retains.load(), 0);
        QCOMPARE(g_releases.load(), 0);
    }

    void handlesCompareByIdentity()
    {
        const QByteArray wire = handleWire(0x42, 8);
        const Conversation a = decode<Conversation>(wire);
        const Conversation b = decode<Conversation>(wire);
        // Both come from the same address 0x42, yet each decode makes its own handle object, and
        // equality follows that object, not the address. The hash has to agree with this.
        QVERIFY(a != b);
        QCOMPARE(a, a);
        QVERIFY(HandleHash<Conversation>{}(a) != HandleHash<Conversation>{}(b));
        // Lists and options of handles.
        const QByteArray listWire = QByteArray::fromHex("02000000") + handleWire(1, 8) + handleWire(2, 8);
        // A count of 2, then two 12-byte handles one after the other. The second address is read
        // correctly only if the first size hint was consumed.
        const auto list = decode<QList<AudioDevice>>(listWire);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].address(), uint64_t(2));
        QVERIFY(!decode<std::optional<Messaging>>(QByteArray::fromHex("00")).has_value());
    }

    void releaseOnAnotherThread()
    {
        VideoDevice device = decode<VideoDevice>(handleWire(0x77, 64));
        // The lambda owns the handle and is mutable so that it can overwrite it. Assigning an
        // empty device drops the last reference on the worker thread; join() ensures that this has
        // happened before the count is read.
        std::thread worker([moved = std::move(device)]() mutable { moved = VideoDevice(); });
        worker.join();
        QCOMPARE(g_releases.load(), 1);
    }
};

MERVANTA_TEST_GUILESS_MAIN(CodecTest)
#include "codec_test.moc"
