// Staging files for sending: the private staging root, dropped virtual
// files, dropped items' paths, zipped folders, pasted pictures, clean-up,
// and the reading helpers.

#include "api/async/stream_state.h"
#include "app/core/clock.h"
#include "app/core/manual_clock.h"
#include "app/services/attachment_staging.h"
#include "app/services/staging_folders.h"
#include "api/async/stream_first.h"
#include "app/utils/file_system_error.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThreadPool>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::spinUntil;

namespace {

// Every part is queued before anyone listens, so staging can read the stream without being fed by
// the test. With failAtEnd the error takes the place of the close and comes after the parts:
// blocks({"partial"}, true) gives "partial" and then the runtime_error.
Stream<QByteArray> blocks(const QList<QByteArray>& parts, bool failAtEnd = false)
{
    auto state = StreamState<QByteArray>::create();
    for (const QByteArray& part : parts)
        state->addItem(part);
    if (failAtEnd)
        state->addError(std::make_exception_ptr(std::runtime_error("source went away")));
    else
        state->close();
    return Stream<QByteArray>(state);
}

// A file that cannot be opened reads as empty, just like an empty file. A comparison with
// non-empty bytes therefore also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders too, so a test can name a nested path directly. A failed QVERIFY
// marks the running test as failed but returns only from this helper, and the calling test carries
// on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Uses lstat, so a link reports itself and not its target. The mask drops the file type but keeps
// the set-id and sticky bits, so a match with 0700 rules those out as well. A missing path gives
// -1, which equals no mode.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Name, compression method and content of every entry of an archive.
struct ZipEntry {
    QString name;
    int method;
    QByteArray content;
};

// An archive that fails to open, or fails the consistency check asked for by ZIP_CHECKCONS, comes
// back as one entry whose name carries the error code. A comparison of names then shows the cause,
// where an empty list could pass for an empty archive.
QList<ZipEntry> zipEntries(const QString& path)
{
    QList<ZipEntry> entries;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (zip == nullptr)
        return {{QStringLiteral("<cannot open: %1>").arg(error), -1, {}}};
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        QByteArray content(qsizetype(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        entries.append({QString::fromUtf8(stat.name), int(stat.comp_method), content});
    }
    zip_close(zip);
    // The order in which the folder was walked must not matter to the tests. Sorting also fixes
    // the indexes they use: "photos/.hidden" comes before "photos/a.jpg" because a dot sorts
    // before letters.
    std::sort(entries.begin(), entries.end(), [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
    return entries;
}

QStringList namesOf(const QList<ZipEntry>& entries)
{
    QStringList names;
    for (const ZipEntry& entry : entries)
        names << entry.name;
    return names;
}

// A dropped item whose file address arrives when the test says so.
class FakeDroppedItem : public DroppedItem {
public:
    // These names turn up, joined by a comma, in the detail of the time-limit report.
    QStringList formatNames() const override { return {QStringLiteral("text/uri-list"), QStringLiteral("x-special/file")}; }
    bool offersFileAddress() const override { return offers; }
    // The wait ends only when the test completes or fails the answer, so a test can also leave the
    // read hanging to reach the time limit.
    QCoro::Task<std::optional<QString>> readFileAddress() override { return answer->wait(); }

    bool offers = true;
    std::shared_ptr<Completer<std::optional<QString>>> answer = Completer<std::optional<QString>>::create();
};

} // namespace

class AttachmentStagingTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the class and removed with the test object. What a test writes beside
    // the staging root stays for the later ones, so each test needs folder names of its own, and
    // "nothing" must never be created.
    QTemporaryDir m_temp;
    QString m_root;
    std::unique_ptr<StagingFolders> m_folders;
    // Time moves only when a test advances it, which makes the five-second limit and the picture
    // names exact.
    ManualClock m_clock;
    QStringList m_reports;

    // Joins reason and detail with a bar, so one string comparison covers both. The callback holds
    // this and writes to m_reports, so it must not be called after the test object is gone.
    AttachmentStaging::Report reporter()
    {
        return [this](const QString& reason, const QString& detail) { m_reports << reason + QLatin1Char('|') + detail; };
    }

private slots:
    // The clock is installed as a bare pointer to a member, so it has to be taken out again before
    // the test object dies.
    void initTestCase() { Clock::install(&m_clock); }
    void cleanupTestCase() { Clock::install(nullptr); }

    // Runs before each test and each data row, and the counter gives every one a root of its own.
    // The root is only named here and not created, which lets a test put a link or a foreign
    // folder in its place first.
    void init()
    {
        static int n = 0;
        m_root = m_temp.filePath(QStringLiteral("root%1").arg(++n));
        m_folders = std::make_unique<StagingFolders>(m_root);
        m_reports.clear();
    }

    void rootIsPrivate()
    {
        m_folders->ensureRoot();
        QCOMPARE(modeOf(m_root), 0700);
        // A root left with a wider mode is narrowed.
        QVERIFY(::chmod(QFile::encodeName(m_root).constData(), 0755) == 0);
        // Narrowing has to happen on the way to a new drop folder too, without a separate call to
        // ensureRoot. The folder between the root and the drop folder must get the same private
        // mode.
        m_folders->newDropFolder(m_folders->dragVirtual());
        QCOMPARE(modeOf(m_root), 0700);
        QCOMPARE(modeOf(m_folders->dragVirtual()), 0700);
    }

    // A link in place of the root is refused both by a direct call, which throws at once, and by a
    // staging task, whose exception comes out of awaitTask.
    void rootThatIsALinkIsRefused()
    {
        const QString elsewhere = m_temp.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, m_root));
        QVERIFY_THROWS_EXCEPTION(FileSystemError, m_folders->newDropFolder(m_folders->dragZip()));
        QVERIFY_THROWS_EXCEPTION(FileSystemError,
                                 awaitTask(AttachmentStaging::stageClipboardImage(QByteArray("png"), *m_folders)));
        // The link's target must still be empty: a refusal that came only after a sub-folder had
        // been made would leave that folder here.
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Only the superuser can give a folder to another owner, so the test is skipped for everyone
    // else. As the test then runs as user 0, any other owner id makes the root a foreign one.
    void rootOfAnotherUserIsRefused()
    {
        if (::geteuid() != 0)
            QSKIP("needs to give a folder away");
        QVERIFY(QDir().mkpath(m_root));
        QVERIFY(::chown(QFile::encodeName(m_root).constData(), 65534, 65534) == 0);
        QVERIFY_THROWS_EXCEPTION(FileSystemError, m_folders->ensureRoot());
    }

    // The name is trimmed and cut to its last component, with both kinds of slash as separators.
    // The fallback is chosen after the cut: "a/.." leaves "..", which is no usable file name, so
    // it becomes "attachment".
    void virtualFileNames_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("staged");
        QTest::newRow("plain") << std::optional<QString>("report.pdf") << "report.pdf";
        QTest::newRow("path, trimmed") << std::optional<QString>("  a/b/c.txt  ") << "c.txt";
        QTest::newRow("windows path") << std::optional<QString>("C:\\Users\\x\\y.doc") << "y.doc";
        QTest::newRow("climbing path") << std::optional<QString>("../../etc/passwd") << "passwd";
        QTest::newRow("none") << std::optional<QString>() << "attachment";
        QTest::newRow("blank") << std::optional<QString>("   ") << "attachment";
        QTest::newRow("dot") << std::optional<QString>(".") << "attachment";
        QTest::newRow("dot dot") << std::optional<QString>("..") << "attachment";
        QTest::newRow("ends in dot dot") << std::optional<QString>("a/..") << "attachment";
    }

    void virtualFileNames()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, staged);
        // The empty block in the middle must neither end the file nor change it: "ab", "" and "cd"
        // give "abcd".
        const QString path = awaitTask(
            AttachmentStaging::stageVirtualDropFile(name, blocks({"ab", "", "cd"}), *m_folders));
        const QFileInfo info(path);
        QCOMPARE(info.fileName(), staged);
        // The drop folder's name is at least sixteen digits, an underscore and a further number,
        // and nothing else.
        QCOMPARE(info.dir().dirName().contains(QRegularExpression(QStringLiteral("^\\d{16,}_\\d+$"))), true);
        // The file lies exactly one drop folder below the virtual-drop folder. For
        // "../../etc/passwd" this shows that the climbing part had no effect on the place.
        QCOMPARE(QFileInfo(info.absolutePath()).absolutePath(), m_folders->dragVirtual());
        QCOMPARE(readFile(path), QByteArray("abcd"));
        QCOMPARE(modeOf(path), 0600);
    }

    void sameNameTwiceLandsInTwoFolders()
    {
        const QString first = awaitTask(AttachmentStaging::stageVirtualDropFile(QStringLiteral("a.txt"), blocks({"1"}), *m_folders));
        const QString second = awaitTask(AttachmentStaging::stageVirtualDropFile(QStringLiteral("a.txt"), blocks({"2"}), *m_folders));
        QVERIFY(first != second);
        // Both files are read only after both stagings, so a second copy written over the first
        // would show here as "2".
        QCOMPARE(readFile(first), QByteArray("1"));
        QCOMPARE(readFile(second), QByteArray("2"));
    }

    // The stream's failure reaches the caller; what arrived is on disk.
    void failingStreamReachesTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(AttachmentStaging::stageVirtualDropFile(QStringLiteral("a.txt"),
                                                                                   blocks({"partial"}, true), *m_folders)));
        // A task that throws returns no path, so the partial file has to be found by walking the
        // folder.
        QDirIterator files(m_folders->dragVirtual(), QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(files.hasNext());
        QCOMPARE(readFile(files.next()), QByteArray("partial"));
    }

    // The folder holds one example of each kind of entry: plain, nested and hidden files, an empty
    // folder, links to a file and to a folder, and a pipe. Only the regular files may reach the
    // archive.
    void zipHoldsEntriesFromTheParentAndFollowsNoLinks()
    {
        const QString outside = m_temp.filePath(QStringLiteral("outside"));
        writeFile(outside + "/secret.txt", "secret");
        const QString photos = m_temp.filePath(QStringLiteral("drop/photos"));
        writeFile(photos + "/a.jpg", "A");
        writeFile(photos + "/sub/b.jpg", "B");
        writeFile(photos + "/.hidden", "H");
        QVERIFY(QDir().mkpath(photos + "/empty"));
        QVERIFY(QFile::link(outside + "/secret.txt", photos + "/link.txt"));
        QVERIFY(QFile::link(outside, photos + "/linked-folder"));
        // Opening a pipe for reading blocks until a writer comes, so zipping has to pass over it
        // by its type. An attempt to read it would hang the test.
        QVERIFY(::mkfifo(QFile::encodeName(photos + "/pipe").constData(), 0600) == 0);

        const QString archive = awaitTask(AttachmentStaging::zipDirectoryForSending(photos, *m_folders));
        QCOMPARE(QFileInfo(archive).fileName(), QStringLiteral("photos.zip"));
        QCOMPARE(QFileInfo(QFileInfo(archive).absolutePath()).absolutePath(), m_folders->dragZip());
        const QList<ZipEntry> entries = zipEntries(archive);
        // Entry names start with the folder's own name, so unpacking gives back "photos" and not
        // loose files. Hidden files are kept, while the links, the pipe and the empty folder leave
        // no entry.
        QCOMPARE(namesOf(entries), (QStringList{"photos/.hidden", "photos/a.jpg", "photos/sub/b.jpg"}));
        QCOMPARE(entries[1].content, QByteArray("A"));
        QCOMPARE(entries[2].content, QByteArray("B"));
        for (const ZipEntry& entry : entries)
            QCOMPARE(entry.method, int(ZIP_CM_DEFLATE));
        // The fastest level marks the entry as "fast" (flag bits 1 and 2 of
        // the first local header are 10); the default level leaves them 00.
        const QByteArray bytes = readFile(archive);
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        // Byte 6 is the low byte of the flags, after four bytes of signature and two of version.
        // The mask 0x06 picks bits 1 and 2, and 0x04 means that bit 2 is set and bit 1 is clear.
        QCOMPARE(quint8(bytes[6]) & 0x06, 0x04);
    }

    // Two folders of the same name keep both archives, under the name the
    // peers see.
    void sameFolderNameTwiceKeepsBothArchives()
    {
        const QString one = m_temp.filePath(QStringLiteral("one/photos"));
        const QString two = m_temp.filePath(QStringLiteral("two/photos"));
        writeFile(one + "/1.jpg", "1");
        writeFile(two + "/2.jpg", "2");
        const QString first = awaitTask(AttachmentStaging::zipDirectoryForSending(one, *m_folders));
        // The trailing slash is deliberate. QFileInfo takes the file name of such a path to be
        // empty, so the slash has to be dealt with before the archive can be called "photos.zip".
        const QString second = awaitTask(AttachmentStaging::zipDirectoryForSending(two + "/", *m_folders));
        QVERIFY(first != second);
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("photos.zip"));
        QCOMPARE(namesOf(zipEntries(first)), QStringList{"photos/1.jpg"});
        QCOMPARE(namesOf(zipEntries(second)), QStringList{"photos/2.jpg"});
    }

    // The nested empty folder adds no entry, yet an archive must exist and open. By default libzip
    // writes no file for an archive without entries, so the file's existence is checked
    // separately.
    void emptyFolderGivesAnEmptyArchive()
    {
        const QString empty = m_temp.filePath(QStringLiteral("drop/empty"));
        QVERIFY(QDir().mkpath(empty + "/nested"));
        const QString archive = awaitTask(AttachmentStaging::zipDirectoryForSending(empty, *m_folders));
        QVERIFY(QFile::exists(archive));
        QCOMPARE(namesOf(zipEntries(archive)), QStringList());
    }

    // A missing folder has to be told apart from an empty one: it raises an error and does not
    // give an empty archive.
    void missingFolderFails()
    {
        QVERIFY_THROWS_EXCEPTION(
            FileSystemError,
            awaitTask(AttachmentStaging::zipDirectoryForSending(m_temp.filePath(QStringLiteral("nothing")), *m_folders)));
    }

    // The manual clock stands still between the two calls, so both pictures get the same name and
    // only their separate folders keep them apart. The bytes are no real picture, which shows that
    // they are stored as given.
    void clipboardImage()
    {
        const QString first = awaitTask(AttachmentStaging::stageClipboardImage(QByteArray("\x89PNG-1"), *m_folders));
        const QString second = awaitTask(AttachmentStaging::stageClipboardImage(QByteArray("\x89PNG-2"), *m_folders));
        const QString name = QStringLiteral("clipboard_%1.png").arg(m_clock.now().toMSecsSinceEpoch());
        QCOMPARE(QFileInfo(first).fileName(), name);
        QCOMPARE(QFileInfo(second).fileName(), name);
        QVERIFY(first != second);
        QCOMPARE(QFileInfo(QFileInfo(first).absolutePath()).absolutePath(), m_folders->clipboard());
        QCOMPARE(readFile(first), QByteArray("\x89PNG-1"));
        QCOMPARE(readFile(second), QByteArray("\x89PNG-2"));
    }

    // Clean-up removes the three folders and never what links inside them
    // point to.
    void cleanupFollowsNoLinks()
    {
        const QString outside = m_temp.filePath(QStringLiteral("keep"));
        writeFile(outside + "/precious.txt", "keep me");
        awaitTask(AttachmentStaging::stageVirtualDropFile(QStringLiteral("a.txt"), blocks({"x"}), *m_folders));
        const QString drop = m_folders->newDropFolder(m_folders->dragZip());
        // One link leads to a folder and the next to a file. Removing the drop folder must delete
        // the links themselves, or precious.txt is lost.
        QVERIFY(QFile::link(outside, drop + "/link"));
        QVERIFY(QFile::link(outside + "/precious.txt", drop + "/file-link"));
        // The clipboard folder itself is a link.
        QVERIFY(QFile::link(outside, m_folders->clipboard()));

        AttachmentStaging::cleanupStagedAttachmentDirs(*m_folders);
        // The removal goes on in another thread after the call returns, hence the polling. The
        // clipboard entry is tested with isSymLink because exists() looks at the target and would
        // be false for a link left dangling. The last condition also catches hidden leftovers in
        // the root.
        QVERIFY(spinUntil([&] {
            return !QFileInfo::exists(m_folders->dragVirtual()) && !QFileInfo(m_folders->clipboard()).isSymLink()
                && !QFileInfo::exists(m_folders->dragZip())
                && QDir(m_root).isEmpty(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
        }));
        QCOMPARE(readFile(outside + "/precious.txt"), QByteArray("keep me"));
        // Clean-up empties the root but keeps it.
        QVERIFY(QFileInfo::exists(m_root));
        AttachmentStaging::cleanupStagedAttachmentDirs(*m_folders); // nothing left: nothing to do
    }

    // A file staged right after a clean-up began stays, however late the
    // clean-up's thread runs (a picture dropped right after the panel was
    // closed or its files sent).
    void cleanupSparesFilesStagedAfterIt()
    {
        awaitTask(AttachmentStaging::stageVirtualDropFile(QStringLiteral("old.txt"), blocks({"old"}), *m_folders));
        // The pool's threads are held until the new file is staged.
        QThreadPool* pool = QThreadPool::globalInstance();
        // The semaphore starts at zero, so each task blocks in acquire() and one fills each pool
        // thread. With four threads, four tasks wait and release(4) frees them all. The tasks hold
        // the semaphore by reference, so they must finish before this function returns.
        QSemaphore held;
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start([&held] { held.acquire(); });
        // Its work on the pool has to queue behind the blocked tasks. A clean-up that deleted the
        // folders by name once its thread ran would take the new file too.
        AttachmentStaging::cleanupStagedAttachmentDirs(*m_folders);
        // This has to finish while every thread of the global pool is blocked, so staging a
        // dropped file must not depend on that pool.
        const QString kept =
            awaitTask(AttachmentStaging::stageVirtualDropFile(QStringLiteral("new.txt"), blocks({"new"}), *m_folders));
        held.release(threads);
        QVERIFY(pool->waitForDone(20000));
        QCOMPARE(readFile(kept), QByteArray("new"));
        // The folder of the new file is all that may remain. Anything the clean-up had set aside
        // in the root and not deleted would be listed here.
        QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QFileInfo(m_folders->dragVirtual()).fileName()});
    }

    // An address is decoded, so "%20" becomes a space. A missing value or a missing offer gives no
    // path and no report; only an address that is present but not a local file is reported.
    void droppedPath_data()
    {
        QTest::addColumn<bool>("offers");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<QString>("report");
        QTest::newRow("file") << true << std::optional<QString>("file:///tmp/a%20b.txt")
                              << std::optional<QString>("/tmp/a b.txt") << "";
        QTest::newRow("no value") << true << std::optional<QString>() << std::optional<QString>() << "";
        QTest::newRow("no file address offered") << false << std::optional<QString>() << std::optional<QString>() << "";
        QTest::newRow("not a file") << true << std::optional<QString>("https://example.com/a.txt")
                                    << std::optional<QString>()
                                    << "drop_uri_error|Not a local file address: https://example.com/a.txt";
    }

    void droppedPath()
    {
        QFETCH(bool, offers);
        QFETCH(std::optional<QString>, address);
        QFETCH(std::optional<QString>, path);
        QFETCH(QString, report);
        auto item = std::make_shared<FakeDroppedItem>();
        item->offers = offers;
        // The read starts before the answer is given, so it has to cope with waiting for it.
        auto read = AttachmentStaging::readDroppedPath(item, reporter());
        item->answer->complete(address);
        QCOMPARE(awaitTask(std::move(read)), path);
        QCOMPARE(m_reports, report.isEmpty() ? QStringList() : QStringList{report});
        // An answer that arrives must also take down the timer of the time limit, or the timer
        // would still be pending here.
        QCOMPARE(m_clock.pendingTimers(), 0);
    }

    // A failing reader does not throw at the caller: the result is empty and the exception's text
    // goes to the report.
    void droppedPathReadError()
    {
        auto item = std::make_shared<FakeDroppedItem>();
        auto read = AttachmentStaging::readDroppedPath(item, reporter());
        item->answer->fail(std::make_exception_ptr(std::runtime_error("reader gone")));
        QCOMPARE(awaitTask(std::move(read)), std::nullopt);
        QCOMPARE(m_reports, QStringList{"drop_read_error|reader gone"});
    }

    // Five seconds without an answer give nothing; the answer that comes
    // later changes nothing. An answer just before the limit wins.
    void droppedPathTimeLimit()
    {
        auto late = std::make_shared<FakeDroppedItem>();
        auto read = AttachmentStaging::readDroppedPath(late, reporter());
        // Tests both sides of the limit: at 4999 ms the read is still open, and one more
        // millisecond ends it.
        m_clock.advance(std::chrono::milliseconds(4999));
        QVERIFY(!read.isReady());
        m_clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(awaitTask(std::move(read)), std::nullopt);
        late->answer->complete(QStringLiteral("file:///tmp/late"));
        QCOMPARE(m_reports, QStringList{"drop_read_timeout|text/uri-list,x-special/file"});

        m_reports.clear();
        auto early = std::make_shared<FakeDroppedItem>();
        auto second = AttachmentStaging::readDroppedPath(early, reporter());
        m_clock.advance(std::chrono::milliseconds(4999));
        early->answer->complete(QStringLiteral("file:///tmp/early"));
        // The clock passes the limit before the result is fetched. The answer given at 4999 ms
        // still counts, and no time-out is reported.
        m_clock.advance(std::chrono::milliseconds(10));
        QCOMPARE(awaitTask(std::move(second)), std::optional<QString>(QStringLiteral("/tmp/early")));
        QCOMPARE(m_reports, QStringList());
    }

    // The limit itself is not yet large: 104857600 gives false and one more gives true.
    void largeAttachments()
    {
        QVERIFY(!AttachmentStaging::isLarge(104857600));
        QVERIFY(AttachmentStaging::isLarge(104857601));
        QVERIFY(!AttachmentStaging::isLarge(0));
    }

    // The predicate rejects 1 and accepts 2, so 3 is never needed and the source is cancelled.
    void firstItemOfAStream()
    {
        auto items = StreamState<int>::create();
        items->addItem(1);
        items->addItem(2);
        items->addItem(3);
        QCOMPARE(awaitTask(StreamFirst<int>::matching(Stream<int>(items), [](int n) { return n > 1; })), std::optional<int>(2));
        QVERIFY(items->isCancelled());

        auto empty = StreamState<int>::create();
        empty->close();
        // A stream that closes without an item gives an empty result and no error.
        QCOMPARE(awaitTask(StreamFirst<int>::orNone(Stream<int>(empty))), std::nullopt);

        // The item 0 does not match, so the search goes on and meets the error, which is thrown on
        // to the caller.
        auto failing = StreamState<int>::create();
        failing->addItem(0);
        failing->addError(std::make_exception_ptr(std::runtime_error("core error")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(StreamFirst<int>::matching(Stream<int>(failing), [](int n) { return n > 0; })));
    }
};

MERVANTA_TEST_GUILESS_MAIN(AttachmentStagingTest)
#include "tst_attachment_staging.moc"
