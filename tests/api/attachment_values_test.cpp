// Byte layouts of attachments, transfer states and progress against bytes
// written by hand, and the chat's merge of hub and worker progress. Handles
// are decoded with counting reference exports in place of the core's.

#include "api/attachments/attachment.h"
#include "api/attachments/attachment_transfer_progress.h"
#include "api/attachments/attachment_worker_state.h"
#include "api/attachments/encryption_version.h"
#include "api/attachments/export_progress.h"
#include "api/attachments/image.h"
#include "api/attachments/read_all.h"
#include "api/codec/printed_form.h"
#include "api/errors/unimplemented_variant_error.h"
#include "api/handles/handle_exports.h"
#include "tests/support/conversation_samples.h"
#include "tests/support/wire_codec.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <limits>

using namespace mervanta;
using mervanta::test::WireCodec;
using namespace mervanta::test::samples;

namespace {
// Feeds bytes written out in hex through WireCodec and compares the decoded values, their printed
// forms and the bytes encoded back, then replays hub numbers and worker states into
// AttachmentTransferProgress. init() runs before each test function and data row: it installs
// countingLookup, so that handles inside decoded attachments count into the two counters declared
// here, and zeroes both. Tests that read a counter rely on that zeroing and on knowing when their
// decoded values are destroyed. transferProgress_data lists steps with the expected outcome, and
// transferProgress applies them.
std::atomic<int> g_attachmentRetains{0};
std::atomic<int> g_attachmentReleases{0};
// The pointer is ignored, which is what lets the tests use an address such as 0x1122 that points
// at no object.
void countAttachmentRetain(void*)
{
    ++g_attachmentRetains;
}
void countAttachmentRelease(void*)
{
    ++g_attachmentReleases;
}
// A name that starts with "handle_retain_" gets the retain counter and any other name gets the
// release counter, so handles of different types would share the same two counters.
void* countingLookup(const char* name)
{
    // 14 is the length of the prefix "handle_retain_"; a change to the prefix has to change the
    // number too.
    return std::strncmp(name, "handle_retain_", 14) == 0 ? reinterpret_cast<void*>(&countAttachmentRetain)
                                                         : reinterpret_cast<void*>(&countAttachmentRelease);
}


// A received handle at 0x1122 with the size hint 64.
constexpr const char* handleIn = "2211000000000000 40000000";
// The same handle written back: its address only.
constexpr const char* handleOut = "2211000000000000";

// The stored variant of "a.png" (size 5, mimetype words 1 and 2, a 640 x 480
// picture), downloaded, paused, whose transfer failed with status -1; the
// handle part is left to the caller.
QByteArray storedTail()
{
    // Numbers are little-endian: 80020000 is 0x280 = 640 and e0010000 is 0x1e0 = 480. Strings
    // carry a four-byte length first. The 01 before the image says that the optional media info is
    // present, and the 00000000 after it is the image variant's tag.
    return WireCodec::hex({uuidA,
                           "05000000 612e706e67", // name
                           "0500000000000000", // size
                           "0100000000000000 0200000000000000", // mimetype
                           "01 00000000 80020000 e0010000", // image 640 x 480
                           "01000000", // download
                           "01", // paused
                           "02000000 ffffffff"}); // completion error(-1)
}

Attachment decodeAttachment(const QByteArray& bytes)
{
    return WireCodec::decode<Attachment>(bytes);
}

// Takes milliseconds, whereas the wire carries a finish time in microseconds: one second is 1000
// here and 1000000 in the bytes of workerState.
QDateTime utc(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
}

// The parameters start with the id for readable rows, but the aggregate is filled in the field
// order transferred, total, eta, id, file name. The file name is fixed because no progress row
// looks at it.
AttachmentProcessing entry(const QUuid& id, int64_t transferred, int64_t total, qint64 etaMs)
{
    return {transferred, total, utc(etaMs), id, QStringLiteral("f")};
}
} // namespace

// Qt Test calls the private slots by itself, so a new test is just a new slot, and a slot named
// with _data feeds the one of the same name. The class is declared in a source file, hence the moc
// include at the end.
class AttachmentValuesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        HandleExports::reset();
        HandleExports::setLookup(&countingLookup);
        // Zeroed after the lookup is in place, so the counts a test reads come from its own
        // handles.
        g_attachmentRetains = 0;
        g_attachmentReleases = 0;
    }

    // The variant is chosen by a four-byte tag: 0 pending, 1 error, 2 absent and 3 stored, which
    // makes 4 the first tag without a meaning.
    void attachmentVariants()
    {
        const Attachment pending = decodeAttachment(WireCodec::hex({"00000000 0500000000000000 0a00000000000000"}));
        // The extra parentheses are needed: the preprocessor does not see braces as grouping, so
        // the comma in {5, 10} would otherwise split the macro's argument.
        QCOMPARE(pending, (Attachment{Attachment::Pending{5, 10}}));
        QCOMPARE(PrintedForm::of(pending), QStringLiteral("Attachment.pending(current: 5, total: 10)"));

        // Length 3 followed by the UTF-8 bytes 62 61 64, which spell "bad".
        const Attachment error = decodeAttachment(WireCodec::hex({"01000000 03000000 626164"}));
        QCOMPARE(error, (Attachment{Attachment::Error{QStringLiteral("bad")}}));
        QCOMPARE(PrintedForm::of(error), QStringLiteral("Attachment.error(message: bad)"));

        const Attachment absent = decodeAttachment(WireCodec::hex({"02000000"}));
        QCOMPARE(absent, (Attachment{Attachment::Absent{}}));
        QCOMPARE(PrintedForm::of(absent), QStringLiteral("Attachment.absent()"));
        // stored() doubles as the test for the variant: null means that the attachment is
        // something other than stored.
        QVERIFY(absent.stored() == nullptr);

        // A tag that names no variant fails with an empty message.
        try {
            (void)decodeAttachment(WireCodec::hex({"04000000"}));
            // Reached only when the decoder did not throw. A try block is used here because the
            // message is checked as well as the type of the exception.
            QFAIL("tag 4 was accepted");
        } catch (const UnimplementedVariantError& e) {
            QVERIFY(e.message().isEmpty());
        }
    }

    // The two directions are not mirror images: a handle arrives as an eight-byte address plus a
    // four-byte size hint and leaves as the address alone. Encoding a decoded attachment therefore
    // gives four bytes fewer than were read, and the test compares against handleOut instead of
    // the input.
    void storedAttachmentBothWays()
    {
        const QByteArray wire = WireCodec::hex({"03000000", handleIn}) + storedTail();
        const Attachment decoded = decodeAttachment(wire);
        const Attachment::Stored* stored = decoded.stored();
        QVERIFY(stored);
        // The bytes 22 11 read from the low end give 0x1122; the hint 40000000 gives 0x40 = 64 in
        // the same way.
        QCOMPARE(stored->attachment.address(), uint64_t(0x1122));
        QCOMPARE(stored->attachment.sizeHint(), 64);
        QCOMPARE(stored->id, idA);
        QCOMPARE(stored->metadata.name, QStringLiteral("a.png"));
        QCOMPARE(stored->metadata.size, int64_t(5));
        QCOMPARE(stored->metadata.mimetype, (Mimetype{1, 2}));
        // The optional takes one presence byte, four for the tag, and four each for width and
        // height, 13 bytes in all. A slip in any of them would shift the direction and the paused
        // flag checked below.
        QCOMPARE(stored->metadata.mediaInfo,
                 std::optional<AttachmentMediaInfo>(AttachmentMediaInfo{AttachmentMediaInfo::Image{{640, 480}}}));
        QCOMPARE(stored->direction, AttachmentDirection::download);
        QVERIFY(stored->paused);
        // ffffffff has to be read as a signed 32-bit number to give -1.
        QCOMPARE(stored->completion, (CompletionStatus{CompletionStatus::Error{-1}}));
        QVERIFY(!stored->completion.isCompleted());

        // Written back (the argument of playAudio): tag 3, the handle's
        // address without its size hint, borrowed, then the same fields.
        QCOMPARE(WireCodec::encode(decoded).toHex(' '),
                 (WireCodec::hex({"03000000", handleOut}) + storedTail()).toHex(' '));
        // The counter was zero before the decode, so this is the sum of both directions: one
        // decode and one encode cost a single retain between them.
        QCOMPARE(g_attachmentRetains.load(), 1);
    }

    // Equal bytes decoded twice give unequal attachments, because the handles compare unequal even
    // at the same address. Code that asks whether two items mean the same attachment has to
    // compare the ids.
    void itemsOfOneAttachmentDifferByHandleOnly()
    {
        const QByteArray wire = WireCodec::hex({"03000000", handleIn}) + storedTail();
        {
            // The inner block ends the life of both attachments before the release count is read;
            // without it the count would still be 0 at the check.
            const Attachment first = decodeAttachment(wire);
            const Attachment second = decodeAttachment(wire);
            QVERIFY(first.stored()->attachment != second.stored()->attachment);
            QVERIFY(first != second);
            QCOMPARE(first.stored()->id, second.stored()->id);
        }
        // One release for each of the two decoded handles: fewer would be a leak, more a double
        // release.
        QCOMPARE(g_attachmentReleases.load(), 2);
    }

    // Tags 0, 1 and 2 stand for pending, completed and error; the error alone carries a payload, a
    // 32-bit code. Tag 3 is the first one refused.
    void completionStatus()
    {
        QCOMPARE(WireCodec::decode<CompletionStatus>(WireCodec::hex({"00000000"})),
                 CompletionStatus{CompletionStatus::Pending{}});
        const auto completed = WireCodec::decode<CompletionStatus>(WireCodec::hex({"01000000"}));
        QVERIFY(completed.isCompleted());
        QCOMPARE(WireCodec::encode(CompletionStatus{CompletionStatus::Error{7}}),
                 WireCodec::hex({"02000000 07000000"}));
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError,
                                 WireCodec::decode<CompletionStatus>(WireCodec::hex({"03000000"})));
    }

    void mediaInfo()
    {
        // The voice note's length is unsigned: the largest value still decodes.
        const auto voiceNote = WireCodec::decode<AttachmentMediaInfo>(WireCodec::hex({"01000000 ffffffffffffffff"}));
        // Eight ff bytes are 2^64 - 1. Read as a signed number they would be -1, and the printed
        // form below would show that instead of 18446744073709551615.
        QCOMPARE(std::get<AttachmentMediaInfo::VoiceNote>(voiceNote.value).durationMs,
                 std::numeric_limits<uint64_t>::max());
        QCOMPARE(PrintedForm::of(voiceNote),
                 QStringLiteral("AttachmentMediaInfo.voiceNote(durationMs: 18446744073709551615)"));
        const AttachmentMediaInfo image{AttachmentMediaInfo::Image{{3, 2}}};
        // The dimensions follow the tag directly, without a length or tag of their own, although
        // the printed form shows them as a nested ImageDimensions.
        QCOMPARE(WireCodec::encode(image), WireCodec::hex({"00000000 03000000 02000000"}));
        QCOMPARE(PrintedForm::of(image),
                 QStringLiteral("AttachmentMediaInfo.image(dimensions: ImageDimensions(width: 3, height: 2))"));
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError,
                                 WireCodec::decode<AttachmentMediaInfo>(WireCodec::hex({"02000000"})));
    }

    void imageLayout()
    {
        // 3 x 2 pixels take 24 bytes; the first four are the top-left pixel's
        // red, green, blue and alpha.
        QByteArray pixels(24, 0);
        pixels[0] = char(0x10);
        pixels[1] = char(0x20);
        pixels[2] = char(0x30);
        pixels[3] = char(0xff);
        // Width and height differ on purpose of the check: with 3 and 2 a swap of the two fields
        // would show in the last eight bytes.
        const Image image{pixels, 3, 2};
        const QByteArray wire = WireCodec::encode(image);
        // A four-byte pixel length, the 24 pixel bytes, then four bytes each for width and height:
        // 36 in all.
        QCOMPARE(wire.size(), 4 + 24 + 4 + 4);
        QCOMPARE(wire.left(8), WireCodec::hex({"18000000 102030ff"}));
        QCOMPARE(wire.right(8), WireCodec::hex({"03000000 02000000"}));
        QCOMPARE(WireCodec::decode<Image>(wire), image);
        QVERIFY(image.hasPicture());

        // No picture: empty pixels, or pixels that do not fill width x height.
        QVERIFY(!(Image{{}, 3, 2}.hasPicture()));
        // One byte short of the 3 * 2 * 4 = 24 that the size calls for.
        QVERIFY(!(Image{QByteArray(23, 0), 3, 2}.hasPicture()));
        // A guard against overflow: in 32-bit arithmetic 0xffffffff * 0xffffffff wraps to 1 pixel,
        // or 4 bytes, which 24 bytes would seem to cover.
        QVERIFY(!(Image{QByteArray(24, 0), 0xffffffffu, 0xffffffffu}.hasPicture()));
        // A thumbnail item is an optional image: absent is one zero byte.
        QCOMPARE(WireCodec::encode(std::optional<Image>()), WireCodec::hex({"00"}));
    }

    // bytes() returns a pointer so that an empty file and a failed read stay apart: the first
    // gives an empty array, the second null.
    void readAllAndExportProgress()
    {
        const auto ok = WireCodec::decode<ReadAll>(WireCodec::hex({"00000000 03000000 010203"}));
        QCOMPARE(*ok.bytes(), QByteArray("\x01\x02\x03", 3));
        const auto empty = WireCodec::decode<ReadAll>(WireCodec::hex({"00000000 00000000"}));
        QVERIFY(empty.bytes() && empty.bytes()->isEmpty());
        // The error is two strings, each with its length first: 2 bytes "io" for the kind, then 4
        // bytes "gone" for the message.
        const auto failed = WireCodec::decode<ReadAll>(WireCodec::hex({"01000000 02000000 696f 04000000 676f6e65"}));
        QVERIFY(failed.bytes() == nullptr);
        const auto& error = std::get<ReadAll::Error>(failed.value).error;
        QCOMPARE(error, (AttachmentReadError{QStringLiteral("io"), QStringLiteral("gone")}));
        QCOMPARE(error.logText(), QStringLiteral("io: gone"));
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError, WireCodec::decode<ReadAll>(WireCodec::hex({"02000000"})));

        // Reading every byte is not completion: only the item marked done is.
        const auto allRead
            = WireCodec::decode<ExportProgress>(WireCodec::hex({"00000000 00 6400000000000000 6400000000000000"}));
        // The single 00 byte after the tag is the done flag; 0x64 in both counts is 100 of 100.
        QCOMPARE(allRead, (ExportProgress{ExportProgress::Progress{false, 100, 100}}));
        QVERIFY(!allRead.isCompleted());
        QVERIFY((ExportProgress{ExportProgress::Progress{true, 100, 100}}.isCompleted()));
        // Both strings have length 0. The printed form keeps the field names with nothing after
        // them.
        const auto exportError = WireCodec::decode<ExportProgress>(WireCodec::hex({"01000000 00000000 00000000"}));
        QVERIFY(!exportError.isCompleted());
        QCOMPARE(PrintedForm::of(exportError),
                 QStringLiteral("ExportProgress.error(error: AttachmentReadError(kind: , message: ))"));
    }

    // Enumerations travel as four-byte numbers and print as type name, dot, enumerator.
    void enumerations()
    {
        QCOMPARE(WireCodec::encode(EncryptionVersion::scoreV3File), WireCodec::hex({"01000000"}));
        QCOMPARE(PrintedForm::of(EncryptionVersion::scoreV3File), QStringLiteral("EncryptionVersion.scoreV3File"));
        QCOMPARE(PrintedForm::of(AttachmentDirection::upload), QStringLiteral("AttachmentDirection.upload"));
        QCOMPARE(WireCodec::decode<AttachmentDirection>(WireCodec::hex({"01000000"})), AttachmentDirection::download);
    }

    void workerState()
    {
        const QByteArray wire = WireCodec::hex({"0100000000000000 0200000000000000", // counters
                                                "01000000", // one entry
                                                "0a00000000000000 6400000000000000", // 10 of 100
                                                "40420f0000000000", // eta 1 s after the epoch
                                                uuidA, "05000000 612e706466"});
        const auto state = WireCodec::decode<AttachmentWorkerState>(wire);
        QCOMPARE(state.counter0, int64_t(1));
        QCOMPARE(state.counter1, int64_t(2));
        QCOMPARE(state.processing.size(), 1);
        const AttachmentProcessing& p = state.processing.first();
        QCOMPARE(p.transferred, int64_t(10));
        QCOMPARE(p.total, int64_t(100));
        // 40420f00 is 0x0f4240 = 1000000 microseconds, which is 1000 milliseconds.
        QCOMPARE(p.eta, utc(1000));
        // Date-times compare by the moment they name, so a local time would pass the line above;
        // the time spec needs a check of its own.
        QCOMPARE(p.eta.timeSpec(), Qt::UTC);
        QCOMPARE(p.id, idA);
        QCOMPARE(p.fileName, QStringLiteral("a.pdf"));
        // Two eight-byte counters and a four-byte entry count of 0 make 20 zero bytes; the spacing
        // in the string has no effect on the layout.
        QVERIFY(
            WireCodec::decode<AttachmentWorkerState>(WireCodec::hex({"00 00000000000000 0000000000000000 00000000"}))
                .processing.isEmpty());
    }

    void transferProgress_data()
    {
        // Each row applies hub items (numbers) and worker states (lists of
        // entries) in order and checks the merged progress after the last.
        QTest::addColumn<QList<QVariant>>("steps");
        QTest::addColumn<double>("fraction"); // -1: none yet
        QTest::addColumn<qint64>("bytes"); // -1: none yet
        QTest::addColumn<qint64>("etaMs"); // -1: none yet
        QTest::addColumn<bool>("finished");

        // Wraps a worker state in a QVariant so that one list can hold it beside plain hub
        // numbers.
        auto state = [](const QList<AttachmentProcessing>& entries) {
            return QVariant::fromValue(AttachmentWorkerState{0, 0, entries});
        };
        QTest::newRow("nothing yet") << QList<QVariant>{} << -1.0 << qint64(-1) << qint64(-1) << false;
        QTest::newRow("1000 thousandths finish") << QList<QVariant>{1000} << 1.0 << qint64(-1) << qint64(-1) << true;
        QTest::newRow("1500 clamps to 1") << QList<QVariant>{1500} << 1.0 << qint64(-1) << qint64(-1) << true;
        // Because negative hub items are raised to 0, a real fraction cannot be confused with the
        // -1 that marks "none yet" in the columns.
        QTest::newRow("negative clamps to 0") << QList<QVariant>{-20} << 0.0 << qint64(-1) << qint64(-1) << false;
        QTest::newRow("half") << QList<QVariant>{500} << 0.5 << qint64(-1) << qint64(-1) << false;
        QTest::newRow("worker entry") << QList<QVariant>{state({entry(idA, 25, 100, 7000)})} << 0.25 << qint64(25)
                                      << qint64(7000) << false;
        // A total of 0 would mean a division by zero. The entry is passed over whole: its 50 bytes
        // and its finish time are dropped too, and 300 thousandths stay at 0.3.
        QTest::newRow("total 0 changes nothing")
            << QList<QVariant>{300, state({entry(idA, 50, 0, 9000)})} << 0.3 << qint64(-1) << qint64(-1) << false;
        // The entry with total -1 is skipped, 10 of 40 gives 0.25, and the third entry is not
        // looked at; had it counted, the transfer would be finished.
        QTest::newRow("first entry with a total counts")
            << QList<QVariant>{state({entry(idA, 9, -1, 1), entry(idA, 10, 40, 2000), entry(idA, 40, 40, 3000)})}
            << 0.25 << qint64(10) << qint64(2000) << false;
        QTest::newRow("other attachments pass")
            << QList<QVariant>{state({entry(idReversed, 10, 10, 1000)})} << -1.0 << qint64(-1) << qint64(-1) << false;
        // A hub item replaces the fraction alone, here 0.1 by 0.9. The byte count stays at 10, so
        // fraction and bytes may disagree until the next worker entry.
        QTest::newRow("hub keeps bytes and eta")
            << QList<QVariant>{state({entry(idA, 10, 100, 5000)}), 900} << 0.9 << qint64(10) << qint64(5000) << false;
        // 150 / 100 is cut to 1.0 and counts as finished, while the byte count is reported uncut.
        QTest::newRow("more than total clamps")
            << QList<QVariant>{state({entry(idA, 150, 100, 5000)})} << 1.0 << qint64(150) << qint64(5000) << true;
        // An attachment that has left the worker's list keeps its last progress of 30 / 60 instead
        // of falling back to none.
        QTest::newRow("empty state keeps the last") << QList<QVariant>{state({entry(idA, 30, 60, 4000)}), state({})}
                                                    << 0.5 << qint64(30) << qint64(4000) << false;
    }

    void transferProgress()
    {
        QFETCH(QList<QVariant>, steps);
        QFETCH(double, fraction);
        QFETCH(qint64, bytes);
        QFETCH(qint64, etaMs);
        QFETCH(bool, finished);
        AttachmentTransferProgress progress(idA);
        for (const QVariant& step : steps) {
            // Tells the two kinds of step apart: a plain number cannot convert to a worker state
            // and falls through to the hub branch.
            if (step.canConvert<AttachmentWorkerState>()) {
                progress.applyWorkerState(step.value<AttachmentWorkerState>());
            } else {
                progress.applyHubItem(step.toInt());
            }
        }
        // The negative marker becomes an empty optional. Optionals compare with plain ==, without
        // the tolerance QCOMPARE gives bare doubles, so the fraction has to match exactly.
        QCOMPARE(progress.fraction(), fraction < 0 ? std::nullopt : std::optional<double>(fraction));
        QCOMPARE(progress.transferredBytes(), bytes < 0 ? std::nullopt : std::optional<int64_t>(bytes));
        QCOMPARE(progress.eta(), etaMs < 0 ? std::nullopt : std::optional<QDateTime>(utc(etaMs)));
        QCOMPARE(progress.isFinished(), finished);
    }

    // Both apply methods return whether anything visible changed: a repeated hub item and an entry
    // with total 0 return false.
    void transferProgressReportsChanges()
    {
        AttachmentTransferProgress progress(idA);
        QVERIFY(progress.applyHubItem(100));
        QVERIFY(!progress.applyHubItem(100));
        QVERIFY(!progress.applyWorkerState({0, 0, {entry(idA, 5, 0, 1)}}));
        // 10 of 100 is the same 0.1 that the hub's 100 thousandths gave; the change lies in the
        // byte count and finish time, which were empty until now.
        QVERIFY(progress.applyWorkerState({0, 0, {entry(idA, 10, 100, 1)}}));
        // Same fraction, new byte count and time.
        QVERIFY(progress.applyWorkerState({0, 0, {entry(idA, 10, 100, 2)}}));
    }
};

MERVANTA_TEST_GUILESS_MAIN(AttachmentValuesTest)
#include "attachment_values_test.moc"
