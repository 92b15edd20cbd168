/*
 * Checks how an export picks the name and path of a file it writes. safeExportFileName() cuts a
 * given name down to a last part that can be created, numberedFileName() adds a number, and
 * availableExportPath() brings the two together: it looks for a free name and leaves an empty file
 * there to hold it. A set of reservations can be passed along to skip names already handed out in
 * one export. The tests that create files work in temporary folders on the real file system,
 * including links and permissions.
 */
#include "app/utils/export_paths.h"
#include "app/utils/file_system_error.h"
#include "app/utils/formatters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "tests/support/await_task.h"
#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::writeFile;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(mervanta::ExportFileMode)

namespace {

// Waits for the task and returns its path. Without a set, the files on disk alone tell taken names
// apart, and a failure of the task comes out here as an exception.
QString reserve(const QString& folder, const QString& name, ExportReservations* reserved = nullptr)
{
    return awaitTask(availableExportPath(folder, name, reserved));
}

} // namespace

class ExportPathsTest : public QObject {
    Q_OBJECT

private slots:
    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "a.txt" << "a.txt";
        // Both kinds of slash separate, and the part after the last one is kept: "a\b/c.pdf" gives
        // "c.pdf".
        QTest::newRow("parent folders") << "../../x" << "x";
        QTest::newRow("absolute path") << "/etc/passwd" << "passwd";
        QTest::newRow("backslashes") << "..\\..\\evil.bat" << "evil.bat";
        QTest::newRow("mixed") << "a\\b/c.pdf" << "c.pdf";
        // A name that leaves nothing usable, such as a dot, two dots or an empty last part,
        // becomes "attachment".
        QTest::newRow("dot") << "." << "attachment";
        QTest::newRow("dot dot") << ".." << "attachment";
        QTest::newRow("ends in dot dot") << "x/.." << "attachment";
        QTest::newRow("ends in separator") << "folder/" << "attachment";
        QTest::newRow("empty") << "" << "attachment";
        // Windows drops trailing dots: "..." would be no name there.
        QTest::newRow("three dots") << "..." << "attachment";
        QTest::newRow("blanks kept") << " a b.txt" << " a b.txt";
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(safeExportFileName(name), safe);
    }

    // Names a peer chose, as the chat shows them and as an export writes
    // them: what is shown ends with the extension the file really has, and
    // what is written hides nothing, names no Windows device and fits the
    // file system.
    void receivedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("exported");
        // 996 letters and ".pdf" make 1,000. The written name is cut to 200 bytes with its
        // extension kept: 196 + 4.
        const QString longBase(996, QLatin1Char('x'));
        // An override like this reverses the text after it, so the name would read as if it ended
        // in "exe.pdf". The shown form puts the code point in brackets, the written one drops the
        // character.
        QTest::newRow("right-to-left override") << u"invoice\u202Efdp.exe"_s << "invoice[U+202E]fdp.exe"
                                                << "invoicefdp.exe";
        QTest::newRow("isolate") << u"\u2067isolate.txt"_s << "[U+2067]isolate.txt" << "isolate.txt";
        QTest::newRow("C1 controls") << u"c1\u0085ctl\u009Bx.txt"_s << "c1[U+0085]ctl[U+009B]x.txt" << "c1ctlx.txt";
        // Windows reserves these names in upper or lower case and with an extension too, so the
        // written form gets an underscore in front.
        QTest::newRow("device name") << "con.txt" << "con.txt" << "_con.txt";
        QTest::newRow("device name, mixed case") << "Con.Txt" << "Con.Txt" << "_Con.Txt";
        QTest::newRow("printer port") << "lpt9.pdf" << "lpt9.pdf" << "_lpt9.pdf";
        QTest::newRow("trailing dot and blank") << "name. " << "name. " << "name";
        QTest::newRow("zero-width space") << u"a\u200Bb.txt"_s << u"a\u200Bb.txt"_s << "ab.txt";
        QTest::newRow("1,000 characters") << longBase + ".pdf" << longBase + ".pdf" << longBase.left(196) + ".pdf";
        QTest::newRow("dot dot") << ".." << ".." << "attachment";
        QTest::newRow("ordinary") << "Quarterly report (final) 2026.pdf" << "Quarterly report (final) 2026.pdf"
                                  << "Quarterly report (final) 2026.pdf";
        // More of the same kinds.
        QTest::newRow("device without extension") << "AUX" << "AUX" << "_AUX";
        // The part before the first dot counts, without its trailing blanks: "nul " is still the
        // device.
        QTest::newRow("device before blanks") << "nul .tar.gz" << "nul .tar.gz" << "_nul .tar.gz";
        QTest::newRow("serial port, superscript digit") << u"COM\u00b2.log"_s << u"COM\u00b2.log"_s
                                                        << u"_COM\u00b2.log"_s;
        QTest::newRow("not a device") << "console.txt" << "console.txt" << "console.txt";
        QTest::newRow("no port 10") << "com10.txt" << "com10.txt" << "com10.txt";
        // On NTFS a colon would name a stream inside a.txt, so it becomes an underscore like the
        // other signs Windows refuses.
        QTest::newRow("stream of a file") << "a.txt:hidden.exe" << "a.txt:hidden.exe" << "a.txt_hidden.exe";
        QTest::newRow("characters Windows refuses") << "what? <*|\"x\">.txt" << "what? <*|\"x\">.txt"
                                                    << "what_ ____x__.txt";
        QTest::newRow("tab, newline and delete") << "a\tb\nc\x7f.txt" << "a[U+0009]b[U+000A]c[U+007F].txt"
                                                 << "abc.txt";
        QTest::newRow("hidden extension") << u"evil.ex\u200De"_s << u"evil.ex\u200De"_s << "evil.exe";
        QTest::newRow("mark before the extension") << u"photo\u200F.jpg"_s << "photo[U+200F].jpg" << "photo.jpg";
        // With the hidden characters gone a lone dot is left, and trailing dots go as well, so
        // nothing remains but the fallback name.
        QTest::newRow("nothing but hidden characters") << u"\u202E\u200B."_s << "[U+202E]\u200B." << "attachment";
        QTest::newRow("line separator") << u"a\u2028b.pdf"_s << "a[U+2028]b.pdf" << "ab.pdf";
        QTest::newRow("paragraph separator") << u"a\u2029.pdf"_s << "a[U+2029].pdf" << "a.pdf";
        // These lie above U+FFFF and take two UTF-16 units each, so they have to be read as whole
        // code points; a unit at a time would miss them.
        QTest::newRow("tag characters") << u"pay\U000E0065\U000E0078\U000E0065.pdf"_s
                                        << "pay[U+E0065][U+E0078][U+E0065].pdf" << "pay.pdf";
        QTest::newRow("tag characters, ends of the block") << u"\U000E0000x\U000E007F.txt"_s
                                                           << "[U+E0000]x[U+E007F].txt" << "x.txt";
        // These fillers are letters by category but draw blank, so a test for control or format
        // characters alone wouldn't find them.
        QTest::newRow("Hangul fillers") << u"x\u3164\u115F\u1160\uFFA0.exe"_s
                                        << "x[U+3164][U+115F][U+1160][U+FFA0].exe" << "x.exe";
        QTest::newRow("Hangul syllables stay") << u"\uD55C\uAE00.txt"_s << u"\uD55C\uAE00.txt"_s
                                               << u"\uD55C\uAE00.txt"_s;
        QTest::newRow("right-to-left letters stay") << u"\u05e9\u05dc\u05d5\u05dd.txt"_s
                                                    << u"\u05e9\u05dc\u05d5\u05dd.txt"_s
                                                    << u"\u05e9\u05dc\u05d5\u05dd.txt"_s;
        // Cut at whole characters: 98 two-byte letters, 24 emoji of eight.
        QTest::newRow("long, two-byte letters") << QString(300, u'\u00e9') + ".txt" << QString(300, u'\u00e9') + ".txt"
                                                << QString(98, u'\u00e9') + ".txt";
        // A thumb and its skin tone are two code points of four UTF-8 bytes each. 24 pairs make
        // 192 bytes and ".png" brings 196; a 25th would reach 204 and pass the 200 bytes.
        const QString thumb = u"\U0001F44D\U0001F3FD"_s;
        QTest::newRow("long, emoji") << thumb.repeated(100) + ".png" << thumb.repeated(100) + ".png"
                                     << thumb.repeated(24) + ".png";
        // An extension too long to keep is cut like the rest: "a." and 198 letters make 200.
        QTest::newRow("long extension goes with the rest")
            << "a." + QString(300, QLatin1Char('b')) << "a." + QString(300, QLatin1Char('b'))
            << "a." + QString(198, QLatin1Char('b'));
    }
    void receivedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, exported);
        QCOMPARE(shownFileName(name), shown);
        QCOMPARE(safeExportFileName(name), exported);
        QVERIFY(exported.toUtf8().size() <= kMaxExportNameBytes);
        // What is written is written as it is.
        QCOMPARE(safeExportFileName(exported), exported);
    }

    // A taken name is numbered in its written form, and the numbered name
    // and the core library's temporary name beside it can be created.
    void numberingSeesTheWrittenName()
    {
        QTemporaryDir dir;
        QCOMPARE(reserve(dir.path(), u"con.txt"_s), dir.filePath("_con.txt"));
        QCOMPARE(reserve(dir.path(), u"CON.txt"_s), dir.filePath("_CON.txt"));
        // The dot at the end is dropped first, which makes this the _con.txt already taken, so the
        // number is added to the underscore form.
        QCOMPARE(reserve(dir.path(), u"con.txt."_s), dir.filePath("_con (1).txt"));
        QCOMPARE(reserve(dir.path(), u"invoice\u202Efdp.exe"_s), dir.filePath("invoicefdp.exe"));
        QCOMPARE(reserve(dir.path(), u"invoice\u200Bfdp.exe"_s), dir.filePath("invoicefdp (1).exe"));
        const QString longName = QString(1000, QLatin1Char('y')) + ".pdf";
        const QString first = reserve(dir.path(), longName);
        QCOMPARE(QFileInfo(first).fileName(), QString(196, QLatin1Char('y')) + ".pdf");
        const QString second = reserve(dir.path(), longName);
        // The number is added after the cut, so this name has 196 + 8 = 204 bytes. The temporary
        // name adds a dot, ".part-" and twelve characters, 223 in sum, which stays under the usual
        // limit of 255.
        QCOMPARE(QFileInfo(second).fileName(), QString(196, QLatin1Char('y')) + " (1).pdf");
        writeFile(dir.filePath("." + QFileInfo(second).fileName() + ".part-0123456789ab"), "x");
    }

    void numberedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("numbered");
        QTest::newRow("extension") << "report.pdf" << "report (2).pdf";
        QTest::newRow("no extension") << "notes" << "notes (2)";
        // The number goes before the last dot, so archive.tar.gz keeps just .gz as its extension;
        // a dot in first place starts a hidden name, not an extension.
        QTest::newRow("last extension only") << "archive.tar.gz" << "archive.tar (2).gz";
        QTest::newRow("leading dot is no extension") << ".profile" << ".profile (2)";
        QTest::newRow("trailing dot") << "file." << "file (2).";
    }
    void numberedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, numbered);
        QCOMPARE(numberedFileName(name, 2), numbered);
    }

    // Three exports of a.txt into a folder that holds a.txt.
    void threeNamesBesideAnExistingFile()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("a.txt"), "kept");
        ExportReservations reserved;
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            names << QFileInfo(reserve(dir.path(), QStringLiteral("a.txt"), &reserved)).fileName();
        }
        // a.txt is taken from the start, so numbering begins at 1. The set holds the three paths
        // handed out, not the file that was there before.
        QCOMPARE(names, (QStringList{"a (1).txt", "a (2).txt", "a (3).txt"}));
        QFile kept(dir.filePath("a.txt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        QCOMPARE(reserved.size(), 3);
    }

    // The same three into an empty folder, with and without a shared set:
    // the reservation on disk alone keeps them apart.
    void threeNamesInAnEmptyFolder()
    {
        for (const bool withSet : {true, false}) {
            // A new folder for each round, or the second would find the three files of the first.
            QTemporaryDir dir;
            ExportReservations reserved;
            QStringList names;
            for (int i = 0; i < 3; ++i) {
                names << QFileInfo(reserve(dir.path(), QStringLiteral("a.txt"), withSet ? &reserved : nullptr)).fileName();
            }
            QCOMPARE(names, (QStringList{"a.txt", "a (1).txt", "a (2).txt"}));
        }
    }

    // A name handed out in this export is skipped even when its file is gone.
    void reservedNamesAreSkipped()
    {
        QTemporaryDir dir;
        // The set holds full paths, and no file exists here, so the set alone makes a.txt count as
        // taken.
        ExportReservations reserved{dir.filePath("a.txt")};
        QCOMPARE(reserve(dir.path(), QStringLiteral("a.txt"), &reserved), dir.filePath("a (1).txt"));
    }

    void outsideNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parents") << "../../x";
        QTest::newRow("absolute") << "/tmp/x";
        QTest::newRow("backslash parents") << "..\\..\\x";
        QTest::newRow("dot dot") << "..";
    }
    void outsideNamesStayInTheFolder()
    {
        QFETCH(QString, name);
        QTemporaryDir root;
        // The depth matters: from a/b/chosen, "../../x" would land in a, which is checked for
        // stray files along with the root.
        QVERIFY(QDir(root.path()).mkpath("a/b/chosen"));
        const QString chosen = root.filePath("a/b/chosen");
        const QString path = reserve(chosen, name);
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(chosen).absoluteFilePath());
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(QDir(root.filePath("a")).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList());
    }

    // A link in the way is never written through, dangling or not.
    void linksAreNeverFollowed()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("target.txt");
        writeFile(target, "outside");
        QVERIFY(QFile::link(target, dir.filePath("a.txt")));
        // A check that follows links would call this name free, because its target doesn't exist,
        // and opening it to write would create the file elsewhere. Both links count as taken, so
        // the number is 2.
        QVERIFY(QFile::link(elsewhere.filePath("missing"), dir.filePath("a (1).txt")));
        QCOMPARE(reserve(dir.path(), QStringLiteral("a.txt")), dir.filePath("a (2).txt"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("outside"));
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("missing")));
    }

    void reservationIsAnEmptyFileThatCanBeReleased()
    {
        QTemporaryDir dir;
        const QString path = reserve(dir.path(), QStringLiteral("b.bin"));
        QCOMPARE(QFileInfo(path).size(), 0);
        releaseExportReservation(path);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(reserve(dir.path(), QStringLiteral("b.bin")), path);
    }

    // The reservation's permissions are the exported file's: the owner's
    // alone by default, whatever the umask; what the umask gives where the
    // user chose the folder.
    void reservationModes_data()
    {
        QTest::addColumn<ExportFileMode>("mode");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("permissions");
        QTest::newRow("owner only, open umask") << ExportFileMode::ownerOnly << 0000 << 0600;
        QTest::newRow("owner only, usual umask") << ExportFileMode::ownerOnly << 0022 << 0600;
        // The umask takes bits away from 0666: 0666 & ~0022 = 0644, with 0002 it is 0664 and with
        // 0077 it is 0600.
        QTest::newRow("user default, usual umask") << ExportFileMode::userDefault << 0022 << 0644;
        QTest::newRow("user default, group umask") << ExportFileMode::userDefault << 0002 << 0664;
        QTest::newRow("user default, private umask") << ExportFileMode::userDefault << 0077 << 0600;
    }
    void reservationModes()
    {
        QFETCH(ExportFileMode, mode);
        QFETCH(int, umask);
        QFETCH(int, permissions);
        QTemporaryDir dir;
        // The umask belongs to the whole process, so the old one is put back right after the call
        // and before a check can leave the function. The "::" is needed because QFETCH declared a
        // local variable named umask.
        const mode_t before = ::umask(mode_t(umask));
        const QString path = awaitTask(availableExportPath(dir.path(), QStringLiteral("a.txt"), nullptr, mode));
        ::umask(before);
        // lstat() looks at the path itself rather than a link's target, and 07777 strips the file
        // type from st_mode.
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), permissions);
    }

    void aFolderThatCannotTakeTheFileFails()
    {
        QTemporaryDir dir;
        // The folder isn't created on demand; a missing one ends in a FileSystemError.
        QVERIFY_THROWS_EXCEPTION(FileSystemError, reserve(dir.filePath("missing"), QStringLiteral("a.txt")));
        // (A name too long for the file system is shortened: see
        // receivedNames.) A file where the folder should be:
        writeFile(dir.filePath("plain"), "x");
        QVERIFY_THROWS_EXCEPTION(FileSystemError, reserve(dir.filePath("plain"), QStringLiteral("a.txt")));
        // An empty folder is no folder: never the file system's root.
        QVERIFY_THROWS_EXCEPTION(FileSystemError, reserve(QString(), QStringLiteral("a.txt")));
    }
};

MERVANTA_TEST_GUILESS_MAIN(ExportPathsTest)
#include "tst_export_paths.moc"
