// Files in a chat over the local core library: Ann's chat screen on her
// conversation with Ben stages files (picked, pasted, dropped) and sends
// them; what arrives is read back from her conversation. Time moves with a
// manual clock where limits matter.

#include "api/app/app.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/contacts/contact_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/groups/create_group_calls.h"
#include "api/groups/leave_group_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/chats/files/states/attachment_bubble_state.h"
#include "app/chats/files/engine/attachment_sources.h"
#include "app/chats/files/engine/chat_file_drop.h"
#include "app/core/core_service.h"
#include "app/core/manual_clock.h"
#include "app/routing/app_router.h"
#include "app/services/attachment_actions.h"
#include "app/services/attachment_sending.h"
#include "app/services/uri_dropped_item.h"
#include "app/utils/private_staging_folder.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <zip.h>

#include <sys/stat.h>

using namespace mervanta;
using mervanta::test::LocalAccounts;

namespace chat_files_test {

// An attachment as it arrived in the conversation: its name and content.
struct Arrived {
    QString name;
    QByteArray bytes;
};

// Fills one solid colour and encodes it in memory with the codec named by format ("PNG", "BMP"),
// so a fixture needs no picture on disk. The default 40 by 30 pixels is the size the JPEG check
// compares with after compression, so change both together.
QByteArray pictureBytes(const char* format, QSize size = {40, 30})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Creates the missing parent folders first, so a nested name such as drops/F/sub/b.txt works in
// one call. An existing file is overwritten, which lets several tests reuse a name like
// dropped.txt. The file object closes on return, so the content is on disk when the caller gets
// the path.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too. It throws because the QVERIFY macros return without a
    // value and so cannot be used in a function that returns a string.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the fixture");
    return path;
}

// The entry names of a zip file.
QStringList zipEntries(const QString& path)
{
    // A file that cannot be opened as a zip gives an empty list, so the caller's comparison fails
    // and shows it instead of crashing on a null handle.
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
    zip_close(zip);
    // Entries come in the order they were packed. Sorting makes the comparison depend on which
    // entries there are and not on how the folder was walked.
    names.sort();
    return names;
}

// A virtual file that arrives when told to.
class SlowVirtualFile : public VirtualDropSource {
public:
    explicit SlowVirtualFile(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    QStringList formatNames() const override { return {QStringLiteral("image/png")}; }
    QCoro::Task<std::optional<Arrival>> arrive() override
    {
        // Suspends here until deliver() completes m_arrived. The stream is then built whole, with
        // one block and already closed, so once the file has arrived its copy can run to the end
        // without further help from the test.
        co_await m_arrived->wait();
        auto state = StreamState<QByteArray>::create();
        state->addItem(m_bytes);
        state->close();
        co_return Arrival{QStringLiteral("slow.png"), m_bytes.size(), Stream<QByteArray>(state)};
    }
    void discard() override { discarded = true; }
    void deliver() { m_arrived->complete(true); }
    // Set by discard() and read by the timeout test to learn that a file arriving after the drop
    // gave up on it was let go.
    bool discarded = false;

private:
    QByteArray m_bytes;
    std::shared_ptr<Completer<bool>> m_arrived = Completer<bool>::create();
};

// A virtual file that arrives at once and sends its first block, and then
// nothing more: its copy never ends.
class StallingVirtualFile : public VirtualDropSource {
public:
    QStringList formatNames() const override { return {QStringLiteral("image/png")}; }
    QCoro::Task<std::optional<Arrival>> arrive() override
    {
        // Queues 11 bytes while the arrival announces 1000, and the stream is not closed, so a
        // reader gets one block and then waits for more. This separates a stalled copy from a file
        // that does not arrive at all, which SlowVirtualFile covers.
        m_contents->addItem(QByteArray("first block"));
        co_return Arrival{QStringLiteral("stalled.png"), 1000, Stream<QByteArray>(m_contents)};
    }
    void discard() override {}

private:
    std::shared_ptr<StreamState<QByteArray>> m_contents = StreamState<QByteArray>::create();
};

// A video compressor that hands out a copy.
class CopyingVideoCompressor : public VideoCompressor {
public:
    QCoro::Task<std::optional<QString>> compress(QString path) override
    {
        // The output lies beside the input with a suffix added, so clip.mp4 becomes
        // clip.mp4.small.mp4 and the arrived name shows whether the original or the compressed
        // file was sent. QFile::copy refuses to overwrite, so a second run on the same path would
        // keep the first output.
        const QString output = path + QStringLiteral(".small.mp4");
        QFile::copy(path, output);
        co_return output;
    }
    QCoro::Task<void> deleteCache() override
    {
        ++cacheDeletions;
        co_return;
    }
    int cacheDeletions = 0;
};

} // namespace chat_files_test

using namespace chat_files_test;

// Qt Test runs the slots in the order they are declared, on one object, so the accounts, the
// conversation with Ben and the log carry over from test to test. A test therefore takes the
// conversation length or the log count first and checks only what was added since.
class ChatFilesTest : public QObject {
    Q_OBJECT

private:
    test::OpenAccounts m_people;
    // Installed by the two tests of drop time limits, which put it out of use again with
    // Clock::install(nullptr) once the drop has ended. The other tests run without it.
    ManualClock m_clock;
    // Shared by the tests and removed with this object. Names are not unique to one test:
    // plain.txt and dropped.txt are written more than once, each time with the content that test
    // needs.
    QTemporaryDir m_files;

    const Messaging& ann() const { return m_people.session("ann"); }
    const Uid& annUid() const { return m_people.uid("ann"); }
    const Uid& benUid() const { return m_people.uid("ben"); }

    // Uses the same conversation and attachment lists of Ann's session as the tests that call
    // AttachmentSending directly, so arrivedSince() can read back what either way of sending
    // produced.
    ChatScreenState::Source annSource() const
    {
        return {MessagingCalls::writeOnlyConversationList(ann()), MessagingCalls::writeOnlyContactList(ann()),
                annUid(), MessagingCalls::writeOnlyAttachmentList(ann())};
    }
    // The uid is set before start(), and the screen is handed out once both the conversation and
    // the contact are there, so a test can stage and send at once. It throws on a timeout because
    // a function with a return value cannot use QVERIFY.
    std::unique_ptr<ChatScreenState> openChat(const Uid& peer)
    {
        auto screen = std::make_unique<ChatScreenState>();
        screen->setUid(peer.toString());
        screen->start(annSource());
        if (!test::spinUntil([&] { return screen->hasConversation() && screen->hasContact(); }))
            throw std::runtime_error("the chat never opened");
        return screen;
    }
    int conversationLength(const Uid& peer)
    {
        // Takes the first value of a fresh stream at every call and keeps nothing, so it can be
        // polled in a wait as well as used for the before and after counts.
        const Conversation conversation = test::awaitTask(
            ConversationListCalls::getByUid(MessagingCalls::writeOnlyConversationList(ann()), peer, 50).first());
        return int(ConversationCalls::length(conversation));
    }
    // The attachments of Ann's conversation with `peer` after the first
    // `from` items, oldest first, once `count` of them are there.
    QList<Arrived> arrivedSince(const Uid& peer, int from, int count)
    {
        QList<Arrived> arrived;
        // The result of the wait is not looked at: if too few items come in time, the list below
        // is short and the caller's comparison of names fails, showing what did arrive.
        test::spinUntil([&] { return conversationLength(peer) >= from + count; });
        const AttachmentList attachments = MessagingCalls::writeOnlyAttachmentList(ann());
        const Conversation conversation = test::awaitTask(
            ConversationListCalls::getByUid(MessagingCalls::writeOnlyConversationList(ann()), peer, 50).first());
        // Runs to the end of the conversation and not to from + count, so an attachment too many
        // also shows up in the result. With from 7 and count 2, a length of 10 gives items 7, 8
        // and 9.
        for (int64_t i = from; i < ConversationCalls::length(conversation); ++i) {
            const std::optional<ConversationItem> item = ConversationCalls::get(conversation, i);
            // A missing item and an item of another kind, such as a text message, both end as a
            // null payload and are skipped.
            const auto* payload = item ? std::get_if<ConversationPayload::Attachment>(&item->payload.value)
                                       : nullptr;
            if (!payload)
                continue;
            const Attachment state = test::awaitTask(AttachmentListCalls::getById(attachments, payload->id).first());
            // Null while the attachment is not in its stored state; such an item is left out of
            // the list and so shows as a missing name.
            const Attachment::Stored* stored = state.stored();
            if (!stored)
                continue;
            // If the content cannot be read the name is still reported, with empty bytes, so a
            // failure to read is told apart from a file that was not sent.
            const ReadAll all = test::awaitTask(AttachmentListCalls::readAll(attachments, stored->attachment).first());
            arrived << Arrived{stored->metadata.name, all.bytes() ? *all.bytes() : QByteArray()};
        }
        return arrived;
    }
    static QStringList namesOf(const QList<Arrived>& arrived)
    {
        QStringList names;
        for (const Arrived& one : arrived)
            names << one.name;
        return names;
    }
    // Event lines of the current profile's log that name `event`.
    int loggedCount(const QString& event) const
    {
        // Reads the whole log again at each call. The count covers everything since the profile
        // was opened, so callers compare it with an earlier count. A log that cannot be opened
        // counts as zero.
        QFile log(m_people.profileDir(QStringLiteral("ann")) + QStringLiteral("/logs/core.log"));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        // The colon and space before the name and the bar after it pin both ends, so an event
        // whose name merely contains this one is not counted.
        return int(QString::fromUtf8(log.readAll()).count(QStringLiteral(": ") + event + QLatin1Char('|')));
    }
    void finish(const std::shared_ptr<Completer<bool>>& step)
    {
        // handleDrop() returns at once with a completer that is completed when the drop is dealt
        // with: its files staged, sent, or left out. The staged files may be checked after this
        // wait, not before.
        QVERIFY(test::spinUntil([&] { return step->isCompleted(); }, 20000));
    }
    // The drag-and-drop confirmation preference, in memory (no settings
    // store is open here, so storing it fails).
    static void confirmDrops(bool on)
    {
        // The failed store is expected and must not end the test. The value still holds in memory,
        // which the test of a drop without confirmation relies on.
        try {
            test::awaitTask(CoreService::instance().preferences().setDragDropConfirmation(on));
        } catch (const std::exception&) {
        }
    }
    // The name may contain folders, as in picked/notes.txt, which are created under the temporary
    // folder. The default content is for tests that look at names alone.
    QString file(const QString& name, const QByteArray& bytes = "bytes")
    {
        return writeFile(m_files.filePath(name), bytes);
    }

private slots:
    void initTestCase()
    {
        // Transfers finish at once here.
        qputenv("LOCALCORE_TRANSFER_RATE", "4294967296");
        QVERIFY(m_people.isValid());
        QVERIFY(m_files.isValid());
        m_people.open({"ben", "ann"});
        m_people.addContacts("ann", {"ben"});
        // The baseline for the drop tests: with confirmation on, dropped files stay in the panel.
        // The two tests that switch it off switch it on again straight after their drop, and a new
        // test that changes it must do the same.
        confirmDrops(true);
    }

    // The compressed name is the part before the first dot plus _compressed.jpg, so
    // holiday.photo.png becomes holiday_compressed.jpg and a name without a dot is kept whole. It
    // is worked out for names that are not compressible too. The extension is matched with regard
    // to case: png is compressible, PNG is not.
    void namesAndCompressibleTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("compressible");
        QTest::addColumn<QString>("compressed");
        QTest::newRow("bitmap") << "scan.bmp" << true << "scan_compressed.jpg";
        QTest::newRow("two dots") << "holiday.photo.png" << true << "holiday_compressed.jpg";
        QTest::newRow("upper case") << "photo.PNG" << false << "photo_compressed.jpg";
        QTest::newRow("video") << "clip.webm" << true << "clip_compressed.jpg";
        QTest::newRow("no dot") << "README" << false << "README_compressed.jpg";
        QTest::newRow("document") << "paper.pdf" << false << "paper_compressed.jpg";
    }
    // Run once for each row. The last check puts a folder in front of the name and expects the
    // bare name back.
    void namesAndCompressibleTypes()
    {
        QFETCH(QString, name);
        QFETCH(bool, compressible);
        QFETCH(QString, compressed);
        QCOMPARE(AttachmentSending::isCompressible(name), compressible);
        QCOMPARE(AttachmentSending::compressedName(name), compressed);
        QCOMPARE(AttachmentSending::fileNameOf(QStringLiteral("/a/b/") + name), name);
    }

    void compressedPicturesGoPrivateAndOthersUnchanged()
    {
        QTemporaryDir stagingRoot;
        PrivateStagingFolder staging(stagingRoot.filePath(QStringLiteral("private")));
        const QByteArray png = pictureBytes("PNG");
        // One file for each way through the sending: two that are recoded, one whose upper case
        // extension is not recognised, one with a picture's name but unreadable content, and one
        // for which compression was not asked.
        const QList<StagedFile> files{{file(QStringLiteral("scan.bmp"), pictureBytes("BMP")), true},
                                      {file(QStringLiteral("holiday.photo.png"), png), true},
                                      {file(QStringLiteral("photo.PNG"), png), true},
                                      {file(QStringLiteral("notes.png"), "not a picture"), true},
                                      {file(QStringLiteral("plain.png"), png), false}};
        const int before = conversationLength(benUid());
        const int videoErrors = loggedCount(QStringLiteral("video_compression_error"));
        AttachmentSending::Target target{MessagingCalls::writeOnlyAttachmentList(ann()),
                                         MessagingCalls::writeOnlyConversationList(ann()), benUid(), std::nullopt};
        const AttachmentSending::Outcome outcome =
            test::awaitTask(AttachmentSending::sendAttachmentFiles(files, target, &staging));
        QVERIFY(outcome.complete(files.size()));

        // Files must arrive in the order they were given, whether or not they were recoded, since
        // the indexes below depend on it.
        const QList<Arrived> arrived = arrivedSince(benUid(), before, files.size());
        QCOMPARE(namesOf(arrived), QStringList({"scan_compressed.jpg", "holiday_compressed.jpg", "photo.PNG",
                                                "notes.png", "plain.png"}));
        // JPEG data of the same pixel size.
        QVERIFY(arrived[0].bytes.startsWith("\xFF\xD8\xFF"));
        // The picture is recoded without being scaled: 40 by 30 pixels went in and the same must
        // come out.
        QCOMPARE(QImage::fromData(arrived[0].bytes).size(), QSize(40, 30));
        QVERIFY(arrived[1].bytes.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(arrived[2].bytes, png);
        // Compressible by its name but not decodable, so the original goes out under its own name.
        // A failed compression does not fail the send.
        QCOMPARE(arrived[3].bytes, QByteArray("not a picture"));
        QCOMPARE(arrived[4].bytes, png);

        // The compressed copies sit in the private folder, one sub-folder
        // each, readable by the user alone, and go with the folder.
        QDirIterator copies(staging.root(), {QStringLiteral("*_compressed.jpg")}, QDir::Files,
                            QDirIterator::Subdirectories);
        int count = 0;
        while (copies.hasNext()) {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(copies.next()).constData(), &info), 0);
            // The mask keeps the permission bits and drops the file type. 0600 is read and write
            // for the owner and nothing for group or others.
            QCOMPARE(int(info.st_mode & 0777), 0600);
            ++count;
        }
        // Exactly the two files that were recoded. The count also keeps the loop above from
        // passing without having looked at a single file.
        QCOMPARE(count, 2);
        staging.removeStaged();
        QVERIFY(QDir(staging.root()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        // A picture that cannot be recoded must not be reported as a failed video, so notes.png
        // leaves this count as it was.
        QCOMPARE(loggedCount(QStringLiteral("video_compression_error")), videoErrors);
    }

    // Without a compressor the attempt is still logged as one start and one error, yet the outcome
    // is complete and the clip arrives under its own name with its own bytes. Both halves send the
    // same clip, so the difference comes from the compressor alone.
    void videosWithoutCompressorGoUnchanged()
    {
        const QString clip = file(QStringLiteral("clip.mp4"), "video bytes");
        const int before = conversationLength(benUid());
        const int starts = loggedCount(QStringLiteral("video_compression_start"));
        const int errors = loggedCount(QStringLiteral("video_compression_error"));
        AttachmentSending::Target target{MessagingCalls::writeOnlyAttachmentList(ann()),
                                         MessagingCalls::writeOnlyConversationList(ann()), benUid(), std::nullopt};
        QVERIFY(test::awaitTask(AttachmentSending::sendAttachmentFiles({{clip, true}}, target)).complete(1));
        const QList<Arrived> arrived = arrivedSince(benUid(), before, 1);
        QCOMPARE(namesOf(arrived), QStringList{"clip.mp4"});
        QCOMPARE(arrived[0].bytes, QByteArray("video bytes"));
        QCOMPARE(loggedCount(QStringLiteral("video_compression_start")), starts + 1);
        QCOMPARE(loggedCount(QStringLiteral("video_compression_error")), errors + 1);

        // Where a compressor exists its output is sent and its cache cleared.
        CopyingVideoCompressor compressor;
        // Installed as a plain pointer to a local object, so it is replaced by null as soon as the
        // send is done and before this function ends.
        VideoCompressor::setInstanceForTest(&compressor);
        const int next = conversationLength(benUid());
        QVERIFY(test::awaitTask(AttachmentSending::sendAttachmentFiles({{clip, true}}, target)).complete(1));
        VideoCompressor::setInstanceForTest(nullptr);
        QCOMPARE(namesOf(arrivedSince(benUid(), next, 1)), QStringList{"clip.mp4.small.mp4"});
        // One send clears the cache once. A count of 0 would leave the output behind, and a higher
        // one would mean it was cleared more often than needed.
        QCOMPARE(compressor.cacheDeletions, 1);
    }

    // The log says what kind of file was compressed or failed to save (its
    // extension, its size, the core library's error), never the user's file
    // or folder name.
    void theLogNamesNoFileOrFolder()
    {
        // Folder and file names share the marker Qx7, so one search of the log finds a leak of
        // either.
        const QString folder = m_files.filePath(QStringLiteral("Planted Folder Qx7"));
        QVERIFY(QDir().mkpath(folder));
        const QString clip = folder + QStringLiteral("/planted-clip-Qx7.mp4");
        QFile written(clip);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write("video bytes");
        written.close();
        // Not created on purpose: sending it is what brings about the save error.
        const QString missing = folder + QStringLiteral("/planted-gone-Qx7.txt");
        QFile log(m_people.profileDir(QStringLiteral("ann")) + QStringLiteral("/logs/core.log"));
        // The size on disk works as a bookmark. Reading starts from here later, so names logged by
        // earlier tests cannot affect the checks.
        const qint64 start = log.size();

        CopyingVideoCompressor compressor;
        VideoCompressor::setInstanceForTest(&compressor);
        AttachmentSending::Target target{MessagingCalls::writeOnlyAttachmentList(ann()),
                                         MessagingCalls::writeOnlyConversationList(ann()), benUid(), std::nullopt};
        // The clip comes first because a failed save ends the send. In this order a single call
        // logs the start, the success and the save error.
        const AttachmentSending::Outcome outcome =
            test::awaitTask(AttachmentSending::sendAttachmentFiles({{clip, true}, {missing, false}}, target));
        VideoCompressor::setInstanceForTest(nullptr);
        QVERIFY(outcome.saveError.has_value());

        QVERIFY(log.open(QIODevice::ReadOnly));
        log.seek(start);
        const QString logged = QString::fromUtf8(log.readAll());
        for (const char* event : {"video_compression_start|", "video_compression_success|", "attachment_save_error|"})
            QVERIFY2(logged.contains(QLatin1String(event)), event);
        QVERIFY2(!logged.contains(QStringLiteral("Qx7")), qPrintable(logged));
        QVERIFY2(!logged.contains(m_files.path()), qPrintable(logged));
        // Cuts out the rest of the first save error line: everything after the event name, then up
        // to the line break. The checks below thus cannot be met by text from another event.
        const QString saveError = logged.section(QStringLiteral("attachment_save_error|"), 1).section('\n', 0, 0);
        QVERIFY2(saveError.contains(QStringLiteral("\"extension\":\"txt\"")), qPrintable(saveError));
        // A file that does not exist has no size, and the log shows this as -1, distinct from 0
        // for an empty file.
        QVERIFY2(saveError.contains(QStringLiteral("\"size\":-1")), qPrintable(saveError));
        QVERIFY2(saveError.contains(QStringLiteral("cannot read the file")), qPrintable(saveError));
    }

    // The file picker opens in the user's home folder, not the program's
    // working folder; once files were picked, in their folder, also in
    // another chat.
    void thePickerOpensAtHomeThenWhereFilesWerePicked()
    {
        // The folder is static, shared by all chat screens of the process, so this check holds
        // only while no earlier test has called stagePickedFiles().
        QCOMPARE(ChatScreenState::pickerFolder(), QUrl::fromLocalFile(QDir::homePath()));
        std::unique_ptr<ChatScreenState> screen = openChat(benUid());
        QSignalSpy moved(screen.get(), &ChatScreenState::pickerFolderChanged);
        QDir(m_files.path()).mkpath(QStringLiteral("picked"));
        const QString picked = file(QStringLiteral("picked/notes.txt"), "n");
        screen->stagePickedFiles({QUrl::fromLocalFile(picked)});
        QCOMPARE(moved.size(), 1);
        QCOMPARE(screen->stagedFiles(), QStringList{picked});
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(picked).absolutePath());
        QCOMPARE(ChatScreenState::pickerFolder(), folder);
        screen->closeStaged();
        screen.reset();
        // A new screen object, made after the first was destroyed, so the folder cannot have come
        // from the screen that did the picking.
        QCOMPARE(openChat(benUid())->pickerFolder(), folder);
    }

    // Files are sent in order and the first failure stops the run: first.txt is sent and leaves
    // the panel, gone.txt fails and stays, and third.txt stays without being tried. The user can
    // then send again without doubling what already went out.
    void aFailedSaveKeepsTheUnsentFilesStaged()
    {
        std::unique_ptr<ChatScreenState> screen = openChat(benUid());
        QSignalSpy failed(screen.get(), &ChatScreenState::sendFailed);
        const QString first = file(QStringLiteral("first.txt"), "1");
        const QString missing = m_files.filePath(QStringLiteral("gone.txt"));
        const QString third = file(QStringLiteral("third.txt"), "3");
        screen->stageFiles({first, missing, third}, false);
        const int before = conversationLength(benUid());

        test::awaitTask(screen->sendStagedFiles());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(screen->stagedFiles(), QStringList({missing, third}));
        QVERIFY(!screen->sendingStaged());
        QCOMPARE(namesOf(arrivedSince(benUid(), before, 1)), QStringList{"first.txt"});
        // Leaves time for a third file sent by mistake to turn up. Without the pause the length
        // check could pass before it arrived.
        QTest::qWait(200);
        QCOMPARE(conversationLength(benUid()), before + 1);

        // The same file staged twice is two entries, sent twice; the reply
        // target goes with them and ends.
        screen->closeStaged();
        QVERIFY(screen->stagedFiles().isEmpty());
        screen->stageFiles({first, first}, false);
        // Entries are kept by position and not by path, so the same path twice must not be merged
        // into one.
        QCOMPARE(screen->staged()->count(), 2);
        test::awaitTask(screen->sendStagedFiles());
        QVERIFY(screen->stagedFiles().isEmpty());
        // Starts at before + 1 because first.txt from the failed send above already takes up one
        // place.
        QCOMPARE(namesOf(arrivedSince(benUid(), before + 1, 2)), QStringList({"first.txt", "first.txt"}));
    }

    // Leaving the group keeps its conversation and contact readable, so the screen opens as usual
    // but does not allow sending. Both the automatic send after a drop and a direct
    // sendStagedFiles() must then leave the files staged and the conversation unchanged.
    void nothingIsSentWhereMessagesAreNotAllowed()
    {
        // A group Ann created and left.
        const GroupManager manager = test::awaitTask(MessagingCalls::groupManager(ann()).first());
        const CreateGroup create = CreateGroupCalls::create(QStringLiteral("Gone"));
        const QList<CreateGroupResult> created = LocalAccounts::itemsOf(CreateGroupCalls::send(create, manager));
        // The uid is in the last of the results that creating a group yields, and it is checked
        // here before it is dereferenced below.
        QVERIFY(created.last().uid.has_value());
        const Uid group = *created.last().uid;
        LocalAccounts::itemsOf(LeaveGroupCalls::send(LeaveGroupCalls::create(group), manager));

        auto screen = std::make_unique<ChatScreenState>();
        screen->setUid(group.toString());
        screen->start(annSource());
        QVERIFY(test::spinUntil([&] { return screen->hasContact() && screen->hasConversation(); }));
        QVERIFY(!screen->sendAllowed());
        const int before = conversationLength(group);

        // Dropped files wait in the panel even with the confirmation off.
        confirmDrops(false);
        const QString dropped = file(QStringLiteral("dropped.txt"));
        // With confirmation off this drop would be sent at once in a chat that allows messages, as
        // withoutConfirmationADropSendsEverythingStaged() shows. Here the missing permission takes
        // precedence.
        finish(screen->fileDrop()->handleDrop(
            {{{"text/uri-list"}, std::make_shared<UriDroppedItem>(QUrl::fromLocalFile(dropped).toString()), nullptr}}));
        confirmDrops(true);
        QCOMPARE(screen->stagedFiles(), QStringList{dropped});
        test::awaitTask(screen->sendStagedFiles());
        QCOMPARE(screen->stagedFiles(), QStringList{dropped});
        QTest::qWait(200);
        QCOMPARE(conversationLength(group), before);
    }

    void dropsStageFilesAndZippedFolders()
    {
        std::unique_ptr<ChatScreenState> screen = openChat(benUid());
        const QString folder = m_files.filePath(QStringLiteral("drops/F"));
        writeFile(folder + QStringLiteral("/a.txt"), "a");
        writeFile(folder + QStringLiteral("/sub/b.txt"), "b");
        const QString outside = file(QStringLiteral("outside.txt"), "secret");
        // A link inside the folder that points out of it. Zipping must not follow it, or dropping
        // a folder could send a file the user never put there, so link.txt is absent from the
        // expected entries.
        QVERIFY(QFile::link(outside, folder + QStringLiteral("/link.txt")));
        const QString plain = file(QStringLiteral("plain.txt"));
        const QString missing = m_files.filePath(QStringLiteral("nowhere.txt"));
        const int missingLogged = loggedCount(QStringLiteral("drop_file_missing"));

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(plain), QUrl::fromLocalFile(missing)});
        const QList<ChatFileDrop::Item> items = ChatFileDrop::itemsOf(data);
        // The missing file still becomes an item. Its absence is found when the drop is handled,
        // where it is logged and left out while the other two are staged.
        QCOMPARE(items.size(), 3);
        finish(screen->fileDrop()->handleDrop(items));

        const QStringList staged = screen->stagedFiles();
        QCOMPARE(staged.size(), 2);
        QCOMPARE(QFileInfo(staged[0]).fileName(), QStringLiteral("F.zip"));
        QCOMPARE(zipEntries(staged[0]), QStringList({"F/a.txt", "F/sub/b.txt"}));
        QCOMPARE(staged[1], plain);
        QCOMPARE(loggedCount(QStringLiteral("drop_file_missing")), missingLogged + 1);
        // Dropped files wait uncompressed.
        QVERIFY(!screen->staged()->anyCompressed());
        screen->closeStaged();
    }

    // The first drop is held back by a virtual file while the second, a plain file, could be
    // staged at once. Staging order must follow the order of the drops, or the files would be sent
    // in a different order from the one the user chose.
    void dropsAreProcessedInDropOrder()
    {
        std::unique_ptr<ChatScreenState> screen = openChat(benUid());
        auto slow = std::make_shared<SlowVirtualFile>(pictureBytes("PNG"));
        const std::shared_ptr<Completer<bool>> first = screen->fileDrop()->handleDrop({{{"image/png"}, nullptr, slow}});
        const QString quick = file(QStringLiteral("quick.txt"));
        const std::shared_ptr<Completer<bool>> second = screen->fileDrop()->handleDrop(
            {{{"text/uri-list"}, std::make_shared<UriDroppedItem>(QUrl::fromLocalFile(quick).toString()), nullptr}});
        QTest::qWait(100);
        // The second drop's read is done, yet it waits for the first.
        QVERIFY(!second->isCompleted());
        QVERIFY(screen->stagedFiles().isEmpty());
        slow->deliver();
        // Waiting for the second drop is enough: since it waits its turn, the first must be
        // complete by then, which the next line checks.
        finish(second);
        QVERIFY(first->isCompleted());
        const QStringList staged = screen->stagedFiles();
        QCOMPARE(staged.size(), 2);
        QCOMPARE(QFileInfo(staged[0]).fileName(), QStringLiteral("slow.png"));
        QCOMPARE(staged[1], quick);
        screen->closeStaged();
    }

    void aVirtualFileThatNeverArrivesIsLeftOut()
    {
        // In place before the drop starts, so that its time limit is measured by this clock and
        // not by real time.
        Clock::install(&m_clock);
        std::unique_ptr<ChatScreenState> screen = openChat(benUid());
        const int timeouts = loggedCount(QStringLiteral("drop_read_timeout"));
        auto late = std::make_shared<SlowVirtualFile>("late");
        const std::shared_ptr<Completer<bool>> step = screen->fileDrop()->handleDrop({{{"image/png"}, nullptr, late}});
        // Stops one millisecond short of the limit, where the drop must still be waiting. The next
        // step makes 4999 + 1 = 5000 ms and ends it, so the test pins the limit exactly without
        // waiting five seconds.
        m_clock.advance(std::chrono::milliseconds(4999));
        QVERIFY(!step->isCompleted());
        m_clock.advance(std::chrono::milliseconds(1));
        finish(step);
        Clock::install(nullptr);
        QVERIFY(screen->stagedFiles().isEmpty());
        QCOMPARE(loggedCount(QStringLiteral("drop_read_timeout")), timeouts + 1);
        // What comes later is closed unread.
        late->deliver();
        QVERIFY(test::spinUntil([&] { return late->discarded; }));
        QVERIFY(screen->stagedFiles().isEmpty());
    }

    // A virtual file whose copy stops is given up after 60 s: the drop ends
    // without it, the error is logged, and the drop's log names the formats
    // the platform offered for each item.
    void aVirtualFileWhoseCopyStallsIsLeftOutAfterAMinute()
    {
        // The copy's limit runs on this clock as well: at 59999 ms the drop is still open, and one
        // more millisecond makes the 60 seconds.
        Clock::install(&m_clock);
        std::unique_ptr<ChatScreenState> screen = openChat(benUid());
        const int errors = loggedCount(QStringLiteral("drop_virtual_file_error"));
        auto stalled = std::make_shared<StallingVirtualFile>();
        const std::shared_ptr<Completer<bool>> step = screen->fileDrop()->handleDrop(
            {{{QStringLiteral("image/png"), QStringLiteral("text/html")}, nullptr, stalled}});
        QVERIFY(test::spinUntil([&] { return loggedCount(QStringLiteral("drop_virtual_file_received")) > 0; }));
        m_clock.advance(std::chrono::milliseconds(59999));
        // Real time, so that queued events get to run. A drop that ended too early would show here
        // rather than pass because nothing had been processed yet.
        QTest::qWait(50);
        QVERIFY(!step->isCompleted());
        m_clock.advance(std::chrono::milliseconds(1));
        finish(step);
        Clock::install(nullptr);
        QVERIFY(screen->stagedFiles().isEmpty());
        QCOMPARE(loggedCount(QStringLiteral("drop_virtual_file_error")), errors + 1);
        QFile log(m_people.profileDir(QStringLiteral("ann")) + QStringLiteral("/logs/core.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains(R"("platformFormats":["image/png","text/html"])"));
    }

    // A picture dragged from a web page comes as HTML, image data and a web address at once. These
    // must become one item, not three, and the staged file must hold the image data byte for byte.
    void browserPicturesAreVirtualFiles()
    {
        std::unique_ptr<ChatScreenState> screen = openChat(benUid());
        const QByteArray png = pictureBytes("PNG");
        QMimeData data;
        data.setData(QStringLiteral("text/html"), "<img src=\"https://example.org/p.png\">");
        data.setData(QStringLiteral("image/png"), png);
        data.setUrls({QUrl(QStringLiteral("https://example.org/p.png"))});
        const QList<ChatFileDrop::Item> items = ChatFileDrop::itemsOf(data);
        QCOMPARE(items.size(), 1);
        QVERIFY(items[0].virtualFile);
        finish(screen->fileDrop()->handleDrop(items));
        QCOMPARE(screen->stagedFiles().size(), 1);
        const QString staged = screen->stagedFiles().first();
        // The picture's address ends in p.png, but the staged copy gets this fixed name.
        QCOMPARE(QFileInfo(staged).fileName(), QStringLiteral("attachment.png"));
        QFile copy(staged);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), png);
        screen->closeStaged();
    }

    // The drop sends the whole panel and not just its own file: pasted.txt, staged earlier, goes
    // first, followed by dropped.txt, and the panel is empty afterwards.
    void withoutConfirmationADropSendsEverythingStaged()
    {
        std::unique_ptr<ChatScreenState> screen = openChat(benUid());
        const QString pasted = file(QStringLiteral("pasted.txt"), "p");
        const QString dropped = file(QStringLiteral("dropped.txt"), "d");
        screen->stageFiles({pasted}, false);
        const int before = conversationLength(benUid());
        confirmDrops(false);
        finish(screen->fileDrop()->handleDrop(
            {{{"text/uri-list"}, std::make_shared<UriDroppedItem>(QUrl::fromLocalFile(dropped).toString()), nullptr}}));
        confirmDrops(true);
        QVERIFY(screen->stagedFiles().isEmpty());
        QCOMPARE(namesOf(arrivedSince(benUid(), before, 2)), QStringList({"pasted.txt", "dropped.txt"}));
    }

    void onlyFilesUpToTheLimitOpenInTheViewers()
    {
        const AttachmentList list = MessagingCalls::writeOnlyAttachmentList(ann());
        AttachmentSources::setForTest(AttachmentSources{list, {}, nullptr, nullptr});
        // Names and too big flags of the taps that reached the export flow. An empty list means
        // the viewer took the file.
        QList<std::pair<QString, bool>> exported;
        AttachmentActions::setFlows(
            {[&exported](Attachment::Stored attachment, bool openAfterwards, bool tooBig) -> QCoro::Task<void> {
                 // Opened afterwards: the tap's flow.
                 if (openAfterwards)
                     exported << std::pair<QString, bool>(attachment.metadata.name, tooBig);
                 co_return;
             },
             {}, {}, {}, {}, {}, {}, {}});
        AppRouter router;
        const QString chat = QStringLiteral("/conversations/") + benUid().toString();
        // The viewer's route is added to the chat's, so the router has to stand at the chat before
        // each tap. An unchanged location then means no viewer opened.
        router.go(chat);
        // Stores a file of `size` bytes and taps its bubble; false when it
        // was not stored or its bubble never had a state.
        const auto tap = [&](const QString& name, qint64 size) {
            // An MP4 file's head, so that the core takes it for a video.
            QByteArray bytes(size, '\0');
            // The literal is split because a hex escape takes every hex digit that follows, and
            // the f of ftyp would become part of it. The length 12 is given since the text starts
            // with null bytes, where a plain C string would end.
            if (name.endsWith(QLatin1String(".mp4")))
                bytes.replace(0, 12, QByteArray("\0\0\0\x18" "ftypisom", 12));
            else
                bytes.fill('e');
            test::StreamProbe<Attachment> saving(
                AttachmentListCalls::saveBytes(list, name, bytes, EncryptionVersion::scoreV3File));
            // Lets go of this function's hold on the content, up to 100 MB, before the long wait
            // for the save.
            bytes = QByteArray();
            const bool complete = saving.waitLast(
                [](const Attachment& state) { return state.stored() && state.stored()->completion.isCompleted(); },
                120000);
            if (!complete)
                return false;
            // Built by hand as the QML engine would do it: the properties first, then
            // componentComplete(), so that the bubble starts with its attachment, conversation and
            // router known.
            AttachmentBubbleState bubble;
            bubble.setAttachmentId(saving.items().last().stored()->id.toString());
            bubble.setProperty("conversationUid", benUid().toString());
            bubble.setProperty("router", QVariant::fromValue(&router));
            bubble.componentComplete();
            if (!test::spinUntil([&] { return bubble.completed(); }, 60000))
                return false;
            test::awaitTask(bubble.handleTap(), 60000);
            return true;
        };

        // 100 x 1024 x 1024 = 104857600 bytes is the largest size that still opens in the viewer.
        // One byte more, 104857601, goes to the export flow marked as too big and leaves the
        // router at the chat.
        QVERIFY(tap(QStringLiteral("limit.mp4"), 104857600));
        QCOMPARE(router.location(), chat + QStringLiteral("/media/video"));
        QVERIFY(exported.isEmpty());
        router.go(chat);
        QVERIFY(tap(QStringLiteral("over.mp4"), 104857601));
        QCOMPARE(router.location(), chat);
        QCOMPARE(exported, (QList<std::pair<QString, bool>>{{"over.mp4", true}}));
        // Other files go to the export flow, which opens them afterwards
        // (never a type that can run code).
        QVERIFY(tap(QStringLiteral("run.sh"), 10));
        // Ten bytes is far below the limit, so the flag is false: this file is exported because of
        // its type and not its size.
        QCOMPARE(exported.last(), (std::pair<QString, bool>("run.sh", false)));
        QCOMPARE(router.location(), chat);
        // The flow refers to the local list exported, so it must be cleared before this function
        // ends. The sources set for the test are taken out for the same reason, to leave nothing
        // behind for later code.
        AttachmentActions::setFlows({});
        AttachmentSources::setForTest(std::nullopt);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included here, after the class.
MERVANTA_TEST_MAIN(ChatFilesTest)
#include "tst_chat_files.moc"
