/*
 * Runs the staging, opening, launcher-check and directory helpers against real temporary folders
 * and reads names, modes and contents back from disk. Tests of the staging folder build their own
 * root, while those that open attachments go through the process-wide
 * PrivateStagingFolder::instance(), so copies left there have to be removed by the test itself.
 * FakeDesktopFiles stands in for the desktop and EventRecorder collects the log events, each for
 * as long as the local object lives. Asynchronous helpers are run to their end with awaitTask(),
 * which also passes their exceptions on to the test.
 */
#include "app/services/open_attachment.h"
#include "app/services/open_file_error.h"
#include "app/services/refused_attachment_type_error.h"
#include "app/permissions/engine/permission_stubs.h"
#include "app/utils/directory_helpers.h"
#include "app/utils/file_system_error.h"
#include "app/utils/launcher_types.h"
#include "app/utils/private_staging_folder.h"

#include "tests/support/event_recorder.h"
#include "tests/support/fake_desktop_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/await_task.h"
#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace mervanta;
using namespace mervanta::test;

namespace {

// Uses lstat(), so a link reports its own mode and not that of its target. A failure gives -1,
// which equals no real mode, so a missing path fails the comparison.
int modeOf(const QString& path)
{
    // The struct keyword is needed because the function stat() has the same name.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return -1;
    }
    // The mask drops the file type but keeps setuid, setgid and sticky next to the permission
    // bits, so a comparison with 0700 also fails when one of those is set.
    return int(info.st_mode & 07777);
}

QStringList probeFiles(const QString& folder)
{
    // Probe names start with a dot. Without QDir::Hidden the list would be empty even with a probe
    // left behind, and the checks on it would prove nothing.
    return QDir(folder).entryList({QStringLiteral(".export_probe_*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name and is not a test itself.
class FileHelpersTest : public QObject {
    Q_OBJECT

private slots:
    void stagedFilesArePrivate()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("staging");
        PrivateStagingFolder staging(root);
        // Both calls ask for the same final name, once with a path that climbs two levels, to show
        // that only the last part of the name is used.
        const QString first = staging.stage(QStringLiteral("../../clip.mp4"), "video");
        const QString second = staging.stage(QStringLiteral("clip.mp4"), "other");
        QCOMPARE(modeOf(root), 0700);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("clip.mp4"));
        // Going up twice from the file must end at the root: root/folder/clip.mp4. That proves
        // both the folder per copy and that "../../" did not lead outside.
        QCOMPARE(QFileInfo(QFileInfo(first).absolutePath()).absolutePath(), QFileInfo(root).absoluteFilePath());
        // The file names are equal, so the paths can only differ in their folders. The second copy
        // must not overwrite the first, which the contents below confirm.
        QVERIFY(first != second);
        QCOMPARE(contentsOf(first), QByteArray("video"));
        QCOMPARE(contentsOf(second), QByteArray("other"));
        QCOMPARE(modeOf(first), 0600);
        QCOMPARE(modeOf(QFileInfo(first).absolutePath()), 0700);
        staging.removeStaged();
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
        // Clean-up takes the copies but leaves the root in place.
        QVERIFY(QFileInfo(root).isDir());
    }

    void anExistingRootIsMadePrivate()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath("staging");
        QVERIFY(QDir().mkpath(root));
        // The mode given by mkpath() depends on the umask, so 0777 is set explicitly to start from
        // a root that is open to everyone.
        QVERIFY(::chmod(QFile::encodeName(root).constData(), 0777) == 0);
        PrivateStagingFolder staging(root);
        staging.stage(QStringLiteral("a.txt"), "x");
        QCOMPARE(modeOf(root), 0700);
    }

    void aLinkedRootIsRefused()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString root = dir.filePath("staging");
        QVERIFY(QFile::link(elsewhere.path(), root));
        PrivateStagingFolder staging(root);
        // The constructor stands outside the checked expression, so it has to accept the linked
        // root; the refusal is expected from stage().
        QVERIFY_THROWS_EXCEPTION(FileSystemError, staging.stage(QStringLiteral("a.txt"), "x"));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Clean-up removes links inside the staging folder, never their targets.
    void cleanUpDoesNotFollowLinks()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        QFile keep(elsewhere.filePath("keep.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        PrivateStagingFolder staging(dir.filePath("staging"));
        const QString staged = staging.stage(QStringLiteral("a.txt"), "x");
        // The link sits in the same folder as the staged copy, so removing that folder has to deal
        // with it. Following it would delete keep.txt.
        QVERIFY(QFile::link(elsewhere.path(), QFileInfo(staged).absolutePath() + QStringLiteral("/link")));
        staging.removeStaged();
        QVERIFY(QFileInfo::exists(elsewhere.filePath("keep.txt")));
        QVERIFY(!QFileInfo::exists(staged));
    }

    // A start after a kill: what runs that are gone left in the root (copies
    // opened or captured, files staged for sending, a report's folder, a
    // link) goes, links without their targets. While another process holds
    // the root nothing goes; its copies stay until it is gone too. A sweep
    // with no one else left (a sign-out) takes the sweeper's own copies.
    void aSweepRemovesWhatRunsThatAreGoneLeft()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString root = dir.filePath("staging");
        writeFile(elsewhere.filePath("keep.txt"), "outside");
        PrivateStagingFolder::ensurePrivateFolder(root);
        const QStringList left{root + "/open-Ab12Cd/invoice.pdf", root + "/messaging_clipboard/17_0/clipboard_1.png",
                               root + "/report-x1y2z3/logs.zip"};
        for (const QString& file : left) {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            writeFile(file, "plain");
        }
        QVERIFY(QFile::link(elsewhere.path(), root + "/open-link"));
        const auto entries = [&root] {
            // Hidden and System are included so that a dot name or a dangling link left behind
            // would show up as well.
            return QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                        QDir::Name);
        };

        EventRecorder events;
        // Both folder objects live in this process; the second one plays the other process by
        // holding the same root.
        PrivateStagingFolder next(root);
        QString running;
        {
            // Another process runs with a copy of its own.
            PrivateStagingFolder other(root);
            running = other.stage(QStringLiteral("running.txt"), "held");
            QCOMPARE(next.sweepLeftovers(), 0);
            QVERIFY(QFileInfo::exists(running));
            for (const QString& file : left)
                QVERIFY(QFileInfo::exists(file));
        }
        // Destroying the other object has already removed its copy, so the sweep below finds only
        // the older leftovers.
        QVERIFY(!QFileInfo::exists(running));
        // The count is of entries directly in the root: the three folders open-Ab12Cd,
        // messaging_clipboard and report-x1y2z3, plus open-link. Nested folders and files do not
        // add to it.
        QCOMPARE(next.sweepLeftovers(), 4);
        // The lock file is not a leftover: it stays and is not counted.
        QCOMPARE(entries(), QStringList{PrivateStagingFolder::lockFileName});
        QVERIFY(QFileInfo::exists(elsewhere.filePath("keep.txt")));
        // Two sweeps have run by now, but only one event is there: the sweep that removed nothing
        // logged nothing.
        QCOMPARE(events.names(), QStringList{"staged_leftovers_removed"});
        QCOMPARE(EventRecorder::detail(events.events.first(), "entries").toInt(), 4);

        // The sweeper's own copy goes with a later sweep (a sign-out).
        const QString own = next.stage(QStringLiteral("own.txt"), "mine");
        QCOMPARE(next.sweepLeftovers(), 1);
        QVERIFY(!QFileInfo::exists(own));
        // A root that is a link is not entered.
        const QString linked = dir.filePath("linked");
        QVERIFY(QFile::link(elsewhere.path(), linked));
        QCOMPARE(PrivateStagingFolder(linked).sweepLeftovers(), 0);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"keep.txt"});
    }

    void launcherTypes_data()
    {
        // The column head holds the first bytes of the content. Rows with an empty head show that
        // the name alone is enough for a refusal.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("refused");
        // The length is given because the bytes start with NUL, where a plain C string would end.
        // The literal is split after \x18 because the following f would be read as another hex
        // digit.
        QTest::newRow("video") << "clip.mp4" << QByteArray("\0\0\0\x18" "ftypmp42", 12) << false;
        QTest::newRow("pdf") << "doc.pdf" << QByteArray("%PDF-1.7") << false;
        QTest::newRow("text") << "notes.txt" << QByteArray("hello") << false;
        QTest::newRow("windows program") << "setup.exe" << QByteArray() << true;
        QTest::newRow("upper case") << "SETUP.EXE" << QByteArray() << true;
        // Windows drops trailing dots and blanks, so this name would end up as run.bat.
        QTest::newRow("trailing dot and blank") << "run.bat. " << QByteArray() << true;
        QTest::newRow("shortcut") << "file.lnk" << QByteArray() << true;
        QTest::newRow("script") << "go.ps1" << QByteArray() << true;
        QTest::newRow("desktop launcher") << "app.desktop" << QByteArray("[Desktop Entry]\nExec=x") << true;
        QTest::newRow("shell script") << "install.sh" << QByteArray("echo") << true;
        // The name passes, so the content must decide. The literal is split because E is a hex
        // digit too.
        QTest::newRow("program content under a harmless name") << "photo.jpg" << QByteArray("\x7f" "ELF\x02\x01") << true;
        QTest::newRow("script content under a harmless name") << "readme.txt" << QByteArray("#!/bin/sh\nrm -rf ~") << true;
        QTest::newRow("windows program content") << "invoice.pdf" << QByteArray("MZ\x90\0", 4) << true;
        // The check goes by the name as it is written to disk.
        QTest::newRow("direction override before the extension")
            << QString::fromUtf8("invoice\u202Efdp.exe") << QByteArray() << true;
        // The joiner is invisible and splits the extension, so a plain comparison with "exe" would
        // miss it.
        QTest::newRow("zero-width joiner inside the extension")
            << QString::fromUtf8("evil.ex\u200De") << QByteArray() << true;
        QTest::newRow("control after the extension") << QString::fromUtf8("run.bat\u0085") << QByteArray() << true;
        // The override shows the rest of the name right to left, as "reportfdp.exe", but the
        // stored name ends in .pdf. What counts is the stored name, so this one is not refused.
        QTest::newRow("shown as a program, a document")
            << QString::fromUtf8("report\u202Eexe.pdf") << QByteArray("%PDF-1.7") << false;
        // There is no extension to go by, so the refusal rests on the content.
        QTest::newRow("desktop entry without extension") << "launcher" << QByteArray("[Desktop Entry]\nType=Application\nExec=x\n") << true;
    }
    void launcherTypes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(bool, refused);
        QCOMPARE(LauncherTypes::isExecutableOrLauncher(name, head), refused);
    }

    void openingStagesAPrivateCopy()
    {
        FakeDesktopFiles desktop;
        awaitTask(openAttachmentExternally(QStringLiteral("../movie.mp4"), "frames"));
        QCOMPARE(desktop.openedFiles.size(), 1);
        const QString opened = desktop.openedFiles.first();
        QCOMPARE(QFileInfo(opened).fileName(), QStringLiteral("movie.mp4"));
        // The slash is part of the prefix, so a sibling folder whose name merely begins like the
        // root does not pass.
        QVERIFY(opened.startsWith(PrivateStagingFolder::instance().root() + QLatin1Char('/')));
        QCOMPARE(contentsOf(opened), QByteArray("frames"));
        QCOMPARE(modeOf(PrivateStagingFolder::instance().root()), 0700);
        // The shared instance outlives this test, so its copy is removed here.
        PrivateStagingFolder::instance().removeStaged();
    }

    void openingRefusesLaunchers()
    {
        FakeDesktopFiles desktop;
        QVERIFY_THROWS_EXCEPTION(RefusedAttachmentTypeError,
                                 awaitTask(openAttachmentExternally(QStringLiteral("tool.exe"), "MZ")));
        // The refusal must come before the hand-over to the desktop, not after it.
        QVERIFY(desktop.openedFiles.isEmpty());
    }

    void aFailedOpenReachesTheCaller()
    {
        FakeDesktopFiles desktop;
        // The result is set before the call. Its type name and text come back joined in the
        // exception's message.
        desktop.openResult = {DesktopFiles::OpenResult::Type::noAppToOpen, QStringLiteral("no viewer")};
        try {
            awaitTask(openAttachmentExternally(QStringLiteral("a.xyz"), "data"));
            // Reached only when the task ends without an exception.
            QFAIL("no failure");
        } catch (const OpenFileError& error) {
            QCOMPARE(error.message(), QStringLiteral("noAppToOpen: no viewer"));
        }
        PrivateStagingFolder::instance().removeStaged();
    }

    void ensureDirectoryCreatesAndLogs()
    {
        QTemporaryDir dir;
        EventRecorder recorder;
        // The backslashes must act as separators: two nested folders are expected, not one folder
        // with backslashes in its name.
        const QString nested = dir.path() + QStringLiteral("\\exports\\2026");
        awaitTask(ensureDirectoryExists(nested));
        const QString created = dir.path() + QStringLiteral("/exports/2026");
        QVERIFY(QFileInfo(created).isDir());
        QCOMPARE(recorder.names(), QStringList{"export_directory_created"});
        QCOMPARE(recorder.events.first().category, LogCategory::systemEvent);
        // The logged path is the converted one, with forward slashes.
        QCOMPARE(EventRecorder::detail(recorder.events.first(), "path").toString(), created);
        // An existing folder logs nothing.
        awaitTask(ensureDirectoryExists(created));
        QCOMPARE(recorder.events.size(), 1);
    }

    void ensureDirectoryLogsFailures()
    {
        QTemporaryDir dir;
        // A plain file takes the place of the parent folder, so creating "file/sub" fails for
        // every user, root included.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        EventRecorder recorder;
        const QString path = dir.filePath("file/sub");
        // The failure shows only in the log; the task itself is expected to end without an
        // exception.
        awaitTask(ensureDirectoryExists(path));
        QCOMPARE(recorder.names(), QStringList{"export_directory_error"});
        const auto& event = recorder.events.first();
        QCOMPARE(event.category, LogCategory::error);
        QCOMPARE(EventRecorder::keys(event), (QStringList{"error", "path"}));
        QCOMPARE(EventRecorder::detail(event, "path").toString(), path);
    }

    void writableFolders()
    {
        QTemporaryDir dir;
        QVERIFY(awaitTask(canWriteToDirectory(dir.path())));
        // The write check must remove its probe file again.
        QCOMPARE(probeFiles(dir.path()), QStringList());
        QVERIFY(!awaitTask(canWriteToDirectory(dir.filePath("missing"))));
        // Root may write regardless of the mode bits, so the read-only case proves something only
        // for other users.
        if (::geteuid() != 0) {
            QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0500) == 0);
            QVERIFY(!awaitTask(canWriteToDirectory(dir.path())));
            // Gives the write permission back so that QTemporaryDir can clean up the folder.
            QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0700) == 0);
        }
        QCOMPARE(probeFiles(dir.path()), QStringList());
    }

    void deletingFiles()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath("target");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(target, dir.filePath("link")));
        awaitTask(deleteFile(dir.filePath("link")));
        // isSymLink() looks at the link itself, whereas exists() would follow it to the target,
        // which is still there.
        QVERIFY(!QFileInfo(dir.filePath("link")).isSymLink());
        QVERIFY(QFileInfo::exists(target));
        awaitTask(deleteFile(target));
        QVERIFY(!QFileInfo::exists(target));
        // Deleting a file that does not exist must end quietly; an exception would fail the test.
        awaitTask(deleteFile(dir.filePath("never there")));
    }

    void permissionStubsAnswerAtOnce()
    {
        // These answers are fixed, so a changed stub shows up here.
        QCOMPARE(awaitTask(useStoragePermissionInsteadOfMedia()), false);
        QCOMPARE(awaitTask(isBackgroundActivityAllowed()), true);
        QCOMPARE(awaitTask(openBatteryOptimizationSettings()), false);
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class.
MERVANTA_TEST_GUILESS_MAIN(FileHelpersTest)
#include "tst_file_helpers.moc"
