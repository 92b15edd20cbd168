#include "app/utils/export_paths.h"
#include "app/utils/file_system_error.h"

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

Q_DECLARE_METATYPE(mervanta::ExportFileMode)

namespace {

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
        QTest::newRow("parent folders") << "../../x" << "x";
        QTest::newRow("absolute path") << "/etc/passwd" << "passwd";
        QTest::newRow("backslashes") << "..\\..\\evil.bat" << "evil.bat";
        QTest::newRow("mixed") << "a\\b/c.pdf" << "c.pdf";
        QTest::newRow("dot") << "." << "attachment";
        QTest::newRow("dot dot") << ".." << "attachment";
        QTest::newRow("ends in dot dot") << "x/.." << "attachment";
        QTest::newRow("ends in separator") << "folder/" << "attachment";
        QTest::newRow("empty") << "" << "attachment";
        QTest::newRow("three dots are a name") << "..." << "...";
        QTest::newRow("blanks kept") << " a b.txt" << " a b.txt";
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(safeExportFileName(name), safe);
    }

    void numberedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("numbered");
        QTest::newRow("extension") << "report.pdf" << "report (2).pdf";
        QTest::newRow("no extension") << "notes" << "notes (2)";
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
        const mode_t before = ::umask(mode_t(umask));
        const QString path = awaitTask(availableExportPath(dir.path(), QStringLiteral("a.txt"), nullptr, mode));
        ::umask(before);
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), permissions);
    }

    void aFolderThatCannotTakeTheFileFails()
    {
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(FileSystemError, reserve(dir.filePath("missing"), QStringLiteral("a.txt")));
        QVERIFY_THROWS_EXCEPTION(FileSystemError, reserve(dir.path(), QString(300, QLatin1Char('n'))));
        // An empty folder is no folder: never the file system's root.
        QVERIFY_THROWS_EXCEPTION(FileSystemError, reserve(QString(), QStringLiteral("a.txt")));
    }
};

MERVANTA_TEST_GUILESS_MAIN(ExportPathsTest)
#include "tst_export_paths.moc"
