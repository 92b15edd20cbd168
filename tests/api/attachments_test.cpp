// Attachments against the local core library over real bytes: storing from
// a path, from bytes and as a picture; live lookups; reading, exporting and
// thumbnails; media types; the upload and download workers with the progress
// hub, pause and resume; and a second profile downloading what the first one
// uploaded. Two profiles share one service in one process.

#include "api/app/app.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/attachments/attachment_progress_hub_calls.h"
#include "api/attachments/attachment_ready_calls.h"
#include "api/attachments/attachment_transfer_progress.h"
#include "api/attachments/attachment_worker_calls.h"
#include "api/attachments/mimetype.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/profile.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/core_error.h"
#include "api/errors/generic_error.h"
#include "api/messaging/messaging_calls.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/stat.h>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::StreamProbe;
using mervanta::test::firstOf;
using mervanta::test::itemsOf;
using mervanta::test::currentSession;

namespace {

// Runs whole attachment journeys: a test selects a profile with useProfile, starts a call on
// attachments(), and collects the resulting stream with itemsOf, firstOf or a StreamProbe. The
// profiles ann and ben are opened once and keep their attachments from test to test, so checks go
// by id or by a difference in counts. Saving streams end when the upload completes, while lookups
// by id stay open and have to be watched for their latest item. The marker below frames saved
// content so that a search of the stored files would find it in plain form.
const QByteArray kMarker = QByteArrayLiteral("MARKER-plain-attachment-bytes-7f3a9c");

// Looks up the session anew at each call, so the result follows the latest useProfile. Tests that
// work with two profiles at once keep their Messaging values instead.
AttachmentList attachments()
{
    return MessagingCalls::writeOnlyAttachmentList(currentSession());
}

// The variant's index selects the name, so variantNames has to list the names in the order of the
// variant's alternatives.
QString variantName(const Attachment& attachment)
{
    return QString::fromLatin1(Attachment::variantNames[attachment.value.index()]);
}

// The variants of a save stream's items with repeats folded:
// "pending", "attachment", ... as they followed each other.
QStringList foldedVariants(const QList<Attachment>& items)
{
    QStringList names;
    for (const Attachment& item : items) {
        const QString name = variantName(item);
        // Compares with the last name only: pending, pending, attachment folds to two names, but a
        // stream that fell back to pending would show it a second time.
        if (names.isEmpty() || names.last() != name) {
            names << name;
        }
    }
    return names;
}

// Returns a reference into the given list. A caller that passes a temporary list has to copy the
// result within the same statement, as the tests here do.
const Attachment::Stored& lastStored(const QList<Attachment>& items)
{
    if (items.isEmpty() || !items.last().stored()) {
        // Throws because a QVERIFY would need a void function and would leave this helper alone,
        // not the test that called it.
        throw std::runtime_error("the save did not end with a stored attachment");
    }
    return *items.last().stored();
}

// The fixed seed makes runs repeatable. It also means that two calls return the same bytes, a
// shorter result being the start of a longer one.
QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (qsizetype i = 0; i < count; ++i) {
        bytes[i] = char(generator.bounded(256));
    }
    return bytes;
}

// An Ogg Opus file: the identification page (pre-skip 312), filler bytes,
// and a last page whose granule position says 3 seconds.
QByteArray opusFile(qsizetype filler = 0)
{
    // Builds one Ogg page with a single segment. The segment's length is one byte, and 255 would
    // announce a continuation, so a packet has to stay below 255 bytes.
    auto page = [](char type, quint64 granule, const QByteArray& packet) {
        QByteArray bytes("OggS");
        bytes += char(0);
        bytes += type;
        for (int i = 0; i < 8; ++i) {
            // The granule position is stored low byte first.
            bytes += char((granule >> (8 * i)) & 0xff);
        }
        bytes += QByteArray(12, '\0'); // serial, sequence, checksum
        bytes += char(1);
        bytes += char(packet.size());
        return bytes + packet;
    };
    QByteArray head("OpusHead");
    // After the magic come version 1 and one channel, then the pre-skip 3801 = 0x0138 = 312 and
    // the sample rate 80bb0000 = 48000; gain and channel mapping are zero.
    head += QByteArray::fromHex("01013801 80bb0000 000000");
    // Type 2 marks the first page and 4 the last. Opus counts at 48 kHz and includes the pre-skip,
    // so 144312 - 312 = 144000 samples are 3 seconds; the filler makes the file larger without
    // changing that length.
    return page(2, 0, head) + randomBytes(filler) + page(4, 48000 * 3 + 312, QByteArray("abc"));
}

// Joins the contents of all files below the folder, hidden ones included. A file that does not
// open is left out without a sign, so a caller that looks for the absence of something should
// first check that enough was read.
QByteArray storedBytesUnder(const QString& root)
{
    QByteArray all;
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly)) {
            all += file.readAll();
        }
    }
    return all;
}

// A missing file reads as empty, so comparing the result with non-empty content covers both
// existence and equality.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates, so an existing file is replaced. Empty content is fine too: 0
// bytes written equals size 0, which the permissions test uses to create placeholders.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write the test file");
    }
}

// Saves and waits for the stream to end (after the completed item).
QList<Attachment> saveAndWait(Stream<Attachment> stream)
{
    StreamProbe<Attachment> probe(std::move(stream));
    if (!probe.waitDone(20000)) {
        throw std::runtime_error("the save did not end");
    }
    // The end of the stream may be an error. Rethrowing it makes the test report the core's own
    // exception instead of a puzzling item list.
    if (probe.error()) {
        std::rethrow_exception(probe.error());
    }
    return probe.items();
}

// The first stored attachment of a save stream, once it has come.
Attachment::Stored firstStored(const StreamProbe<Attachment>& save)
{
    // Searches from the front, so the result is the attachment as it was when first stored,
    // usually with its upload still running.
    const auto stored = [&save] {
        for (const Attachment& item : save.items()) {
            if (item.stored()) {
                return item.stored();
            }
        }
        // The cast gives both return statements the same type, without which the lambda's return
        // type could not be deduced.
        return static_cast<const Attachment::Stored*>(nullptr);
    };
    if (!test::spinUntil([&] { return stored() != nullptr; })) {
        throw std::runtime_error("no stored attachment came");
    }
    // Returned as a copy, so the caller keeps this early state while the stream delivers later
    // ones.
    return *stored();
}

// Waits until the live stream's latest item is a completed attachment.
bool waitCompleted(const StreamProbe<Attachment>& live)
{
    // Waiting for the end of the stream would not work here, since a lookup stays open after
    // completion. The emptiness check has to come first because last() needs an item.
    return test::spinUntil(
        [&] {
            return !live.items().isEmpty() && live.items().last().stored() &&
                   live.items().last().stored()->completion.isCompleted();
        },
        20000);
}

} // namespace

class AttachmentsTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests for the whole run; what one test stores or sends is still there in the
    // next.
    test::OpenAccounts m_people;
    QTemporaryDir m_files; // files outside every profile folder

    // Changes which session currentSession() returns, although the method is const. Messaging
    // values and handles taken before the switch still belong to the earlier profile.
    void useProfile(const QString& name) const { m_people.use(name); }

    // Content with the marker at both ends, written to a file outside the
    // profiles and saved from there.
    std::pair<QByteArray, Attachment::Stored> saveMarkedFile(const QString& name, qsizetype size) const
    {
        // A marker at each end, so that a plain head or a plain tail left in a stored file would
        // be found. The length is size plus two markers.
        const QByteArray content = kMarker + randomBytes(size) + kMarker;
        const QString source = m_files.filePath(name);
        writeFile(source, content);
        return {content, lastStored(saveAndWait(AttachmentListCalls::save(attachments(), source, EncryptionVersion::scoreV3File)))};
    }

    // Sends the attachment from the profile to Ben, as the chat does: what
    // opens the file reaches Ben's profile only inside that message.
    void sendToBen(const QString& from, const AttachmentReady& attachment)
    {
        // Ben's session is visited only to learn his uid. The conversation has to be looked up
        // after switching back, because the attachment belongs to the sender's store. The method
        // ends in the sender's profile, so a caller that wants to go on as Ben has to switch
        // itself.
        useProfile("ben");
        const Uid benUid = UserContactCalls::uid(firstOf(MessagingCalls::userContact(currentSession())));
        useProfile(from);
        const Conversation toBen =
            firstOf(ConversationListCalls::getByUid(MessagingCalls::writeOnlyConversationList(currentSession()), benUid, 50));
        // A failure here returns from this helper only; the calling test goes on with the failure
        // recorded.
        QCOMPARE(itemsOf(ConversationCalls::sendAttachment(toBen, attachment, std::nullopt)).size(), 1);
    }

private slots:
    // Runs once before all tests. The folders are checked first because everything after that
    // writes into them.
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        QVERIFY(m_files.isValid());
        m_people.open({"ann", "ben"});
    }

    // Runs before each test and each data row. The profiles opened in initTestCase stay usable
    // across it.
    void init() { LocalCore::reset(); }

    void voiceNoteFromBytes()
    {
        useProfile("ann");
        const QByteArray opus = opusFile();
        const QList<Attachment> items =
            saveAndWait(AttachmentListCalls::saveBytes(attachments(), "VN_vn.opus", opus, EncryptionVersion::scoreV3File));
        // Pending first, then the attachment until its upload completes.
        QCOMPARE(foldedVariants(items), QStringList({"pending", "attachment"}));
        const Attachment::Stored& stored = lastStored(items);
        QVERIFY(stored.completion.isCompleted());
        // Together with the folded list this shows the order: nothing is stored in the first item,
        // and the last one is complete.
        QVERIFY(!items.first().stored());
        QCOMPARE(stored.direction, AttachmentDirection::upload);
        QVERIFY(!stored.paused);
        QCOMPARE(stored.metadata.name, QStringLiteral("VN_vn.opus"));
        QCOMPARE(stored.metadata.size, opus.size());
        QVERIFY(stored.metadata.mimetype.isAudio());
        QVERIFY(!stored.metadata.mimetype.isImage());
        QCOMPARE(stored.metadata.mimetype.toString(), QStringLiteral("audio/ogg"));
        QVERIFY(stored.metadata.mediaInfo.has_value());
        // (144312 - 312) / 48 = 3000 ms. Without subtracting the pre-skip the result would be
        // about 3006 ms.
        QCOMPARE(std::get<AttachmentMediaInfo::VoiceNote>(stored.metadata.mediaInfo->value).durationMs, quint64(3000));

        // A lookup gives the same attachment, with a handle of its own.
        const Attachment found = firstOf(AttachmentListCalls::getById(attachments(), stored.id));
        QVERIFY(found.stored());
        QCOMPARE(found.stored()->id, stored.id);
        // Handles differ between lookups, so the id is what identifies an attachment.
        QVERIFY(!(found.stored()->attachment == stored.attachment));
        QCOMPARE(found.stored()->metadata, stored.metadata);
        // The length is that of the content as it was given, whatever form it is stored in.
        QCOMPARE(AttachmentListCalls::fileLength(attachments(), stored.attachment), opus.size());

        // An id nobody stored is absent.
        QCOMPARE(variantName(firstOf(AttachmentListCalls::getById(attachments(), QUuid::createUuid()))),
                 QStringLiteral("absent"));
    }

    // Pairs of a given name and the name kept in the metadata.
    void savedNamesKeepTheirLastComponent_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "notes.txt" << "notes.txt";
        QTest::newRow("folders") << "../../etc/passwd" << "passwd";
        // A backslash separates folders like a slash does, on platforms where it is an ordinary
        // character too.
        QTest::newRow("backslashes") << "..\\..\\boot.ini" << "boot.ini";
        // Nothing usable remains of ".." or of an empty name, so both fall back to "attachment".
        QTest::newRow("dot dot") << ".." << "attachment";
        QTest::newRow("empty") << "" << "attachment";
        // Control characters are removed, not replaced, which joins the letters around them.
        QTest::newRow("control characters") << "a\nb\tc.txt" << "abc.txt";
    }

    void savedNamesKeepTheirLastComponent()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        useProfile("ann");
        const QList<Attachment> items =
            saveAndWait(AttachmentListCalls::saveBytes(attachments(), given, "text", EncryptionVersion::scoreV3File));
        QCOMPARE(lastStored(items).metadata.name, stored);
    }

    void fileFromPathReadAndExported()
    {
        useProfile("ann");
        // 200 * 1024 random bytes plus the two markers; content is kept to compare the read and
        // the export with.
        const auto [content, stored] = saveMarkedFile("report.bin", 200 * 1024);
        QCOMPARE(stored.metadata.name, QStringLiteral("report.bin"));
        QCOMPARE(stored.metadata.mimetype.toString(), QStringLiteral("application/octet-stream"));
        QVERIFY(!stored.metadata.mediaInfo.has_value());

        // Reading returns the whole content as one item, in contrast to the export, which reports
        // in steps.
        const ReadAll read = firstOf(AttachmentListCalls::readAll(attachments(), stored.attachment));
        QVERIFY(read.bytes());
        QCOMPARE(*read.bytes(), content);

        // The export reports progress and ends with the item marked done;
        // the file equals the original byte for byte and nothing else is
        // left in the folder.
        QTemporaryDir target;
        // The target is a fresh folder, so the listing further down holds nothing but what the
        // export created.
        const QString path = target.filePath("report.bin");
        const QList<ExportProgress> progress = itemsOf(AttachmentListCalls::exportTo(attachments(), stored.attachment, path));
        QVERIFY(!progress.isEmpty());
        QVERIFY(progress.last().isCompleted());
        // Every item before the last must not be marked done; with a single item the loop has
        // nothing to check.
        for (qsizetype i = 0; i + 1 < progress.size(); ++i) {
            QVERIFY(!progress[i].isCompleted());
        }
        QCOMPARE(readFile(path), content);
        // Hidden files are listed as well, since a partial file with a leading dot would otherwise
        // go unnoticed.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"report.bin"}));

        // An existing file is replaced whole.
        writeFile(path, "old content that is longer than nothing");
        QVERIFY(itemsOf(AttachmentListCalls::exportTo(attachments(), stored.attachment, path)).last().isCompleted());
        QCOMPARE(readFile(path), content);

        // A destination that cannot be written is an error item, and no file.
        const QString nowhere = target.filePath("missing-folder/report.bin");
        const QList<ExportProgress> failed = itemsOf(AttachmentListCalls::exportTo(attachments(), stored.attachment, nowhere));
        // The failure arrives as the one item of a stream that ends normally, not as an exception,
        // so callers have to look at the item.
        QCOMPARE(failed.size(), 1);
        QVERIFY(std::holds_alternative<ExportProgress::Error>(failed.last().value));
        QVERIFY(!QFile::exists(nowhere));

        // A file that cannot be read is an error item.
        const QList<Attachment> missing = itemsOf(
            AttachmentListCalls::save(attachments(), m_files.filePath("no-such-file"), EncryptionVersion::scoreV3File));
        // The same rule for saving: an unreadable source gives an error item and neither a pending
        // nor a stored one.
        QCOMPARE(foldedVariants(missing), QStringList({"error"}));
    }

    // The export's file holds plain content: a new file is its owner's
    // alone whatever the umask, and a file it replaces (the exporter's
    // reservation) keeps its read and write permissions, never more.
    void exportedFilePermissions()
    {
        useProfile("ann");
        const auto [content, stored] = saveMarkedFile("modes.bin", 20 * 1024);
        QTemporaryDir target;
        // With the mask at 0 the mode seen on disk is exactly what the exporter asked for; a usual
        // mask of 022 would hide a mode that is too wide. The mask belongs to the whole process,
        // so the old value is kept and put back after the loop.
        const mode_t before = ::umask(0);
        // Existing mode and expected mode, where -1 means that no file is there beforehand. The
        // last pair loses its execute bits: 0755 & 0666 = 0644.
        const QList<std::pair<int, int>> cases{{-1, 0600}, {0600, 0600}, {0644, 0644}, {0664, 0664}, {0755, 0644}};
        for (const auto& [existing, expected] : cases) {
            const QString path = target.filePath(QStringLiteral("modes-%1.bin").arg(existing));
            if (existing >= 0) {
                writeFile(path, QByteArray());
                // Set by chmod after creation so that the starting mode is exact and does not
                // depend on how QFile creates files.
                QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(existing)), 0);
            }
            QVERIFY(itemsOf(AttachmentListCalls::exportTo(attachments(), stored.attachment, path)).last().isCompleted());
            QCOMPARE(readFile(path), content);
            struct stat info {};
            // lstat does not follow links, so a symbolic link left under the final name would show
            // its own mode, not that of its target.
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
            // 07777 keeps the set-id and sticky bits in the comparison, so an extra one of those
            // would fail too.
            QCOMPARE(int(info.st_mode & 07777), expected);
        }
        ::umask(before);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part-")),
                 QStringList());
    }

    void damagedStoreFileFailsClearly()
    {
        useProfile("ann");
        const QByteArray content = randomBytes(100 * 1024);
        const Attachment::Stored stored = lastStored(
            saveAndWait(AttachmentListCalls::saveBytes(attachments(), "d.bin", content, EncryptionVersion::scoreV3File)));
        // Relies on the store's layout: one file per attachment, named by the id without braces. A
        // change of that layout has to be followed here.
        const QString file = m_people.profileDir("ann") + "/core/attachments/" + stored.id.toString(QUuid::WithoutBraces);
        QFile sealed(file);
        // Opened for reading and writing, because write-only mode would truncate the file and test
        // a missing body instead of a changed byte.
        QVERIFY(sealed.open(QIODevice::ReadWrite));
        sealed.seek(5000);
        // peek leaves the position at 5000, so the write below hits the byte that was looked at;
        // after a read it would hit the next one. Flipping one bit with XOR guarantees a different
        // value, whatever the byte was.
        const char flipped = char(sealed.peek(1).at(0) ^ 0x01);
        sealed.write(&flipped, 1);
        // Closing flushes the changed byte to disk before the core reads the file.
        sealed.close();

        const ReadAll read = firstOf(AttachmentListCalls::readAll(attachments(), stored.attachment));
        QVERIFY(!read.bytes());
        QCOMPARE(std::get<ReadAll::Error>(read.value).error.kind, QStringLiteral("damaged"));

        QTemporaryDir target;
        const QString path = target.filePath("d.bin");
        writeFile(path, "what was there before");
        const QList<ExportProgress> failed = itemsOf(AttachmentListCalls::exportTo(attachments(), stored.attachment, path));
        // Progress items may come before the error, since the damage lies some way into the file;
        // hence the check of the last item and not of the count.
        QVERIFY(std::holds_alternative<ExportProgress::Error>(failed.last().value));
        QVERIFY(!failed.last().isCompleted());
        // The file under the final name is untouched, and no partial file is left.
        QCOMPARE(readFile(path), QByteArray("what was there before"));
        // One entry in the folder means that the failed export also removed whatever it had
        // written on the way.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"d.bin"}));
    }

    void pictureWithThumbnail()
    {
        useProfile("ann");
        // 3 x 2: red, green, blue / white, black, half-transparent grey.
        const QByteArray pixels = QByteArray::fromHex("ff0000ff 00ff00ff 0000ffff ffffffff 000000ff 80808080");
        // Six pixels of four bytes each; the check catches a slip in the hex string before the
        // core would refuse the picture.
        QCOMPARE(pixels.size(), 24);
        const Image image{pixels, 3, 2};
        const Attachment::Stored stored = lastStored(saveAndWait(
            AttachmentListCalls::saveImage(attachments(), "profilePic.png", image, EncryptionVersion::scoreV3File)));
        QCOMPARE(stored.metadata.name, QStringLiteral("profilePic.png"));
        QCOMPARE(stored.metadata.mimetype.toString(), QStringLiteral("image/png"));
        QVERIFY(stored.metadata.mimetype.isImage());
        // mediaInfo is an optional around a variant: for a picture it holds the dimensions, for a
        // voice note its length.
        QCOMPARE(std::get<AttachmentMediaInfo::Image>(stored.metadata.mediaInfo->value).dimensions,
                 (ImageDimensions{3, 2}));

        // Never enlarged: a big box gives the picture itself.
        const std::optional<Image> same = firstOf(AttachmentReadyCalls::thumbnail(stored.attachment, 250, 250));
        QVERIFY(same.has_value());
        QCOMPARE(same->width, 3u);
        QCOMPARE(same->height, 2u);
        // Byte equality includes the half-transparent pixel, so storing as PNG and reading back
        // must not alter colour or alpha.
        QCOMPARE(same->pixels, pixels);
        const std::optional<Image> small = firstOf(AttachmentReadyCalls::thumbnail(stored.attachment, 1, 1));
        // A third of 3 x 2 is 1 x 0.67, so the scaled picture has to keep at least one row for
        // hasPicture to hold.
        QVERIFY(small && small->hasPicture());
        QCOMPARE(small->width, 1u);

        // A file that is no picture has no thumbnail.
        const Attachment::Stored text = lastStored(
            saveAndWait(AttachmentListCalls::saveBytes(attachments(), "a.txt", "hello", EncryptionVersion::scoreV3File)));
        // The stream does deliver an item, and that item is an empty optional: "no thumbnail" is
        // an answer, not an error.
        QVERIFY(!firstOf(AttachmentReadyCalls::thumbnail(text.attachment, 128, 128)).has_value());

        // Pixels that do not fill the size are refused with an error item.
        const QList<Attachment> refused = itemsOf(AttachmentListCalls::saveImage(
            attachments(), "profilePic.png", Image{pixels.left(20), 3, 2}, EncryptionVersion::scoreV3File));
        // 20 of the 24 bytes that 3 x 2 needs. Nothing is stored, as the single variant "error"
        // shows.
        QCOMPARE(foldedVariants(refused), QStringList({"error"}));
    }

    void mediaTypes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("sub");
        // One number instead of three flags, so a row expects at most one of isAudio, isImage and
        // isVideo to be true.
        QTest::addColumn<int>("kind"); // 0 other, 1 audio, 2 image, 3 video
        QTest::newRow("image") << "image/png" << "image" << "png" << 2;
        // The leading space, the capitals and the parameter after the semicolon all disappear from
        // the parsed type.
        QTest::newRow("case and parameters") << " Image/JPEG; name=a.jpg" << "image" << "jpeg" << 2;
        QTest::newRow("audio") << "audio/ogg" << "audio" << "ogg" << 1;
        QTest::newRow("video") << "video/mp4" << "video" << "mp4" << 3;
        QTest::newRow("pdf") << "application/pdf" << "application" << "pdf" << 0;
        // An unfamiliar but well-formed type is accepted and falls under none of the three kinds.
        QTest::newRow("new to the core") << "application/x-custom+json" << "application" << "x-custom+json" << 0;
    }

    void mediaTypes()
    {
        QFETCH(QString, text);
        QFETCH(QString, main);
        QFETCH(QString, sub);
        QFETCH(int, kind);
        const Mimetype type = Mimetype::create(text);
        QCOMPARE(type.main(), main);
        QCOMPARE(type.sub(), sub);
        // The text comes back normalized, so " Image/JPEG; name=a.jpg" prints as "image/jpeg".
        QCOMPARE(type.toString(), main + "/" + sub);
        QCOMPARE(type.isAudio(), kind == 1);
        QCOMPARE(type.isImage(), kind == 2);
        QCOMPARE(type.isVideo(), kind == 3);
        // Parsing the printed form gives an equal value, so types can be compared without going
        // through their text.
        QCOMPARE(Mimetype::create(type.toString()), type);
    }

    void unknownMediaTypesFail()
    {
        // No slash, an empty main type, an empty subtype, and a space inside the main type.
        for (const QString& text : {QString("nonsense"), QString("/png"), QString("image/"), QString("a b/c")}) {
            QVERIFY_THROWS_EXCEPTION(MervantaError, Mimetype::create(text));
        }
        // Words the core never handed out.
        QVERIFY_THROWS_EXCEPTION(MervantaError, (Mimetype{12345, 6789}.main()));
    }

    // Follows one upload from three sides, the worker's list, the save stream and the progress
    // hub, through a pause and a resume. The worker is observed before the save starts so that its
    // first, empty state and the later ticks are all recorded.
    void uploadProgressPauseAndResume()
    {
        useProfile("ann");
        StreamProbe<AttachmentWorkerState> worker(
            AttachmentWorkerCalls::getStream(MessagingCalls::startUploadAttachmentWorker(currentSession())));
        QVERIFY(worker.waitItems(1));
        QVERIFY(worker.items().first().processing.isEmpty());

        // Large enough for the upload to be still running when the pause is asked for; a small
        // file could complete first, and the next checks would fail.
        const QByteArray content = randomBytes(900 * 1024);
        StreamProbe<Attachment> save(
            AttachmentListCalls::saveBytes(attachments(), "big.bin", content, EncryptionVersion::scoreV3File));
        const Attachment::Stored first = firstStored(save);
        QVERIFY(!first.completion.isCompleted());
        // Hub items are thousandths of this one attachment's transfer, keyed by its id.
        StreamProbe<int32_t> hub(AttachmentProgressHubCalls::observe(MessagingCalls::attachmentProgressHub(currentSession()), first.id));

        // Paused: the attachment says so and its bytes stop moving.
        QCOMPARE(itemsOf(AttachmentReadyCalls::setPaused(first.attachment, true)).size(), 1);
        // The pause shows up in the stream of the save itself, and a separate lookup has to report
        // it as well.
        QVERIFY(test::spinUntil([&] { return save.items().last().stored() && save.items().last().stored()->paused; }));
        QVERIFY(firstOf(AttachmentListCalls::getById(attachments(), first.id)).stored()->paused);
        // Whatever was posted before the pause has been taken in.
        LocalCore::waitIdle();
        // Comes after the core has gone idle: what it posted by then is delivered here, so the
        // count taken next includes it and a late item is not mistaken for movement.
        QCoreApplication::processEvents();
        const qsizetype hubItems = hub.items().size();
        QTest::qWait(300);
        // No new hub item within 300 ms of the settled count is taken as standing still.
        QCOMPARE(hub.items().size(), hubItems);

        // Resumed: it completes, and the save stream ends with it.
        QCOMPARE(itemsOf(AttachmentReadyCalls::setPaused(first.attachment, false)).size(), 1);
        QVERIFY(save.waitDone(20000));
        // Resuming uses the handle from the first item, and the same save stream carries on to
        // completion; no new save is needed.
        QVERIFY(lastStored(save.items()).completion.isCompleted());
        QVERIFY(!lastStored(save.items()).paused);

        // The worker listed the attachment with moving byte counts and
        // finish times, then let it go.
        QVERIFY(test::spinUntil([&] { return worker.items().last().processing.isEmpty(); }));
        QList<qint64> transferred;
        QList<QDateTime> etas;
        AttachmentTransferProgress progress(first.id);
        for (const AttachmentWorkerState& state : worker.items()) {
            // The states are merged in the order they came, as a chat view would receive them.
            progress.applyWorkerState(state);
            for (const AttachmentProcessing& entry : state.processing) {
                QCOMPARE(entry.id, first.id);
                QCOMPARE(entry.fileName, QStringLiteral("big.bin"));
                // Compared with >= because the transfer may count more bytes than the plain
                // content has.
                QVERIFY(entry.total >= content.size());
                transferred << entry.transferred;
                etas << entry.eta;
            }
        }
        QVERIFY2(transferred.size() >= 3, "the upload should take several ticks");
        // Sorted across the pause as well, so resuming did not start again from zero. Equal
        // neighbours would pass, which is why the next line asks for real movement.
        QVERIFY(std::is_sorted(transferred.begin(), transferred.end()));
        QVERIFY(transferred.first() < transferred.last());
        QVERIFY(etas.first().isValid());
        // The hub counts up to 1000 thousandths, which the merged progress
        // takes as finished.
        QVERIFY(hub.waitItems(1));
        // 1000 of 1000 is the hub's last word; the worker may drop the attachment from its list
        // without an entry that shows the full count.
        QVERIFY(test::spinUntil([&] { return hub.items().last() == 1000; }));
        QVERIFY(std::is_sorted(hub.items().begin(), hub.items().end()));
        progress.applyHubItem(hub.items().last());
        QVERIFY(progress.isFinished());

        // A completed transfer is no longer paused by setPaused.
        QCOMPARE(itemsOf(AttachmentReadyCalls::setPaused(first.attachment, true)).size(), 1);
        // The call is still answered with one item, but the flag stays off, so a finished
        // attachment cannot end up shown as paused.
        QVERIFY(!firstOf(AttachmentListCalls::getById(attachments(), first.id)).stored()->paused);
    }

    // The sender's upload is complete before anything is sent, so Ben's side is tested on its own
    // here; sentThroughAConversation covers a download that overlaps the upload.
    void peerDownloadsWhatWasSent()
    {
        useProfile("ann");
        const auto [content, sent] = saveMarkedFile("shared.bin", 300 * 1024);
        QVERIFY(sent.completion.isCompleted());
        // Returns with ann still selected, hence the explicit switch to ben next.
        sendToBen("ann", sent.attachment);

        useProfile("ben");
        StreamProbe<AttachmentWorkerState> worker(
            AttachmentWorkerCalls::getStream(MessagingCalls::startDownloadAttachmentWorker(currentSession())));
        StreamProbe<Attachment> live(AttachmentListCalls::getById(attachments(), sent.id));
        QVERIFY(live.waitItems(1));
        const Attachment::Stored* received = live.items().first().stored();
        QVERIFY(received);
        QCOMPARE(received->direction, AttachmentDirection::download);
        // Name, size, type and media info are there before the content is, so a view can describe
        // a file that is still on its way.
        QCOMPARE(received->metadata, sent.metadata);
        // Not readable before the download completes.
        if (!received->completion.isCompleted()) {
            const ReadAll early = firstOf(AttachmentListCalls::readAll(attachments(), received->attachment));
            // The download may complete between the check and the read, so two outcomes are
            // allowed: no bytes at all, or all of them. A partial content would fail.
            QVERIFY(!early.bytes() || *early.bytes() == content);
        }
        QVERIFY(waitCompleted(live));
        // Unlike the stream of a save, a lookup stays open after completion.
        QVERIFY(!live.done());
        // Taken from the latest item, whose completion has just been seen.
        const AttachmentReady ready = live.items().last().stored()->attachment;
        const ReadAll read = firstOf(AttachmentListCalls::readAll(attachments(), ready));
        QVERIFY(read.bytes());
        QCOMPARE(*read.bytes(), content);
        QTemporaryDir target;
        QVERIFY(itemsOf(AttachmentListCalls::exportTo(attachments(), ready, target.filePath("shared.bin"))).last().isCompleted());
        QCOMPARE(readFile(target.filePath("shared.bin")), content);
        // The download worker listed it while it ran.
        bool listed = false;
        // Scans the whole history, because by now the worker may have dropped the finished
        // attachment from its list.
        for (const AttachmentWorkerState& state : worker.items()) {
            for (const AttachmentProcessing& entry : state.processing) {
                listed = listed || entry.id == sent.id;
            }
        }
        QVERIFY(listed);

        // The plain bytes are in neither profile's data, nor at the service.
        QVERIFY(storedBytesUnder(m_people.profileDir("ann")).size() > content.size());
        // The size check above comes first, since an empty result would contain no marker either.
        // The source in m_files and the export in target are plain copies made by the test and lie
        // outside the searched folders.
        QVERIFY(!storedBytesUnder(m_people.profileDir("ann")).contains(kMarker));
        QVERIFY(!storedBytesUnder(m_people.profileDir("ben")).contains(kMarker));
        QVERIFY(!storedBytesUnder(m_people.accounts().serviceRoot()).contains(kMarker));
    }

    // Both Messaging values are kept in variables, so the calls below act for a chosen person
    // without switching profiles in between.
    void sentThroughAConversation()
    {
        useProfile("ben");
        const Messaging ben = currentSession();
        const Uid benUid = UserContactCalls::uid(firstOf(MessagingCalls::userContact(ben)));
        useProfile("ann");
        const Messaging ann = currentSession();
        const Uid annUid = UserContactCalls::uid(firstOf(MessagingCalls::userContact(ann)));
        QCOMPARE(itemsOf(ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(ann), benUid, {"ben"})).size(), 1);
        const Conversation toBen =
            firstOf(ConversationListCalls::getByUid(MessagingCalls::writeOnlyConversationList(ann), benUid, 50));

        // Sent as soon as it is stored, as the chat does, while the upload
        // still runs: Ben's download follows the upload.
        const QByteArray opus = opusFile(300 * 1024);
        // The probe starts the save and keeps watching it; the test waits for its end near the
        // bottom, after Ben has received the file.
        StreamProbe<Attachment> save(AttachmentListCalls::saveBytes(MessagingCalls::writeOnlyAttachmentList(ann),
                                                                   "VN_vn.opus", opus, EncryptionVersion::scoreV3File));
        const Attachment::Stored sent = firstStored(save);
        // Makes sure that the overlap is real: with a finished upload the test would repeat
        // peerDownloadsWhatWasSent.
        QVERIFY(!sent.completion.isCompleted());
        QCOMPARE(itemsOf(ConversationCalls::sendAttachment(toBen, sent.attachment, std::nullopt)).size(), 1);

        // Ben's conversation carries the attachment's id and media facts.
        StreamProbe<Conversation> fromAnn(
            ConversationListCalls::getByUid(MessagingCalls::writeOnlyConversationList(ben), annUid, 50));
        // Filled from inside the waiting condition below, as a copy that outlives the conversation
        // item it came from.
        std::optional<ConversationPayload::Attachment> payload;
        QVERIFY(test::spinUntil([&] {
            // The stream may not have delivered yet, and last() needs an item.
            if (fromAnn.items().isEmpty()) {
                return false;
            }
            const Conversation& latest = fromAnn.items().last();
            const int64_t length = ConversationCalls::length(latest);
            // The newest item has index length - 1; an empty conversation must not ask for index
            // -1.
            const std::optional<ConversationItem> item =
                length > 0 ? ConversationCalls::get(latest, length - 1) : std::nullopt;
            if (item) {
                // (The conversation may hold attachments sent before.)
                const auto* attachment = std::get_if<ConversationPayload::Attachment>(&item->payload.value);
                // Compares ids because the newest item can still be one from an earlier test until
                // this message arrives.
                if (attachment && attachment->id == sent.id) {
                    payload = *attachment;
                }
            }
            return payload.has_value();
        }, 10000));
        QCOMPARE(payload->id, sent.id);
        QVERIFY(payload->media.has_value());
        // The voice note's length reaches Ben with the message, so it can be shown without the
        // file.
        QCOMPARE(*payload->media, *sent.metadata.mediaInfo);

        StreamProbe<Attachment> received(AttachmentListCalls::getById(MessagingCalls::writeOnlyAttachmentList(ben), payload->id));
        QVERIFY(waitCompleted(received));
        const ReadAll read = firstOf(AttachmentListCalls::readAll(MessagingCalls::writeOnlyAttachmentList(ben),
                                                                  received.items().last().stored()->attachment));
        QVERIFY(read.bytes());
        // Byte equality shows that a download begun during the upload waited for the rest and did
        // not end early.
        QCOMPARE(*read.bytes(), opus);
        QVERIFY(save.waitDone(20000));

        // An attachment of another profile's store cannot be sent from here.
        QVERIFY_THROWS_EXCEPTION(CoreError, itemsOf(ConversationCalls::sendAttachment(
                                                toBen, received.items().last().stored()->attachment, std::nullopt)));
    }

    void unfinishedTransfersResumeInTheNextSession()
    {
        // A profile of its own, because signing out would pull the session away from ann or ben
        // and the tests that follow.
        m_people.open(QStringLiteral("cleo"));
        const QByteArray content = randomBytes(600 * 1024);
        StreamProbe<Attachment> save(
            AttachmentListCalls::saveBytes(attachments(), "later.bin", content, EncryptionVersion::scoreV3File));
        const Attachment::Stored stored = firstStored(save);
        // Paused before the sign-out so that the upload cannot complete first; the checks after
        // the next sign-in need it unfinished.
        QCOMPARE(itemsOf(AttachmentReadyCalls::setPaused(stored.attachment, true)).size(), 1);

        // Signed out and in again: the attachment is still there, paused,
        // and its upload goes on from where it stopped once resumed.
        QCOMPARE(itemsOf(App::signout(false)).size(), 1);
        // Signing out ends the stream even though the attachment it follows is not complete.
        QVERIFY(save.waitDone());
        App::open(LocalAccounts::signIn("cleo", "Cleo-Pass"));
        // Looked up again by id in the new session: the id outlives the sign-out, and the handle
        // for the following calls comes from this lookup.
        StreamProbe<Attachment> live(AttachmentListCalls::getById(attachments(), stored.id));
        QVERIFY(live.waitItems(1));
        const Attachment::Stored* again = live.items().first().stored();
        QVERIFY(again);
        QVERIFY(again->paused);
        // Still incomplete right after opening: a paused upload waits to be resumed and does not
        // start by itself.
        QVERIFY(!again->completion.isCompleted());
        QCOMPARE(itemsOf(AttachmentReadyCalls::setPaused(again->attachment, false)).size(), 1);
        QVERIFY(waitCompleted(live));
        QVERIFY(!live.items().last().stored()->paused);
        const ReadAll read = firstOf(AttachmentListCalls::readAll(attachments(), live.items().last().stored()->attachment));
        QVERIFY(read.bytes());
        // The content was saved in the earlier session and is read in this one, so it came from
        // the profile's own store.
        QCOMPARE(*read.bytes(), content);

        // The service holds the whole file: the profile it is sent to
        // downloads it.
        sendToBen("cleo", live.items().last().stored()->attachment);
        useProfile("ben");
        StreamProbe<Attachment> received(AttachmentListCalls::getById(attachments(), stored.id));
        QVERIFY(waitCompleted(received));
        // The value is checked end to end, so an upload pieced together from two sessions has to
        // give the same bytes.
        QCOMPARE(*firstOf(AttachmentListCalls::readAll(attachments(), received.items().last().stored()->attachment)).bytes(),
                 content);
    }

    void profilePictureReachesOthers()
    {
        // A 4 x 4 picture of four coloured quarters.
        QByteArray pixels;
        // Rows from the top, pixels from the left: red and green in the upper half, blue and white
        // in the lower, 16 pixels or 64 bytes in all.
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                pixels += QByteArray::fromHex(y < 2 ? (x < 2 ? "ff0000ff" : "00ff00ff") : (x < 2 ? "0000ffff" : "ffffffff"));
            }
        }
        useProfile("ann");
        const Messaging ann = currentSession();
        const Attachment::Stored picture = lastStored(saveAndWait(AttachmentListCalls::saveImage(
            attachments(), "profilePic.png", Image{pixels, 4, 4}, EncryptionVersion::scoreV3File)));
        const UserContact own = firstOf(MessagingCalls::userContact(ann));
        // The profile refers to the picture by its id, not by a handle, which is what lets other
        // profiles look it up.
        QCOMPARE(itemsOf(UserContactCalls::setProfile(own, Profile{QStringLiteral("Ann"), std::nullopt, picture.id})).size(), 1);
        const Uid annUid = UserContactCalls::uid(own);

        // Others' avatars show the uploaded picture, scaled to their box.
        useProfile("ben");
        const ContactList contacts = MessagingCalls::writeOnlyContactList(currentSession());
        const std::optional<Image> avatar = firstOf(ContactListCalls::thumbnailByUid(contacts, annUid, 128, 128));
        QVERIFY(avatar.has_value());
        // The 128 x 128 box is larger than the picture, so the pixels come back unscaled.
        QCOMPARE(avatar->pixels, pixels);
        // Halving the size merges each 2 x 2 block into one pixel. Every block has a single
        // colour, so the expected result is exact however the scaling averages.
        const std::optional<Image> small = firstOf(ContactListCalls::thumbnailByUid(contacts, annUid, 2, 2));
        QVERIFY(small.has_value());
        QCOMPARE(small->pixels, QByteArray::fromHex("ff0000ff 00ff00ff 0000ffff ffffffff"));

        // The attachment itself: its thumbnail comes once the download is done.
        StreamProbe<Attachment> received(AttachmentListCalls::getById(attachments(), picture.id));
        // The first item is enough here: the handle is usable for a thumbnail request before the
        // download has finished.
        QVERIFY(received.waitItems(1));
        StreamProbe<std::optional<Image>> thumbnail(
            AttachmentReadyCalls::thumbnail(received.items().first().stored()->attachment, 250, 250));
        QVERIFY(thumbnail.waitDone());
        QVERIFY(thumbnail.items().last().has_value());
        QCOMPARE(thumbnail.items().last()->pixels, pixels);
        // Until the picture is there the stream may deliver empty items, in any number. Only the
        // last one may hold the picture, after which the stream ends.
        for (qsizetype i = 0; i + 1 < thumbnail.items().size(); ++i) {
            QVERIFY(!thumbnail.items()[i].has_value());
        }
    }

    void countsTheList()
    {
        useProfile("ben");
        // Ben's list already holds attachments from earlier tests, so the count is compared with
        // its value before the save and not with a fixed number.
        const qint64 before = test::awaitTask(AttachmentListCalls::length(attachments()));
        // Waits for the end of the save, so the second count cannot be taken before the attachment
        // is in the list.
        saveAndWait(AttachmentListCalls::saveBytes(attachments(), "one.txt", "1", EncryptionVersion::scoreV3File));
        QCOMPARE(test::awaitTask(AttachmentListCalls::length(attachments())), before + 1);
    }
};

MERVANTA_TEST_GUILESS_MAIN(AttachmentsTest)

#include "attachments_test.moc"
