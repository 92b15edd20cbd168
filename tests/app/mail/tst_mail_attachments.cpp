// Opening, exporting and dragging out mail attachments and inline images
// with the store, the export questions, the sheet and the desktop in
// memory, and files written into temporary folders: which attachment opens
// in which viewer (the in-memory limit exactly), the names files get on
// disk, numbered names when exporting all, programs never opened, failed
// exports leaving nothing, and drag-out copies written once, completely,
// in the private staging folder.

#include "api/errors/mervanta_error.h"
#include "app/mail/attachments/engine/mail_attachment_files.h"
#include "app/mail/attachments/engine/mail_attachment_flows.h"
#include "app/services/drag_out_files.h"
#include "app/utils/private_staging_folder.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace mervanta;

namespace mail_attachments_test {

// All attachments built here share this one mail id, so they differ only in name, type, index and
// size.
const QUuid kMail = QUuid::fromString(QStringLiteral("00000000-0000-4000-b000-000000000001"));

// The default size of 10 bytes lies far below the in-memory limit, so a test that gives no size
// reaches the viewer whenever the type has one. Tests that use one name twice pass different
// indexes to tell the two apart.
MailAttachment attachment(const QString& name, const QString& type, qint64 size = 10, int index = 1)
{
    // The initializer goes by position: index stands before size here, the reverse of the
    // parameter order above.
    return MailAttachment{name, type, kMail, index, size};
}

// The bytes are derived from index and name, so a test can tell whose content landed in a file:
// index 2 of scan.jpg gives "part 2 of scan.jpg". The declared size plays no part, so an
// attachment of 104,857,601 bytes still costs only a few bytes of memory.
QByteArray contentOf(const MailAttachment& attachment)
{
    return "part " + QByteArray::number(attachment.index) + " of " + attachment.name.toUtf8();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing file and an empty one both give an empty array, so comparing with content that is
    // not empty also proves that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "main/sub" split at its "/"; anything else does not parse.
std::optional<MailMediaType> parse(const QString& type)
{
    // Lower-casing makes the later comparison independent of case. The split keeps empty parts, so
    // "image/" gives two parts and is turned away by the empty check, while "a/b/c" gives three
    // and "garbage" one. Parameters are not stripped: "text/plain;x=1" has the subtype
    // "plain;x=1".
    const QStringList parts = type.toLower().split(QLatin1Char('/'));
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return std::nullopt;
    return MailMediaType{parts[0], parts[1]};
}

// Every service of the flows in memory, recording what was asked.
struct Desk {
    // Must stay the first member: folder and staging take their paths from it during construction,
    // and as members are destroyed in reverse order, the directory is removed only after the
    // objects that work inside it are gone.
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("exports"));
    // The folder answered by the export questions; none stops.
    std::optional<QString> answer = folder;
    QList<std::pair<bool, bool>> questions; // {tooBig, pickFolder}
    QStringList sheets;                     // "exporting", "success <path> <folder>", ...
    QList<MailAttachment> reads;
    QStringList writes;
    QStringList failNames;                  // writes of these names fail half-way
    QStringList viewers;
    // Keeps what the last viewer was given, so that a test can run its export and share callbacks
    // after open() has finished.
    std::optional<MediaViewerExtra> extra;
    // When true, showViewer refuses and records nothing, which the flow has to turn into a notice.
    bool routerGone = false;
    QStringList opened;
    QStringList folders;
    QStringList notices;
    DesktopFiles::OpenResult openResult;
    // Handed out whatever source is asked for, so the base64 text in the tests' data URLs is never
    // decoded here. Resetting it plays a source that cannot be decoded.
    std::optional<QByteArray> inlineBytes = QByteArray("picture bytes");
    PrivateStagingFolder staging{root.filePath(QStringLiteral("staging"))};
    // Holds a pointer to staging and so has to be declared after it.
    DragOutFiles drags{&staging};

    // Only the export folder is made here, because the write service below opens its file directly
    // and QFile creates no missing folders. The staging folder is left to PrivateStagingFolder.
    Desk() { QDir().mkpath(folder); }

    // The lambdas capture this and dragFiles is a plain pointer to a member, so the Desk must
    // neither move nor die while flows built from these services exist.
    MailAttachmentFlows::Services services()
    {
        MailAttachmentFlows::Services s;
        // This lambda and the other coroutine lambdas below take their parameters by value, which
        // puts them in the coroutine's own frame. The captured this stays in the lambda object, so
        // that object has to outlive a running call.
        s.chooseDestination = [this](bool tooBig, bool pickFolder) -> QCoro::Task<std::optional<ExportDestination>> {
            questions.append({tooBig, pickFolder});
            if (!answer)
                co_return std::nullopt;
            co_return ExportDestination{*answer, ExportFileMode::ownerOnly};
        };
        s.showSheet = [this](ExportSheet sheet, QString path, QString where) {
            // Indexed by the number of the ExportSheet value, so the order here must follow the
            // enumerators. A fifth enumerator would read past the end of the array.
            static const char* names[] = {"exporting", "success", "failure", "dismissed"};
            QStringList parts{QString::fromLatin1(names[int(sheet)]), path, where};
            // Empty parts are dropped, so a sheet without a path is recorded as "success <folder>"
            // and one with both as "success <path> <folder>". The tests use this to tell the
            // result of exporting all from that of a single export.
            parts.removeAll(QString());
            sheets << parts.join(' ');
        };
        s.read = [this](MailAttachment a) -> QCoro::Task<QByteArray> {
            reads << a;
            co_return contentOf(a);
        };
        s.write = [this](MailAttachment a, QString path) -> QCoro::Task<void> {
            // Recorded before the file is opened, so failed writes are listed too and an empty
            // list means that no write was even tried.
            writes << path;
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw MervantaError(QStringLiteral("cannot write"));
            // The match is on the attachment's own name, not on the name chosen for the disk. The
            // QFile is closed as the exception unwinds, so "half" really reaches the disk and the
            // flow has a partial file to remove.
            if (failNames.contains(a.name)) {
                file.write("half");
                throw MervantaError(QStringLiteral("the export did not complete"));
            }
            // The file is a local of the coroutine and is closed before the awaiting flow goes on,
            // so the flow finds the complete bytes on disk.
            file.write(contentOf(a));
            co_return;
        };
        s.parseType = &parse;
        s.inlineBytes = [this](QString) { return inlineBytes; };
        s.openFile = [this](QString path) -> QCoro::Task<DesktopFiles::OpenResult> {
            // Lists the attempt, whatever the result: a file for which openResult says noAppToOpen
            // appears here as well.
            opened << path;
            co_return DesktopFiles::OpenResult(openResult);
        };
        s.openFolder = [this](QString where) { folders << where; };
        s.showViewer = [this](QString route, MediaViewerExtra viewerExtra) {
            if (routerGone)
                return false;
            // Route and shown name go into one string, such as "/mail/media/pdf big.pdf", so a
            // single comparison checks both.
            viewers << route + QLatin1Char(' ') + viewerExtra.name;
            extra = viewerExtra;
            return true;
        };
        s.notice = [this](QString text) { notices << text; };
        s.dragFiles = &drags;
        return s;
    }
};

// Covers the pure decisions, which need no Desk: the name on disk, the name of an inline image and
// the choice of viewer.
class MailAttachmentFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a name from a mail with the name used on disk; "Attachment" is the fallback
    // word passed in by the test.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "scan.jpg" << "scan.jpg";
        // Backslashes separate folders on this platform too, although they are legal in its file
        // names: only what follows the last separator of either kind is kept.
        QTest::newRow("Windows path") << "C:\\x\\a.txt" << "a.txt";
        QTest::newRow("path with dots") << "../../etc/passwd" << "passwd";
        QTest::newRow("empty") << "" << "Attachment";
        QTest::newRow("dot") << "." << "Attachment";
        QTest::newRow("dot dot") << ".." << "Attachment";
        // The separator is cut first and the remainder checked afterwards. Checking for ".."
        // before the cut would let this name through.
        QTest::newRow("ends in dot dot") << "a\\.." << "Attachment";
        QTest::newRow("ends in a separator") << "folder/" << "Attachment";
        // A control character discards the whole name. It is not merely removed, which would give
        // "report.pdf".
        QTest::newRow("control character") << QStringLiteral("re\u0007port.pdf") << "Attachment";
        QTest::newRow("line feed") << "a\nb.txt" << "Attachment";
        // Invisible characters are removed one by one. Here nothing is left, so the fallback steps
        // in.
        QTest::newRow("only invisible") << QStringLiteral("\u200b\u200e") << "Attachment";
        QTest::newRow("the word itself") << "attachment" << "attachment";
        // U+202E makes the text after it display from right to left, so this name would look like
        // "photoexe.jpg". With the mark dropped, the true ending .exe can be seen.
        QTest::newRow("direction mark dropped") << QStringLiteral("photo\u202egpj.exe") << "photogpj.exe";
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(mailAttachmentFileName(name, QStringLiteral("Attachment")), expected);
    }

    void inlineImageNames_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("jpeg") << "data:image/jpeg;base64,AAAA" << "Photo.jpeg";
        // Only the part before the "+" becomes the ending, so svg+xml gives .svg.
        QTest::newRow("svg") << "data:image/svg+xml;base64,AAAA" << "Photo.svg";
        // The subtype ends at a comma as well as at a semicolon, and is lower-cased.
        QTest::newRow("upper case, comma") << "data:image/PNG,AAAA" << "Photo.png";
        QTest::newRow("no subtype") << "data:image/;base64,AAAA" << "Photo";
        QTest::newRow("path in subtype") << "data:image/../../x;base64,AA" << "Photo";
        // Two dots in a row cost the name its ending, while the single dot in vnd.ms-photo below
        // is accepted.
        QTest::newRow("two dots") << "data:image/a..b;base64,AA" << "Photo";
        QTest::newRow("slash") << "data:image/x/y;base64,AA" << "Photo";
        // Sixteen characters are the longest ending accepted. The row after this one sits exactly
        // on that limit, so the two belong together.
        QTest::newRow("17 characters") << "data:image/abcdefghijklmnopq;base64,AA" << "Photo";
        QTest::newRow("16 characters") << "data:image/abcdefghijklmnop;base64,AA" << "Photo.abcdefghijklmnop";
        QTest::newRow("dotted") << "data:image/vnd.ms-photo;base64,AA" << "Photo.vnd.ms-photo";
    }

    void inlineImageNames()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(mailInlineImageName(source, QStringLiteral("Photo")), expected);
    }

    // The route column holds the short viewer word, or an empty text for a type that no viewer
    // takes.
    void viewers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("route");
        QTest::newRow("video") << "clip.bin" << "video/mp4" << "video";
        QTest::newRow("image type") << "x.bin" << "image/heic" << "image";
        // The type does not parse, so the ending of the name decides, in upper case as well.
        QTest::newRow("unparsed type, .PNG") << "SHOT.PNG" << "garbage" << "image";
        // A type that parses but says nothing about the content does not stop the ending from
        // deciding.
        QTest::newRow("pdf by name") << "report.pdf" << "application/octet-stream" << "pdf";
        QTest::newRow("pdf by type") << "report" << "application/pdf" << "pdf";
        QTest::newRow("zip") << "a.zip" << "application/zip" << "";
        QTest::newRow("text") << "a.txt" << "text/plain" << "";
    }

    void viewers()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        // QTEST compares with the route column of the current row. The flow tests see the same
        // word with /mail/media/ in front.
        QTEST(mailViewerRoute(mailAttachmentViewer(attachment(name, type), parse(type))), "route");
    }
};

// Runs the flows against a Desk and then looks at what the Desk recorded and at the files really
// on disk.
class MailAttachmentFlowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Desk> m_desk;
    std::unique_ptr<MailAttachmentFlows> m_flows;

private slots:
    // QtTest calls this before each test function and again for each data row, so no recorded
    // call, taken file name or staged copy passes from one row to the next.
    void init()
    {
        m_desk = std::make_unique<Desk>();
        m_flows = std::make_unique<MailAttachmentFlows>(m_desk->services());
    }

    void cleanup()
    {
        // The flows go first, because their services point into the Desk.
        m_flows.reset();
        m_desk.reset();
    }

    // Up to the limit the bytes go to the viewer; one byte more is exported
    // with the too-big warning and opened, never read into memory.
    void theInMemoryLimitDecides_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("viewer");
        // 104,857,600 is 100 × 1024 × 1024.
        QTest::newRow("exactly 104,857,600") << qint64(104'857'600) << true;
        QTest::newRow("one byte more") << qint64(104'857'601) << false;
    }

    void theInMemoryLimitDecides()
    {
        QFETCH(qint64, size);
        QFETCH(bool, viewer);
        const MailAttachment pdf = attachment(QStringLiteral("big.pdf"), QStringLiteral("application/pdf"), size);
        test::awaitTask(m_flows->open(pdf));
        Desk& d = *m_desk;
        if (viewer) {
            QCOMPARE(d.viewers, QStringList{"/mail/media/pdf big.pdf"});
            QCOMPARE(d.reads.size(), 1);
            // The viewer is given the very bytes that the read service returned.
            QCOMPARE(d.extra->bytes, contentOf(pdf));
            QVERIFY(d.questions.isEmpty());
            return;
        }
        QVERIFY(d.viewers.isEmpty());
        QVERIFY(d.reads.isEmpty());
        // The pair is {tooBig, pickFolder}: the warning is asked for, the folder picker is not.
        QCOMPARE(d.questions, (QList<std::pair<bool, bool>>{{true, false}}));
        const QString path = d.folder + QStringLiteral("/big.pdf");
        QCOMPARE(d.opened, QStringList{path});
        QCOMPARE(fileBytes(path), contentOf(pdf));
        // The exporting sheet is simply dismissed, since the opened file itself shows that the
        // export worked.
        QCOMPARE(d.sheets, (QStringList{"exporting", "dismissed"}));
    }

    // Other types are exported and opened; a program or script is exported
    // but never opened: its folder shows; a file the desktop cannot open is
    // named on the success sheet. Cancelled questions export nothing.
    void othersAreExportedThenOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("openable");
        QTest::addColumn<bool>("launcher");
        QTest::newRow("zip") << "a.zip" << true << false;
        // The desktop could open this file, but it must not be asked: the launcher check comes
        // before any attempt to open.
        QTest::newRow("script") << "setup.sh" << true << true;
        QTest::newRow("desktop launcher") << "app.desktop" << true << true;
        QTest::newRow("no program for it") << "notes.xyz" << false << false;
    }

    void othersAreExportedThenOpened()
    {
        QFETCH(QString, name);
        QFETCH(bool, openable);
        QFETCH(bool, launcher);
        Desk& d = *m_desk;
        if (!openable)
            d.openResult = {DesktopFiles::OpenResult::Type::noAppToOpen, QStringLiteral("none")};
        // 200,000,000 bytes are above the in-memory limit, yet tooBig is expected to be false
        // below. The warning belongs to types that have a viewer and are too large for it; this
        // type has none.
        test::awaitTask(m_flows->open(attachment(name, QStringLiteral("application/x-whatever"), 200'000'000)));
        const QString path = d.folder + QLatin1Char('/') + name;
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(d.questions, (QList<std::pair<bool, bool>>{{false, false}}));
        if (launcher) {
            QVERIFY(d.opened.isEmpty());
            QCOMPARE(d.folders, QStringList{d.folder});
            QCOMPARE(d.sheets.last(), QStringLiteral("success %1 %2").arg(path, d.folder));
            return;
        }
        QCOMPARE(d.opened, QStringList{path});
        QVERIFY(d.folders.isEmpty());
        // With no program for the file, the success sheet stays and tells where the file is;
        // otherwise it is dismissed.
        QCOMPARE(d.sheets.last(), openable ? QStringLiteral("dismissed")
                                           : QStringLiteral("success %1 %2").arg(path, d.folder));
    }

    void cancelledQuestionsExportNothing()
    {
        Desk& d = *m_desk;
        // Both questions now answer nothing. The exporting sheet may appear only after a
        // destination is known, and stopping is no failure, so neither a sheet nor a notice is
        // expected.
        d.answer.reset();
        test::awaitTask(m_flows->open(attachment(QStringLiteral("a.zip"), QStringLiteral("application/zip"))));
        test::awaitTask(m_flows->exportAll({attachment(QStringLiteral("b.txt"), QStringLiteral("text/plain"))}));
        QVERIFY(d.writes.isEmpty());
        QVERIFY(d.sheets.isEmpty());
        QVERIFY(d.opened.isEmpty());
        QVERIFY(d.notices.isEmpty());
    }

    // The viewer's export names the file on the success sheet; its share
    // shows the file's folder.
    void theViewerExportsAndShares()
    {
        Desk& d = *m_desk;
        test::awaitTask(m_flows->open(attachment(QStringLiteral("C:\\scans\\scan.jpg"), QStringLiteral("image/jpeg"))));
        QCOMPARE(d.viewers, QStringList{"/mail/media/image scan.jpg"});
        test::awaitTask(d.extra->onExport());
        // Sharing exports once more. The first export has taken scan.jpg, so this copy becomes
        // "scan (1).jpg", and the folder is shown where the export would show a success sheet.
        test::awaitTask(d.extra->onShare());
        const QString first = d.folder + QStringLiteral("/scan.jpg");
        const QString second = d.folder + QStringLiteral("/scan (1).jpg");
        QCOMPARE(d.sheets, (QStringList{"exporting", QStringLiteral("success %1 %2").arg(first, d.folder),
                                        "exporting", "dismissed"}));
        QCOMPARE(d.folders, QStringList{d.folder});
        QCOMPARE(fileBytes(second), fileBytes(first));
    }

    // Exporting all: the picker always asks; taken names are numbered, a
    // Windows path keeps its last component; a failure leaves no file,
    // is logged and ends on the failure sheet after the others were written.
    void exportAllNumbersTakenNames()
    {
        Desk& d = *m_desk;
        // Two entries share a name but differ in index, hence in content, so the test can check
        // which of them got the numbered name. The last has no name at all and falls back to
        // "Attachment".
        const QList<MailAttachment> all{attachment(QStringLiteral("scan.jpg"), QStringLiteral("image/jpeg"), 10, 1),
                                        attachment(QStringLiteral("scan.jpg"), QStringLiteral("image/jpeg"), 10, 2),
                                        attachment(QStringLiteral("C:\\x\\a.txt"), QStringLiteral("text/plain"), 10, 3),
                                        attachment(QString(), QStringLiteral("text/plain"), 10, 4)};
        test::awaitTask(m_flows->exportAll(all));
        QCOMPARE(d.questions, (QList<std::pair<bool, bool>>{{false, true}}));
        QStringList names = QDir(d.folder).entryList(QDir::Files);
        // The sort goes by character code: the capital A comes before small letters, and the space
        // in "scan (1).jpg" before the dot in "scan.jpg".
        names.sort();
        QCOMPARE(names, (QStringList{"Attachment", "a.txt", "scan (1).jpg", "scan.jpg"}));
        QCOMPARE(fileBytes(d.folder + QStringLiteral("/scan (1).jpg")), contentOf(all[1]));
        QCOMPARE(fileBytes(d.folder + QStringLiteral("/a.txt")), contentOf(all[2]));
        // The whole batch has one exporting sheet and one result, which names the folder alone.
        QCOMPARE(d.sheets, (QStringList{"exporting", QStringLiteral("success %1").arg(d.folder)}));

        // Starts the second round with an empty folder, so that its listing shows only what this
        // round left behind.
        QDir(d.folder).removeRecursively();
        QDir().mkpath(d.folder);
        d.sheets.clear();
        d.failNames = {QStringLiteral("one.txt")};
        // The failing file comes first on purpose: two.txt is written only if the batch goes on
        // after a failure.
        test::awaitTask(m_flows->exportAll({attachment(QStringLiteral("one.txt"), QStringLiteral("text/plain"), 10, 1),
                                            attachment(QStringLiteral("two.txt"), QStringLiteral("text/plain"), 10, 2)}));
        // Hidden files are listed as well, so a leftover temporary file with a leading dot would
        // be noticed.
        QCOMPARE(QDir(d.folder).entryList(QDir::Files | QDir::Hidden), QStringList{"two.txt"});
        QCOMPARE(d.sheets.last(), QStringLiteral("failure %1").arg(d.folder));
    }

    // A failed single export leaves nothing; a failed read shows the notice.
    void failuresAreShownNotPassedOn()
    {
        Desk& d = *m_desk;
        d.failNames = {QStringLiteral("a.zip")};
        test::awaitTask(m_flows->open(attachment(QStringLiteral("a.zip"), QStringLiteral("application/zip"))));
        QVERIFY(QDir(d.folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(d.sheets.last(), QStringLiteral("failure %1").arg(d.folder));
        QVERIFY(d.opened.isEmpty());

        // The notice is brought about here by showViewer returning false; the Desk's read service
        // has no failing path.
        d.routerGone = true;
        test::awaitTask(m_flows->open(attachment(QStringLiteral("b.png"), QStringLiteral("image/png"))));
        QCOMPARE(d.notices, QStringList{"The attachment could not be opened."});
    }

    // An inline image opens in the image viewer under the photo word and
    // its subtype; its export writes the bytes.
    void inlineImagesOpenAndExport()
    {
        Desk& d = *m_desk;
        test::awaitTask(m_flows->openInlineImage(QStringLiteral("data:image/jpeg;base64,AAAA")));
        QCOMPARE(d.viewers, QStringList{"/mail/media/image Photo.jpeg"});
        test::awaitTask(d.extra->onExport());
        const QString path = d.folder + QStringLiteral("/Photo.jpeg");
        QCOMPARE(fileBytes(path), QByteArray("picture bytes"));
        QCOMPARE(d.sheets.last(), QStringLiteral("success %1 %2").arg(path, d.folder));

        // From here on no source can be decoded, so the next image leads to the notice.
        d.inlineBytes.reset();
        test::awaitTask(m_flows->openInlineImage(QStringLiteral("data:image/png;base64,!!")));
        QCOMPARE(d.notices, QStringList{"The attachment could not be opened."});
    }

    // Dragging one attachment twice writes it once, in a private folder of
    // the staging root; a copy cut short is never offered and the next drag
    // writes it again; two drags at once share one write.
    void dragOutWritesOnce()
    {
        Desk& d = *m_desk;
        const MailAttachment scan = attachment(QStringLiteral("C:\\x\\scan.pdf"), QStringLiteral("application/pdf"));
        const std::optional<QString> first = test::awaitTask(m_flows->dragFile(scan));
        // The first drag has finished by now, so this one has to find the completed copy and
        // return the same path.
        const std::optional<QString> second = test::awaitTask(m_flows->dragFile(scan));
        QVERIFY(first);
        QCOMPARE(second, first);
        QCOMPARE(d.drags.writes(), 1);
        QCOMPARE(QFileInfo(*first).fileName(), QStringLiteral("scan.pdf"));
        // The slash keeps a neighbouring folder whose name merely starts like the staging root
        // from matching.
        QVERIFY(first->startsWith(d.staging.root() + QLatin1Char('/')));
        QCOMPARE(fileBytes(*first), contentOf(scan));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(*first).absolutePath()).constData(), &info), 0);
        // The mask removes the file type and keeps the permission bits with the set-id and sticky
        // bits, so the comparison demands exactly 0700: owner only, nothing else set.
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        QVERIFY(QDir(QFileInfo(*first).absolutePath()).entryList(QDir::Files | QDir::Hidden).size() == 1);

        const MailAttachment cut = attachment(QStringLiteral("cut.txt"), QStringLiteral("text/plain"), 10, 2);
        d.failNames = {QStringLiteral("cut.txt")};
        // The write stops after "half" and the drag has to yield no path. The retry below must
        // then deliver the full content, which a remembered or left-over partial file would not.
        QVERIFY(!test::awaitTask(m_flows->dragFile(cut)));
        d.failNames.clear();
        const std::optional<QString> again = test::awaitTask(m_flows->dragFile(cut));
        QVERIFY(again);
        QCOMPARE(fileBytes(*again), contentOf(cut));
        QCOMPARE(QDir(QFileInfo(*again).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"cut.txt"});

        // Removed with the staging folder (quit, sign-out); made again after.
        d.staging.removeStaged();
        QVERIFY(!QFileInfo::exists(*first));
        // The count is taken after the removal, so the comparison proves a new write and rules out
        // a remembered path to a file that is gone.
        const int before = d.drags.writes();
        QVERIFY(test::awaitTask(m_flows->dragFile(scan)));
        QCOMPARE(d.drags.writes(), before + 1);
    }

    // Each drag of an inline image gets a file of its own.
    void inlineDragsGetFoldersOfTheirOwn()
    {
        Desk& d = *m_desk;
        const QString source = QStringLiteral("data:image/png;base64,AAAA");
        const std::optional<QString> first = test::awaitTask(m_flows->inlineDragFile(source));
        // The source is the same as before, yet the folder must differ, unlike with attachments,
        // where the second drag returns the first copy.
        const std::optional<QString> second = test::awaitTask(m_flows->inlineDragFile(source));
        QVERIFY(first && second);
        QCOMPARE(QFileInfo(*first).fileName(), QStringLiteral("Photo.png"));
        QVERIFY(QFileInfo(*first).absolutePath() != QFileInfo(*second).absolutePath());
        QCOMPARE(fileBytes(*second), QByteArray("picture bytes"));
        d.inlineBytes.reset();
        QVERIFY(!test::awaitTask(m_flows->inlineDragFile(source)));
    }
};

} // namespace mail_attachments_test

using mail_attachments_test::MailAttachmentFilesTest;
using mail_attachments_test::MailAttachmentFlowsTest;
// The moc file included below holds the meta-object code of both Q_OBJECT classes. They are
// defined in this .cpp, so it has to come after them.
MERVANTA_TEST_MAIN(MailAttachmentFilesTest)
MERVANTA_TEST_MAIN(MailAttachmentFlowsTest)
#include "tst_mail_attachments.moc"
