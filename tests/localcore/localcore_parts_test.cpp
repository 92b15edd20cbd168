// The local core's parts on their own: the byte codec against fixed byte
// examples and its decoding rules, the JSON of the control channel, handle
// bookkeeping, the worker pool and per-stream ordering, and the prepared
// statements a connection keeps for reuse.

#include "localcore/src/byte_reader.h"
#include "localcore/src/byte_writer.h"
#include "localcore/src/core.h"
#include "localcore/src/core_ref.h"
#include "localcore/src/decode_error.h"
#include "localcore/src/fault_switches.h"
#include "localcore/src/function_table.h"
#include "localcore/src/handle_registry.h"
#include "localcore/src/json_value.h"
#include "localcore/src/serial_queue.h"
#include "localcore/src/sqlite_database.h"
#include "localcore/src/worker_pool.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace localcore;

namespace {

// Gives lower-case hex with a blank between bytes, so a result can be compared with literals like
// "03 00 00 00" and a mismatch is readable in the test output.
QByteArray hexOf(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex(' ');
}

// Takes the hex of a test row and copies the decoded bytes into the vector type that the reader
// tests work on.
std::vector<uint8_t> bytesOfHex(const QByteArray& hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

// Makes the moment of destruction visible: the destructor adds one to a counter that belongs to
// the test. The object keeps a reference to that counter, so the counter must live longer than the
// object.
class CountedObject : public CoreObject {
public:
    CountedObject(HandleType type, std::atomic<int>& destroyed) : CoreObject(type), m_destroyed(destroyed) {}
    ~CountedObject() override { ++m_destroyed; }

private:
    std::atomic<int>& m_destroyed;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The class has no data members, so each test builds what it needs and the
// slots do not depend on their order.
class LocalcorePartsTest : public QObject {
    Q_OBJECT

private slots:
    void writerByteExamples_data();
    void writerByteExamples();
    void readerReadsByteExamplesBack();
    void decodingRules_data();
    void decodingRules();
    void listCountsNeverAllocateFromHostileCounts();
    void utf8Validation_data();
    void utf8Validation();
    void jsonRoundTrip();
    void jsonRejectsMalformed_data();
    void jsonRejectsMalformed();
    void handleRegistryCountsAndIgnoresUnknownAddresses();
    void coreRefOwnsOneReference();
    void faultSwitchesCountDown();
    void serialQueueRunsInOrderOneAtATime();
    void workerPoolShutdownDetachesBlockedWorker();
    void serialQueueLetsGoOfJobsThePoolDropped_data();
    void serialQueueLetsGoOfJobsThePoolDropped();
    void functionTableHoldsTheSharedList();
    void cachedStatementsStartCleanForEachCaller();
};

// The encoding happens while the rows are built, so the test slot has only two hex texts left to
// compare. The multi-byte numbers in these rows are laid out lowest byte first.
void LocalcorePartsTest::writerByteExamples_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");

    // Each row gets a fresh writer, so no bytes carry over from the row before.
    auto bytes = [](auto&& write) {
        ByteWriter w;
        write(w);
        return hexOf(w.bytes());
    };
    // A text is a four-byte count of its bytes followed by those bytes, with no terminator: 3
    // becomes 03 00 00 00, then 61 62 63. An empty text is therefore just a zero count.
    QTest::newRow("text abc") << bytes([](ByteWriter& w) { w.writeText("abc"); }) << QByteArray("03 00 00 00 61 62 63");
    QTest::newRow("empty text") << bytes([](ByteWriter& w) { w.writeText(""); }) << QByteArray("00 00 00 00");
    // Negative numbers are in two's complement: -2 is 0xfffffffe, which is fe ff ff ff with the
    // lowest byte first.
    QTest::newRow("i32 -2") << bytes([](ByteWriter& w) { w.writeI32(-2); }) << QByteArray("fe ff ff ff");
    QTest::newRow("absent option") << bytes([](ByteWriter& w) { w.writeOptionPresent(false); }) << QByteArray("00");
    // A present option is the byte 01 and then the value, nine bytes here. The absent one above is
    // the single byte 00, with nothing after it to skip.
    QTest::newRow("option of i64 5") << bytes([](ByteWriter& w) {
        w.writeOptionPresent(true);
        w.writeI64(5);
    }) << QByteArray("01 05 00 00 00 00 00 00 00");
    // A uuid carries a count like a text does, 0x10 for 16, and its bytes then follow in the order
    // given, without any swapping of groups.
    QTest::newRow("uuid") << bytes([](ByteWriter& w) {
        w.writeUuid({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff});
    }) << QByteArray("10 00 00 00 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff");
    // Date-times are signed 64-bit microseconds since 1970: one second is 1000000, or 0x0f4240,
    // written as 40 42 0f and five zero bytes.
    QTest::newRow("date-time 1 s") << bytes([](ByteWriter& w) { w.writeDateTime(1000000); })
                                   << QByteArray("40 42 0f 00 00 00 00 00");
    // One microsecond before 1970 is -1, so all eight bytes are ff. An unsigned reading would turn
    // it into a date in the far future.
    QTest::newRow("date-time before 1970") << bytes([](ByteWriter& w) { w.writeDateTime(-1); })
                                           << QByteArray("ff ff ff ff ff ff ff ff");
    // This row and the next are single bytes, unlike union tags, which take four bytes in the
    // decoding tests below.
    QTest::newRow("Done item") << bytes([](ByteWriter& w) { w.writeU8(0); }) << QByteArray("00");
    QTest::newRow("close") << bytes([](ByteWriter& w) { w.writeU8(2); }) << QByteArray("02");
    QTest::newRow("empty list") << bytes([](ByteWriter& w) { w.writeListCount(0); }) << QByteArray("00 00 00 00");
    // A handle is its address in eight bytes followed by the second argument in four: 64 is 40 00
    // 00 00. The address is invented, so the writer may record it but must not follow it. It needs
    // more than 32 bits, which shows that the upper half is written too.
    QTest::newRow("handle") << bytes([](ByteWriter& w) {
        w.writeHandle(reinterpret_cast<const void*>(uintptr_t{0x1122334455}), 64);
    }) << QByteArray("55 44 33 22 11 00 00 00 40 00 00 00");
}

void LocalcorePartsTest::writerByteExamples()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);
    QCOMPARE(written, expected);
}

// Decodes several values from one buffer. The reader keeps its position between calls, so the
// calls must come in the order of the fields, and one value read at a wrong length would spoil
// those after it.
void LocalcorePartsTest::readerReadsByteExamplesBack()
{
    // Each piece is one value in reading order, except the last two, which belong together: the
    // count 2 and the digits "12" of a sink port.
    const std::vector<uint8_t> bytes = bytesOfHex("03000000616263"
                                               "feffffff"
                                               "00"
                                               "010500000000000000"
                                               "1000000000112233445566778899aabbccddeeff"
                                               "40420f0000000000"
                                               "02000000"
                                               "3132");
    ByteReader r(bytes.data(), bytes.size());
    QCOMPARE(r.readText(), std::string("abc"));
    QCOMPARE(r.readI32(), -2);
    // The absent option is one byte with no value behind it, so the very next byte is already the
    // presence byte of the second option.
    QCOMPARE(r.readOptionPresent(), false);
    QCOMPARE(r.readOptionPresent(), true);
    QCOMPARE(r.readI64(), int64_t{5});
    const std::array<uint8_t, 16> uuid = r.readUuid();
    // The first two bytes and the last are enough to notice a shifted start, a reversed order or
    // swapped neighbours at the front.
    QCOMPARE(uuid[0], uint8_t{0x00});
    QCOMPARE(uuid[1], uint8_t{0x11});
    QCOMPARE(uuid[15], uint8_t{0xff});
    QCOMPARE(r.readDateTime(), int64_t{1000000});
    // A sink port travels as decimal text, not as a binary integer: the bytes 31 32 are the
    // characters "12" and give the number 12.
    QCOMPARE(r.readSinkPort(), int64_t{12});
    // The values take 7 + 4 + 1 + 9 + 20 + 8 + 6 = 55 bytes, which is the whole buffer, so a
    // reader that took too few bytes anywhere would be caught here.
    QVERIFY(r.atEnd());
}

void LocalcorePartsTest::decodingRules_data()
{
    // What each reader makes of hostile or odd input: a value, or a failure.
    QTest::addColumn<QByteArray>("hex");
    // Picks the branch in decodingRules that does the reading. A name without a branch there fails
    // the row instead of passing unnoticed.
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("expected"); // "fail" or the value read

    // A nonzero byte other than 01 counts as true and is not an error. Union tags and enum indexes
    // are stricter: a number outside their range fails.
    QTest::newRow("bool from 02 is true") << QByteArray("02") << "bool" << "true";
    QTest::newRow("bool from ff is true") << QByteArray("ff") << "bool" << "true";
    QTest::newRow("bool from 00 is false") << QByteArray("00") << "bool" << "false";
    QTest::newRow("bool past the end") << QByteArray("") << "bool" << "fail";
    // Three bytes are there where four are needed. Missing bytes are a failure and are not filled
    // up with zeros.
    QTest::newRow("i32 short") << QByteArray("010203") << "i32" << "fail";
    QTest::newRow("i64 short") << QByteArray("01020304050607") << "i64" << "fail";
    // The count says 4 but only three bytes follow. The text must not be cut to what is there.
    QTest::newRow("text count past the end") << QByteArray("04000000616263") << "text" << "fail";
    // Counts are signed, so ff ff ff ff is -1. For texts and byte strings that is a failure, while
    // the list rows further down take a negative count as an empty list.
    QTest::newRow("text negative count") << QByteArray("ffffffff") << "text" << "fail";
    // The count 0x7fffffff has to be checked against the one remaining byte before memory is
    // taken. A failed allocation would throw something other than DecodeError and escape the catch
    // in decodingRules.
    QTest::newRow("text huge count") << QByteArray("ffffff7f61") << "text" << "fail";
    // c3 opens a two-byte sequence, but 28 is not a continuation byte, so the text is refused
    // although its count is right.
    QTest::newRow("text malformed UTF-8") << QByteArray("02000000c328") << "text" << "fail";
    // The count is in bytes, not characters: 2 covers the single character made of c3 a9.
    QTest::newRow("text multibyte") << QByteArray("02000000c3a9") << "text" << QString::fromUtf8("\xc3\xa9");
    QTest::newRow("bytes negative count") << QByteArray("feffffff") << "bytes" << "fail";
    // Byte strings are not checked as UTF-8, so ff 00 is accepted. The expected value is the
    // number of bytes read.
    QTest::newRow("bytes any content") << QByteArray("02000000ff00") << "bytes" << "2";
    // All 15 announced bytes are present, so what refuses this row is the rule that a uuid's count
    // must be exactly 16. The 17-byte row shows that a longer one is not cut down either.
    QTest::newRow("uuid of 15 bytes") << QByteArray("0f000000000102030405060708090a0b0c0d0e") << "uuid" << "fail";
    // The reader returns a fixed array of 16, so this number tells no more than that the read
    // succeeded.
    QTest::newRow("uuid of 16 bytes") << QByteArray("10000000000102030405060708090a0b0c0d0e0f") << "uuid" << "16";
    QTest::newRow("uuid of 17 bytes") << QByteArray("11000000000102030405060708090a0b0c0d0e0f10") << "uuid" << "fail";
    QTest::newRow("list negative count is empty") << QByteArray("ffffffff") << "list" << "0";
    // 00 00 00 80 is -2147483648, the one 32-bit value whose negation overflows. It has to take
    // the same path as -1.
    QTest::newRow("list most negative count is empty") << QByteArray("00000080") << "list" << "0";
    // Three items of at least 4 bytes need 12 bytes, and only 4 remain after the count, so the
    // count itself is refused before an item is read.
    QTest::newRow("list count past the end") << QByteArray("0300000001000000") << "list" << "fail";
    // Tags start at 0, so six variants have the tags 0 to 5: 6 is one too many and 5, in the next
    // row, is the last one accepted.
    QTest::newRow("union tag past the last") << QByteArray("06000000") << "union6" << "fail";
    QTest::newRow("union last tag") << QByteArray("05000000") << "union6" << "5";
    QTest::newRow("union negative tag") << QByteArray("ffffffff") << "union6" << "fail";
    // Enum indexes follow the same rule: with five values, 5 is the first index out of range.
    QTest::newRow("enum index out of range") << QByteArray("05000000") << "enum5" << "fail";
    QTest::newRow("sink digits") << QByteArray("020000003432") << "sink" << "42";
    QTest::newRow("sink not a number") << QByteArray("0200000034x") << "sink" << "fail";
    // An empty text has no digits and is a failure; it does not stand for port 0.
    QTest::newRow("sink empty") << QByteArray("00000000") << "sink" << "fail";
    // The text is "42-". The whole text has to be a number, so a parser that stops after the
    // leading 42 would wrongly accept it.
    QTest::newRow("sink trailing junk") << QByteArray("0300000034322d") << "sink" << "fail";
}

// Runs the reader named by the row and turns its result into text, so that values of different
// types and failures can share one expected column.
void LocalcorePartsTest::decodingRules()
{
    QFETCH(QByteArray, hex);
    QFETCH(QString, read);
    QFETCH(QString, expected);
    const std::vector<uint8_t> bytes = bytesOfHex(hex);
    ByteReader r(bytes.data(), bytes.size());
    QString got;
    try {
        if (read == "bool")
            got = r.readBool() ? "true" : "false";
        else if (read == "i32")
            got = QString::number(r.readI32());
        else if (read == "i64")
            got = QString::number(r.readI64());
        else if (read == "text")
            got = QString::fromStdString(r.readText());
        else if (read == "bytes")
            got = QString::number(r.readBytes().size());
        else if (read == "uuid")
            got = QString::number(r.readUuid().size());
        else if (read == "list")
            got = QString::number(r.readListCount(4));
        else if (read == "union6")
            got = QString::number(r.readUnionTag(6));
        else if (read == "enum5")
            got = QString::number(r.readEnum(5));
        else if (read == "sink")
            got = QString::number(r.readSinkPort());
        else
            QFAIL("unknown reader");
    } catch (const DecodeError&) {
        // Only the codec's own error counts as the expected failure. Another exception leaves the
        // test slot and is reported as an error of its own.
        got = "fail";
    }
    QCOMPARE(got, expected);
}

// Covers the limits that keep a false count or tag from doing damage, and the check that a message
// was read to its end. Each part starts with a fresh reader, so the position left by an earlier
// failure plays no part.
void LocalcorePartsTest::listCountsNeverAllocateFromHostileCounts()
{
    // 2^31-1 items of at least 4 bytes cannot fit in 4 remaining bytes.
    const std::vector<uint8_t> bytes = bytesOfHex("ffffff7f00000000");
    ByteReader r(bytes.data(), bytes.size());
    QVERIFY_THROWS_EXCEPTION(DecodeError, r.readListCount(4));

    // Items of unknown size (0) still give the count; callers then read each
    // item and fail at the end of the bytes.
    ByteReader r2(bytes.data(), bytes.size());
    QCOMPARE(r2.readListCount(0), size_t{0x7fffffff});

    // A union tag failure says which tag and how many variants there are.
    const std::vector<uint8_t> tag = bytesOfHex("09000000");
    ByteReader r3(tag.data(), tag.size());
    try {
        // The tag is read as 9 and must be below 3. The message is compared in full, so changing
        // its wording means changing this test.
        r3.readUnionTag(3);
        QFAIL("tag accepted");
    } catch (const DecodeError& e) {
        QCOMPARE(std::string(e.what()), std::string("union tag 9 names no variant (3 variants)"));
    }
    // Bytes left after the last argument are refused.
    ByteReader r4(tag.data(), tag.size());
    // One of four bytes is read, so three are left and requireEnd throws. The failed check must
    // not move the position: reading exactly three more bytes then reaches the end, and the last
    // call returns normally.
    r4.readU8();
    QVERIFY_THROWS_EXCEPTION(DecodeError, r4.requireEnd());
    r4.readRaw(3);
    r4.requireEnd();
}

void LocalcorePartsTest::utf8Validation_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ascii") << QByteArray("616263") << true;
    QTest::newRow("two-byte") << QByteArray("c3a9") << true;
    QTest::newRow("three-byte euro") << QByteArray("e282ac") << true;
    QTest::newRow("four-byte emoji") << QByteArray("f09f9880") << true;
    // f4 8f bf bf is U+10FFFF, the end of the Unicode range. The later row f4 90 80 80 would be
    // U+110000, one past it, so the two rows pin the limit from both sides.
    QTest::newRow("largest code point") << QByteArray("f48fbfbf") << true;
    QTest::newRow("lone continuation") << QByteArray("80") << false;
    // c0 af would decode to 2f, a slash, which has a one-byte form. Accepting longer spellings
    // would let a slash get past a search for the byte 2f.
    QTest::newRow("overlong slash") << QByteArray("c0af") << false;
    QTest::newRow("overlong three-byte") << QByteArray("e080af") << false;
    // Decodes to U+20AC, the euro sign, whose proper three-byte form is valid above. Only the
    // needless length makes this one wrong.
    QTest::newRow("overlong four-byte") << QByteArray("f08282ac") << false;
    // ed a0 80 would be U+D800, half of a UTF-16 pair, which is not a character on its own and has
    // no valid UTF-8 form.
    QTest::newRow("surrogate") << QByteArray("eda080") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("f4908080") << false;
    QTest::newRow("truncated at end") << QByteArray("61e282") << false;
    QTest::newRow("four-byte truncated at end") << QByteArray("f09f98") << false;
    QTest::newRow("bad continuation") << QByteArray("e228a1") << false;
    QTest::newRow("ff byte") << QByteArray("ff") << false;
    // A zero byte is ordinary content. The check has to go by the length of the view and must not
    // stop at the first NUL.
    QTest::newRow("embedded NUL is valid") << QByteArray("610062") << true;
}

void LocalcorePartsTest::utf8Validation()
{
    QFETCH(QByteArray, hex);
    QFETCH(bool, valid);
    // Continuation bytes follow the text in memory: a check that read past
    // its end would complete a sequence cut there.
    const QByteArray raw = QByteArray::fromHex(hex);
    // Three continuation bytes are enough to complete any cut sequence, since the longest form has
    // three of them after its first byte.
    const QByteArray followed = raw + QByteArray(3, '\x80');
    // The view covers only the row's own bytes. For "61 e2 82" the byte behind its end is 80,
    // which would make a whole character if the check looked at it.
    QCOMPARE(ByteReader::isValidUtf8(std::string_view(followed.constData(), static_cast<size_t>(raw.size()))), valid);
}

void LocalcorePartsTest::jsonRoundTrip()
{
    const JsonValue v = JsonValue::parse(
        R"( {"cmd":"post_request","message":[["init","x\n\"\u00e9\ud83d\ude00"],-9007199254740993,null,true,1.5,{}] } )");
    // Serializing drops the outer blanks, writes non-ASCII characters as they are, and escapes
    // again only what JSON requires here, the line break and the quote.
    QCOMPARE(v.serialize(),
             std::string("{\"cmd\":\"post_request\",\"message\":[[\"init\",\"x\\n\\\"\xc3\xa9\xf0\x9f\x98\x80\"],"
                         "-9007199254740993,null,true,1.5,{}]}"));
    const JsonValue* message = v.find("message");
    QVERIFY(message && message->isArray());
    // This is -(2^53 + 1), which a double cannot hold: it would come back as -9007199254740992.
    // The exact value shows that integers are kept as integers.
    QCOMPARE(message->items()[1].asInteger(), int64_t{-9007199254740993});

    // Object members keep insertion order; large numbers become texts.
    JsonValue o = JsonValue::object();
    o.set("b", 1);
    // 2^60 is beyond 2^53, the range in which a double holds every integer exactly, so it is
    // written as a text and a reader that uses doubles loses no digits.
    o.set("a", JsonValue::fromU64(uint64_t{1} << 60));
    // 2^53 itself is still written as a number, so the limit is inclusive.
    o.set("c", JsonValue::fromI64Exact(int64_t{1} << 53));
    QCOMPARE(o.serialize(), std::string(R"({"b":1,"a":"1152921504606846976","c":9007199254740992})"));
}

void LocalcorePartsTest::jsonRejectsMalformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("unterminated string") << QByteArray("\"abc");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("trailing text") << QByteArray("{} x");
    QTest::newRow("lone surrogate") << QByteArray("\"\\ud800\"");
    // The C++ literal puts a real line break byte into the JSON string. JSON accepts it only in
    // escaped form.
    QTest::newRow("raw control character") << QByteArray("\"a\nb\"");
    QTest::newRow("bad literal") << QByteArray("tru");
    // The brackets are balanced and the text would be valid JSON. It is refused for its nesting
    // alone, since a parser without a depth limit could run out of stack on such input.
    QTest::newRow("too deep") << QByteArray(100, '[') + QByteArray(100, ']');
}

void LocalcorePartsTest::jsonRejectsMalformed()
{
    QFETCH(QByteArray, text);
    // Classes derived from std::runtime_error pass as well, so the parser is free to throw a more
    // specific type.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, JsonValue::parse(std::string_view(text.constData(), text.size())));
}

// Follows one object from adoption to destruction, with bad calls in between. The registry has to
// tell known addresses from unknown ones by looking them up, never by reading what the address
// points to.
void LocalcorePartsTest::handleRegistryCountsAndIgnoresUnknownAddresses()
{
    std::vector<std::string> warnings;
    HandleRegistry registry([&](const std::string& w) { warnings.push_back(w); });
    std::atomic<int> destroyed = 0;
    // An adopted object starts with one reference, so the retain below makes it two and two
    // releases are needed to destroy it.
    auto* device = registry.adopt(new CountedObject(HandleType::VideoDevice, destroyed));
    QCOMPARE(registry.liveCount(), size_t{1});

    registry.retainExport(HandleType::VideoDevice, device); // 2
    registry.retainExport(HandleType::AudioDevice, device); // wrong type: ignored
    QCOMPARE(device->referenceCount(), 2);
    QCOMPARE(warnings.size(), size_t{1});

    int onStack = 0;
    // The address is valid memory but holds no object of the registry. Treating it as one would
    // corrupt the stack, so the call may only leave a warning, as does the null pointer after it.
    registry.releaseExport(HandleType::VideoDevice, &onStack); // unknown: ignored
    registry.releaseExport(HandleType::VideoDevice, nullptr);
    QCOMPARE(warnings.size(), size_t{3});
    // The first warning came from the retain with the wrong type, so index 1 is the first bad
    // release. A result of 0 means the text begins with the name of the call.
    QVERIFY(warnings[1].find("handle_release_VideoDevice") == 0);

    registry.releaseExport(HandleType::VideoDevice, device); // 1
    QCOMPARE(destroyed.load(), 0);
    registry.releaseExport(HandleType::VideoDevice, device); // 0: destroyed
    QCOMPARE(destroyed.load(), 1);
    QCOMPARE(registry.liveCount(), size_t{0});
    // A release after the last one touches nothing.
    registry.releaseExport(HandleType::VideoDevice, device);
    // The device pointer dangles by now. The call is harmless only as long as the registry
    // compares the address and does not read through it.
    QCOMPARE(destroyed.load(), 1);

    // The totals count calls, ignored ones included, under the type each call named. The five
    // releases are the stack address, the null pointer, the two real ones and the late one. A type
    // that was never released has no entry.
    const JsonValue counts = registry.countsJson();
    QCOMPARE(counts.serialize(),
             std::string(R"({"live":0,"retains":{"AudioDevice":1,"VideoDevice":1},"releases":{"VideoDevice":5}})"));
}

// Checks who owns what between the core's counted reference and a raw handle given to the
// application, by following the count through copy, move, hand-out and the end of the scope.
void LocalcorePartsTest::coreRefOwnsOneReference()
{
    HandleRegistry registry(nullptr);
    std::atomic<int> destroyed = 0;
    auto* device = registry.adopt(new CountedObject(HandleType::VideoDevice, destroyed));
    // A lookup needs both the right address and the right type. A mismatch gives null and does not
    // change the count.
    QCOMPARE(registry.find(device, HandleType::VideoDevice), static_cast<CoreObject*>(device));
    QCOMPARE(registry.find(device, HandleType::AudioDevice), nullptr);
    {
        // Takes over the reference the object was born with and adds none. That is why the count
        // is 2, not 3, once the copy exists.
        CoreRef<CountedObject> kept = CoreRef<CountedObject>::adopt(registry, device);
        CoreRef<CountedObject> copy = kept;
        QCOMPARE(device->referenceCount(), 2);
        // Moving passes the reference on: the source becomes empty and the count stays as it was.
        CoreRef<CountedObject> moved = std::move(copy);
        QVERIFY(!copy);
        QCOMPARE(device->referenceCount(), 2);
        // A reference handed to the application outlives the core's own.
        QCOMPARE(kept.handOut(), device);
        QCOMPARE(device->referenceCount(), 3);
    }
    // kept and moved each gave one back at the end of the scope, so 3 - 2 = 1 remains, the
    // handed-out one. It keeps the device alive until releaseExport.
    QCOMPARE(device->referenceCount(), 1);
    QCOMPARE(destroyed.load(), 0);
    registry.releaseExport(HandleType::VideoDevice, device);
    QCOMPARE(destroyed.load(), 1);
    QCOMPARE(registry.find(device, HandleType::VideoDevice), nullptr);
}

// A switch is set for a function number with a kind of reply and a number of uses. Each take hands
// out the ready-made reply bytes and uses up one.
void LocalcorePartsTest::faultSwitchesCountDown()
{
    FaultSwitches faults;
    QVERIFY(!faults.take(5));
    faults.set(5, FaultSwitches::Reply::Panic, "boom", 0, 2);
    // A count of -1 does not run out: the loop below takes it three times, and only clear() ends
    // it.
    faults.set(6, FaultSwitches::Reply::Action, "", 7, -1);
    faults.set(7, FaultSwitches::Reply::Error, "bad", 0, 1);
    // The reply is a kind byte, 03 for a panic, followed by the message as a counted text. An
    // error has the same shape with 01, while an action is just its own number as one byte, 07
    // below.
    QCOMPARE(hexOf(*faults.take(5)), QByteArray("03 04 00 00 00 62 6f 6f 6d"));
    QVERIFY(faults.take(5));
    // The count was 2 and both uses are gone, so the function has no fault set any more.
    QVERIFY(!faults.take(5));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(hexOf(*faults.take(6)), QByteArray("07"));
    QCOMPARE(hexOf(*faults.take(7)), QByteArray("01 03 00 00 00 62 61 64"));
    QVERIFY(!faults.take(7));
    faults.clear();
    QVERIFY(!faults.take(6));
}

// Posts numbered jobs to one queue on a pool of four threads and checks that they neither overlap
// nor change places, although any of the threads may run the next one.
void LocalcorePartsTest::serialQueueRunsInOrderOneAtATime()
{
    WorkerPool pool(4);
    auto queue = std::make_shared<SerialQueue>(pool);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    constexpr int kJobs = 2000;
    for (int i = 0; i < kJobs; ++i) {
        // Unrelated work competes for the same threads.
        pool.post([] { std::this_thread::yield(); });
        queue->post([&, i] {
            // fetch_add returns the value before the addition, so anything but 0 means that
            // another job of this queue was inside at the same moment.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            {
                // Jobs of one queue should not need this lock. It keeps the vector intact if they
                // do overlap, so the fault shows up in the flag and not as a crash.
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            running.fetch_sub(1);
        });
    }
    // The jobs refer to locals of this function, so they have to be finished before the results
    // are read and before the locals go.
    pool.waitIdle();
    QVERIFY(!overlapped);
    QCOMPARE(order.size(), size_t{kJobs});
    for (int i = 0; i < kJobs; ++i)
        QCOMPARE(order[static_cast<size_t>(i)], i);
}

void LocalcorePartsTest::workerPoolShutdownDetachesBlockedWorker()
{
    // A worker stuck in a job must not hold up shutdown. The pool is left
    // allocated, as the library leaves it, since the detached thread still
    // refers to it.
    static WorkerPool* pool = nullptr; // reachable, so leak checkers stay quiet
    // Two workers, so one stays free while the other is stuck. The job posted after shutdown then
    // fails to run because it is dropped, not for want of a thread.
    pool = new WorkerPool(2);
    // What the stuck job waits on is the job's own: once let go, the
    // detached worker still wakes and unlocks it after this test returned.
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool release = false;
        std::atomic<bool> started = false;
        std::atomic<bool> finished = false;
    };
    const auto gate = std::make_shared<Gate>();
    pool->post([gate] {
        gate->started = true;
        std::unique_lock lock(gate->mutex);
        // The predicate covers both a wake-up without cause and a release that was set before the
        // wait began.
        gate->cv.wait(lock, [&] { return gate->release; });
        gate->finished = true;
    });
    // Shutdown has to meet a job that is already running. One still waiting in line would be a
    // different case.
    while (!gate->started)
        std::this_thread::yield();
    // The job is let go only below: a shutdown that waited for it would
    // never return.
    pool->shutdown(std::chrono::milliseconds(100));
    // Still false although shutdown has returned, so shutdown gave up on the worker after its time
    // limit and did not wait for it.
    QVERIFY(!gate->finished);
    QVERIFY(pool->stopping());
    bool ran = false;
    pool->post([&] { ran = true; }); // dropped after shutdown
    {
        // The flag changes under the mutex, so the change cannot fall between the worker's check
        // and its going to sleep, where the notification would be lost.
        std::lock_guard lock(gate->mutex);
        gate->release = true;
    }
    gate->cv.notify_all();
    // Leaves time for the late job to run if the pool had kept it after all. Without the pause the
    // next check could pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QVERIFY(!ran);
}

// A job that holds its own queue (as a stream's job does) and never runs
// because the pool shut down is let go, and the queue with it.
void LocalcorePartsTest::serialQueueLetsGoOfJobsThePoolDropped_data()
{
    QTest::addColumn<bool>("queuedBeforeShutdown");
    QTest::newRow("turn waiting behind a busy worker") << true;
    QTest::newRow("posted after shutdown") << false;
}

void LocalcorePartsTest::serialQueueLetsGoOfJobsThePoolDropped()
{
    QFETCH(bool, queuedBeforeShutdown);
    // With a single worker, one busy job is enough to keep everything else waiting.
    WorkerPool pool(1);
    std::atomic<bool> ran = false;
    // Watches the queue without owning it, so it expires exactly when the last owner lets go.
    std::weak_ptr<SerialQueue> watched;
    // When this returns, its own pointer to the queue is gone and the job's copy remains. Queue
    // and job then hold each other, and the circle opens only when the job is destroyed.
    auto postSelfHoldingJob = [&] {
        auto queue = std::make_shared<SerialQueue>(pool);
        watched = queue;
        queue->post([&ran, queue] { ran = true; });
    };
    if (queuedBeforeShutdown) {
        std::atomic<bool> started = false;
        // Keeps the worker busy for 300 ms, far less than the 5 seconds shutdown allows, so the
        // worker ends in the normal way and is not given up on.
        pool.post([&started] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        while (!started)
            std::this_thread::yield();
        // Posted while the worker sleeps, so the queue's turn is still waiting in the pool when
        // shutdown begins.
        postSelfHoldingJob();
        pool.shutdown(std::chrono::milliseconds(5000));
    } else {
        pool.shutdown(std::chrono::milliseconds(5000));
        postSelfHoldingJob();
    }
    QVERIFY(!ran);
    QVERIFY(watched.expired());
}

// The core answers exactly the functions of the list the bindings call, each
// with the listed call kind and name: none missing, none of its own.
void LocalcorePartsTest::functionTableHoldsTheSharedList()
{
    const FunctionTable& table = Core::instance().functions();
    // Counts the entries of the lists. As each listed number was found in the table, an equal size
    // at the end means that the table holds nothing beyond them.
    size_t listed = 0;
// The braces give each expansion its own entry variable. The null check has to come first: it
// leaves the test on failure, before the entry is used.
#define CHECK_LISTED_FUNCTION(Type, Operation, Id, Kind)                                   \
    {                                                                                      \
        ++listed;                                                                          \
        const FunctionEntry* entry = table.find(Id);                                       \
        QVERIFY2(entry != nullptr, #Type "." #Operation " has no handler");                \
        QVERIFY2(entry->kind == CallKind::Kind, #Type "." #Operation " has another kind"); \
        QCOMPARE(QByteArray(entry->name), QByteArray(#Type "." #Operation));               \
    }
    // Each list calls the macro it is given once per function, so a function added to a list is
    // checked here without touching this test.
    MESSAGING_FUNCTIONS(CHECK_LISTED_FUNCTION)
    MESSAGING_TEST_FUNCTIONS(CHECK_LISTED_FUNCTION)
#undef CHECK_LISTED_FUNCTION
    QCOMPARE(table.size(), listed);
}

// A statement handed back to the connection's cache is reused by the next
// caller of its text, from its first row and with nothing bound; callers at
// the same time get statements of their own; the cache keeps a few of a
// text; one in use when the connection goes is finalized when it goes.
void LocalcorePartsTest::cachedStatementsStartCleanForEachCaller()
{
    // Declared before the database, so the folder is removed after the connection and its
    // statements are gone.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(dir.filePath("cache.db").toStdString(), true);
    db->exec("CREATE TABLE t(value INTEGER); INSERT INTO t VALUES (1), (2), (3)");
    // The cache goes by the text of the statement, so all the steps below have to use this very
    // string.
    const std::string rows = "SELECT value FROM t WHERE value >= ?1 ORDER BY value";
    {
        SqliteStatement first = db->cached(rows);
        first.bind(1, int64_t{2});
        // The bound 2 matches the rows 2 and 3. The statement is left in the middle, which is the
        // state the cache has to clean up.
        QVERIFY(first.step());
        QCOMPARE(first.integer(0), int64_t{2});
        // Left after one row of two.
    }
    QCOMPARE(db->cachedIdle(), size_t{1});
    {
        // Nothing bound: NULL compares as no value, so no row.
        SqliteStatement again = db->cached(rows);
        // A statement in use is taken out of the cache and not shared, so none is idle now.
        QCOMPARE(db->cachedIdle(), size_t{0});
        QVERIFY(!again.step());
    }
    {
        // The first call gets the idle statement, and the second finds none and gets a new one.
        // The calls below take turns to show that each has its own binding and its own place in
        // the rows.
        SqliteStatement a = db->cached(rows);
        SqliteStatement b = db->cached(rows);
        a.bind(1, int64_t{1});
        b.bind(1, int64_t{3});
        QVERIFY(a.step() && b.step());
        QCOMPARE(a.integer(0), int64_t{1});
        QCOMPARE(b.integer(0), int64_t{3});
        QVERIFY(a.step());
        QCOMPARE(a.integer(0), int64_t{2});
        QVERIFY(!b.step());
    }
    QCOMPARE(db->cachedIdle(), size_t{2});
    {
        // Ten are in use at once. The vector moves them as it grows, so a moved-from statement
        // must hand nothing back, or the idle count would be wrong.
        std::vector<SqliteStatement> many;
        for (int i = 0; i < 10; ++i)
            many.push_back(db->cached(rows));
    }
    // All ten were handed back but four are kept for this text. The others are dropped, so a short
    // burst does not hold memory for good.
    QCOMPARE(db->cachedIdle(), size_t{4});
    // Rows changed meanwhile are read afresh; a statement still in use when
    // the connection goes is finalized when it goes.
    db->exec("DELETE FROM t WHERE value = 1");
    SqliteStatement outliving = db->cached(rows);
    outliving.bind(1, int64_t{0});
    QVERIFY(outliving.step());
    QCOMPARE(outliving.integer(0), int64_t{2});
    // The connection goes first and outliving is destroyed only at the end of the function, so its
    // destructor must not hand it back to a cache that no longer exists.
    db.reset();
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
MERVANTA_TEST_APPLESS_MAIN(LocalcorePartsTest)
#include "localcore_parts_test.moc"
