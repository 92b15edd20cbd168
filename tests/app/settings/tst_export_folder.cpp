// The export folder: the path rules of both platforms, the check (refusals
// before any file-system call, the nearest existing folder, files on the
// way, stale checks), creating the folder on save, and moving the exported
// files (what is offered, nested folders, replacing a file only by a
// complete one, across file systems, declining, letter case on Linux).

#include "api/async/uncaught_error_hook.h"
#include "app/settings/engine/export_folder.h"
#include "app/settings/states/export_folder_state.h"
#include "tests/support/await_task.h"
#include "tests/support/core_event_log.h"
#include "tests/support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorotimer.h>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::CoreEventLog;

namespace export_folder_test {

// The disk, counting every call; renames can be made to report a move
// across file systems and copies to fail.
class CountingFiles : public DiskExportFileSystem {
public:
    // Each of the six overrides raises this before it does anything else, even when it then
    // throws, so zero means that none of them was entered.
    int calls = 0;
    // While set, rename() answers crossDevice without touching the disk, which sends the mover
    // down its copying path although both folders lie in one temporary folder.
    bool crossDevice = false;
    // While set, copy() leaves a partial file at its target and then throws, so the code under
    // test has something to clean up.
    bool failCopy = false;

    Kind kind(const QString& path) override { ++calls; return DiskExportFileSystem::kind(path); }
    // Not a coroutine itself: the count rises at the call, not when the task is awaited, and the
    // base class's task is handed on as it is.
    QCoro::Task<bool> canWrite(QString folder) override
    {
        ++calls;
        return DiskExportFileSystem::canWrite(std::move(folder));
    }
    bool makePath(const QString& folder) override { ++calls; return DiskExportFileSystem::makePath(folder); }
    QStringList listFiles(const QString& folder) override { ++calls; return DiskExportFileSystem::listFiles(folder); }
    // A source whose own name starts with a dot is renamed for real even while crossDevice is set,
    // so a copy made under a hidden name beside the target can still take the target's place. Only
    // the last part of the path counts: /old/a.txt answers crossDevice, and so does /.old/a.txt,
    // while /new/.a.txt reaches the disk.
    RenameResult rename(const QString& from, const QString& to) override
    {
        ++calls;
        // Only moves between the two folders count as crossing.
        if (crossDevice && !QFileInfo(from).fileName().startsWith(QLatin1Char('.')))
            return RenameResult::crossDevice;
        return DiskExportFileSystem::rename(from, to);
    }
    void copy(const QString& from, const QString& to) override
    {
        ++calls;
        // The throw unwinds the stack and so closes `partial`, which means that the four bytes are
        // on disk before the caller sees the error.
        if (failCopy) {
            QFile partial(to);
            partial.open(QIODevice::WriteOnly);
            partial.write("half");
            throw Error("disk full");
        }
        DiskExportFileSystem::copy(from, to);
    }
};

// Creates the parent folders as needed and truncates a file that is already there, so a test can
// call it again to give the same path new content. A failing QVERIFY returns from this helper
// only; the calling test goes on, already marked as failed.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as "<missing>" and not as empty, so a failed comparison tells
// an absent file from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below `folder`, relative to it, sorted.
QStringList filesBelow(const QString& folder)
{
    QStringList found;
    // Hidden is what lets a leftover dot file show up in the result. Folders are walked but not
    // listed, so an empty one has to be checked separately.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and the tests compare with literal lists, which therefore
    // have to be written in sorted order too.
    found.sort();
    return found;
}

} // namespace export_folder_test

using namespace export_folder_test;

// The tests share one temporary folder, so each writes below names of its own. "a" and "missing"
// must stay unused directly below the root, because two tests count on their absence.
class TestExportFolder : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    QString at(const QString& relative) const { return m_root.filePath(relative); }

private slots:
    void initTestCase()
    {
        // Started once, ahead of the tests; newFolderInsideTheOld later marks a place in this log
        // and reads the lines from there.
        CoreEventLog::start();
        QVERIFY(m_root.isValid());
    }

    void posixRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("parent");
        // The root is its own parent, so code that climbs from parent to parent has to stop once
        // the path no longer changes.
        QTest::newRow("root") << "/" << true << "/" << "/";
        QTest::newRow("plain") << "/home/ann/Exports" << true << "/home/ann/Exports" << "/home/ann";
        // Repeated separators collapse and the trailing one goes, and parent() takes the raw path:
        // "//home//ann/" gives "/home" and not "/home/ann".
        QTest::newRow("doubled and trailing") << "//home//ann/" << true << "/home/ann" << "/home";
        // "." is dropped and ".." takes "ann" with it, which leaves /home/bob.
        QTest::newRow("dots") << "/home/./ann/../bob" << true << "/home/bob" << "/home";
        // A ".." at the root has nothing to remove and is dropped, so the path can't climb out.
        QTest::newRow("above the root") << "/../tmp" << true << "/tmp" << "/";
        QTest::newRow("relative") << "relative/dir" << false << "relative/dir" << "relative";
        QTest::newRow("backslash is a name") << "/a\\b" << true << "/a\\b" << "/";
        // Under these rules neither the colon nor the backslash is special, so the whole text is
        // one relative name, and the parent of a single relative name is ".".
        QTest::newRow("drive letter is a name") << "C:\\x" << false << "C:\\x" << ".";
    }
    void posixRules()
    {
        QFETCH(QString, path);
        QFETCH(bool, absolute);
        QFETCH(QString, normalised);
        QFETCH(QString, parent);
        // The rule set is chosen by the call and not by the platform the test runs on, so both
        // sets can be tested on one machine.
        const ExportPathRules rules = ExportPathRules::posix();
        QCOMPARE(rules.isAbsolute(path), absolute);
        QCOMPARE(rules.normalise(path), normalised);
        QCOMPARE(rules.parent(path), parent);
    }

    void windowsRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("parent");
        // The drive root keeps its separator: without it "C:" would no longer be absolute, as the
        // "C:Users" row shows for a drive that no separator follows.
        QTest::newRow("drive root") << "C:\\" << true << "C:\\" << "C:\\";
        QTest::newRow("drive, forward slashes") << "C:/Users/Ann/" << true << "C:\\Users\\Ann" << "C:\\Users";
        QTest::newRow("drive without separator") << "C:Users" << false << "C:Users" << ".";
        // The share as a whole is the root here. It gains a trailing separator and is its own
        // parent, so climbing never arrives at the bare server name.
        QTest::newRow("share root") << "\\\\server\\share" << true << "\\\\server\\share\\" << "\\\\server\\share\\";
        QTest::newRow("in a share") << "//server/share/x/y" << true << "\\\\server\\share\\x\\y"
                                     << "\\\\server\\share\\x";
        // A single leading separator is enough to count as absolute, though no drive is named, and
        // the root above it is that separator alone.
        QTest::newRow("one separator") << "\\Exports" << true << "\\Exports" << "\\";
        QTest::newRow("relative") << "Exports\\a" << false << "Exports\\a" << "Exports";
    }
    void windowsRules()
    {
        QFETCH(QString, path);
        QFETCH(bool, absolute);
        QFETCH(QString, normalised);
        QFETCH(QString, parent);
        const ExportPathRules rules = ExportPathRules::windows();
        QCOMPARE(rules.isAbsolute(path), absolute);
        QCOMPARE(rules.normalise(path), normalised);
        QCOMPARE(rules.parent(path), parent);
    }

    // The folder picker's address and the path it answers: a drive or a
    // local path never becomes a URL with a host.
    void pickerUrls_data()
    {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("back");
        QTest::newRow("posix") << false << "/home/ann/Exports" << "file:///home/ann/Exports" << "" << "/home/ann/Exports";
        // Space, "#" and "%" have to be escaped, here to %20, %23 and %25. Left as it is, the "#"
        // would start a fragment and cut the path short.
        QTest::newRow("posix, escaped") << false << "/tmp/a b#1%" << "file:///tmp/a%20b%231%25" << ""
                                        << "/tmp/a b#1%";
        // The path is normalised before it becomes an address. Otherwise the two leading slashes
        // could make "tmp" the host.
        QTest::newRow("posix, two slashes") << false << "//tmp//x/" << "file:///tmp/x" << "" << "/tmp/x";
        QTest::newRow("posix, empty") << false << "" << "" << "" << "";
        QTest::newRow("drive") << true << "C:\\Users\\Ann" << "file:///C:/Users/Ann" << "" << "C:\\Users\\Ann";
        // The way back gives the normalised path and not the text put in: slashes become
        // backslashes, while the drive letter keeps its case.
        QTest::newRow("drive, forward slashes") << true << "d:/Exports/a b" << "file:///d:/Exports/a%20b" << ""
                                                << "d:\\Exports\\a b";
        QTest::newRow("drive root") << true << "C:\\" << "file:///C:/" << "" << "C:\\";
        // The one row with a host: the server moves into the host part, and pathOfUrl() has to put
        // it back in front of the share.
        QTest::newRow("share") << true << "\\\\server\\share\\x" << "file://server/share/x" << "server"
                               << "\\\\server\\share\\x";
    }
    void pickerUrls()
    {
        QFETCH(bool, windows);
        QFETCH(QString, path);
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(QString, back);
        const ExportPathRules rules = windows ? ExportPathRules::windows() : ExportPathRules::posix();
        const QUrl address = rules.fileUrl(path);
        // FullyEncoded is needed for the comparison, since the default form of toString() shows an
        // escaped space as a plain one.
        QCOMPARE(address.toString(QUrl::FullyEncoded), url);
        QCOMPARE(address.host(), host);
        QCOMPARE(rules.pathOfUrl(address), back);
        // The picker's answer may not be a local file at all.
        QCOMPARE(rules.pathOfUrl(QUrl(QStringLiteral("https://example.org/x"))), QString());
    }

    void comparisonFollowsThePlatform()
    {
        const ExportPathRules windows = ExportPathRules::windows();
        // Three differences are ignored at once: the trailing separator, the direction of the
        // slashes and the letter case.
        QVERIFY(windows.equals(QStringLiteral("C:\\Exports\\"), QStringLiteral("c:/exports")));
        QVERIFY(windows.isSameOrWithin(QStringLiteral("C:\\Exports"), QStringLiteral("c:/EXPORTS/a/b.txt")));
        // A common beginning is not enough. "C:\Exports2" starts with the text "C:\Exports", but
        // the match has to end at a separator.
        QVERIFY(!windows.isSameOrWithin(QStringLiteral("C:\\Exports"), QStringLiteral("C:\\Exports2\\b.txt")));
        // The folder part is matched without regard to case and cut off, and what remains comes
        // from the second path with its separators changed.
        QCOMPARE(windows.relative(QStringLiteral("C:\\Exports"), QStringLiteral("c:/exports/a/b.txt")),
                 QStringLiteral("a\\b.txt"));
        QCOMPARE(windows.join(QStringLiteral("D:/New"), QStringLiteral("a\\b.txt")), QStringLiteral("D:\\New\\a\\b.txt"));

        // On Linux letter case makes another folder.
        const ExportPathRules posix = ExportPathRules::posix();
        QVERIFY(!posix.equals(QStringLiteral("/tmp/Exports"), QStringLiteral("/tmp/exports")));
        QVERIFY(posix.equals(QStringLiteral("/tmp/exports/"), QStringLiteral("/tmp//exports")));
        // The same separator rule as for Windows: "/tmp/ex" is the start of the text
        // "/tmp/exports/a" but not a folder above it.
        QVERIFY(!posix.isSameOrWithin(QStringLiteral("/tmp/ex"), QStringLiteral("/tmp/exports/a")));
        QCOMPARE(posix.relative(QStringLiteral("/tmp/ex"), QStringLiteral("/tmp/ex/a/b.txt")), QStringLiteral("a/b.txt"));
    }

    // Both paths of a row share one verdict, so the POSIX rules also refuse names that Linux
    // itself would accept, such as "a?b".
    void invalidCharactersOnBothPlatforms_data()
    {
        QTest::addColumn<QString>("posixPath");
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "/tmp/a b" << "C:\\a b" << true;
        QTest::newRow("question mark") << "/tmp/a?b" << "C:\\a?b" << false;
        QTest::newRow("bar") << "/tmp/a|b" << "C:\\a|b" << false;
        // Only a colon after the root is refused; the drive's own colon passes, as "C:\a b" in the
        // first row shows.
        QTest::newRow("colon after the root") << "/tmp/a:b" << "C:\\a:b" << false;
        QTest::newRow("star, less, greater, quote") << "/tmp/*<>\"" << "C:\\*<>\"" << false;
        // The two paths use the lowest and the highest of the non-zero characters below the space,
        // 0x01 and 0x1f.
        QTest::newRow("control character") << QStringLiteral("/tmp/a\x01") << QStringLiteral("C:\\a\x1f") << false;
        QTest::newRow("unicode") << "/tmp/Ünïcödé" << "C:\\Ünïcödé" << true;
    }
    void invalidCharactersOnBothPlatforms()
    {
        QFETCH(QString, posixPath);
        QFETCH(QString, windowsPath);
        QFETCH(bool, valid);
        QCOMPARE(ExportPathRules::posix().hasValidSegments(posixPath), valid);
        QCOMPARE(ExportPathRules::windows().hasValidSegments(windowsPath), valid);
    }

    // The rows cover three grounds for refusal: no text, a path that is not absolute, and a
    // forbidden character.
    void refusedBeforeAnyFileSystemCall_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty") << "";
        QTest::newRow("relative") << "relative/dir";
        QTest::newRow("question mark") << "/tmp/a?b";
        QTest::newRow("bar") << "/tmp/a|b";
    }
    void refusedBeforeAnyFileSystemCall()
    {
        QFETCH(QString, path);
        CountingFiles files;
        QVERIFY(!awaitTask(isValidExportPath(path, ExportPathRules::posix(), files)));
        // The path rules have to settle these cases alone. A check that asked the disk first would
        // still answer false but fail here.
        QCOMPARE(files.calls, 0);
    }

    void nearestExistingFolderDecides()
    {
        CountingFiles files;
        const ExportPathRules& rules = ExportPathRules::posix();
        writeFile(at("file.txt"), "x");
        QDir().mkpath(at("locked"));
        // Read and execute without write: the folder can be entered, but nothing can be created in
        // it.
        QFile::setPermissions(at("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        // None of a, b and c exists, so the check climbs to the temporary folder, which is
        // writable. The next line makes sure that checking did not create them.
        QVERIFY(awaitTask(isValidExportPath(at("a/b/c"), rules, files)));
        QVERIFY(!QFileInfo::exists(at("a")));
        QVERIFY(awaitTask(isValidExportPath(m_root.path(), rules, files)));
        QVERIFY(!awaitTask(isValidExportPath(at("file.txt"), rules, files)));
        // The climb ends at file.txt, which exists but is not a folder. The check must refuse
        // there and not go on to the writable folder above.
        QVERIFY(!awaitTask(isValidExportPath(at("file.txt/below/it"), rules, files)));
        // The superuser may write whatever the permission bits say. isWritable() is then true and
        // this case is left out.
        if (QFileInfo(at("locked")).isWritable() == false)
            QVERIFY(!awaitTask(isValidExportPath(at("locked/new"), rules, files)));
        // No probe file stays behind.
        QCOMPARE(QDir(m_root.path()).entryList(QStringList{QStringLiteral(".export_probe_*")}, QDir::Hidden | QDir::Files),
                 QStringList());
        // The write permission is given back so that nothing later meets a folder in the shared
        // root that it cannot change.
        QFile::setPermissions(at("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void saveCreatesTheMissingFolders()
    {
        CountingFiles files;
        ExportFolderDialogState dialog(ExportPathRules::posix(), files);
        QSignalSpy saved(&dialog, &ExportFolderDialogState::saved);
        // The spaces around the path are not part of it: saved() carries the path without them,
        // and the folder is created under that name.
        dialog.setText(QStringLiteral("  ") + at("new/one/two") + QStringLiteral("  "));
        // The check runs asynchronously, so valid(), canSave() and showError() are read only once
        // checking() has fallen.
        QTRY_VERIFY(!dialog.checking());
        QVERIFY(dialog.valid());
        QVERIFY(dialog.canSave());
        QVERIFY(!dialog.showError());
        // The path is valid but does not exist yet, so there is no folder for the picker to start
        // in.
        QCOMPARE(dialog.browseStart(), QString());
        // Creating the folders and emitting saved() both happen inside the call, which is why the
        // lines below read the results without waiting.
        dialog.save();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.front().front().toString(), at("new/one/two"));
        QVERIFY(QFileInfo(at("new/one/two")).isDir());
        // Now a folder: the picker starts there.
        QCOMPARE(dialog.browseStart(), at("new/one/two"));
        QCOMPARE(dialog.browseStartUrl(), QUrl::fromLocalFile(at("new/one/two")));
        QCOMPARE(dialog.pickedPath(dialog.browseStartUrl()), at("new/one/two"));

        // A file where the folder should go: refused, and a failed creation
        // keeps the dialog open with the error.
        writeFile(at("blocker"), "x");
        dialog.setText(at("blocker/sub"));
        QTRY_VERIFY(!dialog.checking());
        QVERIFY(!dialog.valid());
        QVERIFY(dialog.showError());
        // Saving while the text is invalid emits nothing, so the count stays at the one from the
        // first save.
        dialog.save();
        QCOMPARE(saved.count(), 1);

        // Text of spaces only counts as nothing typed yet, so no error is shown for it.
        dialog.setText(QStringLiteral("   "));
        QTRY_VERIFY(!dialog.checking());
        QVERIFY(!dialog.showError());
    }

    void staleCheckLeavesTheFlags()
    {
        CountingFiles files;
        ExportFolderDialogState dialog(ExportPathRules::posix(), files);
        // The first text's check answers "valid" late; the second answers
        // "invalid" at once.
        QTimer release;
        release.setSingleShot(true);
        // A coroutine lambda reads its captures from the lambda object and not from its own frame,
        // so the stored function and `release` both have to outlive a suspended check. `path` is
        // taken by value and is therefore kept in the frame.
        dialog.setCheck([&release](QString path) -> QCoro::Task<bool> {
            if (path == QLatin1String("/slow")) {
                release.start(50);
                co_await release;
                co_return true;
            }
            co_return false;
        });
        dialog.setText(QStringLiteral("/slow"));
        // checking() is already true when setText() returns, so there is no moment at which the
        // flags of the previous text could pass for the new one's.
        QVERIFY(dialog.checking());
        dialog.setText(QStringLiteral("/fast"));
        QTRY_VERIFY(!dialog.checking());
        QVERIFY(!dialog.valid());
        // The timer of the first check fires after 50 ms, so 150 ms lets its late "valid" arrive.
        // The flags must still be those of "/fast".
        QTest::qWait(150);
        QVERIFY(!dialog.valid());
        QVERIFY(!dialog.checking());
        QVERIFY(!dialog.canSave());
    }

    void newFolderInsideTheOld()
    {
        CountingFiles files;
        const QString old = at("inside/old");
        const QString fresh = old + QStringLiteral("/new");
        writeFile(old + QStringLiteral("/a.txt"), "a");
        writeFile(old + QStringLiteral("/sub/b.txt"), "b");
        writeFile(fresh + QStringLiteral("/kept.txt"), "k");
        QDir().mkpath(old + QStringLiteral("/empty"));

        ExportMoveState move(ExportPathRules::posix(), files);
        // kept.txt lies below the old folder too but is already in the new one, so it is left out:
        // two files are offered, not three.
        QCOMPARE(move.prepare(old, fresh), 2);
        // From here on events() holds only what the move logs, so the single line expected below
        // is not mixed with earlier ones.
        CoreEventLog::mark();
        move.move();
        QTRY_VERIFY(!move.running());
        QCOMPARE(filesBelow(old), (QStringList{"new/a.txt", "new/kept.txt", "new/sub/b.txt"}));
        // No folder is deleted, not even the empty one.
        QVERIFY(QFileInfo(old + QStringLiteral("/empty")).isDir());
        // sub lost its only file and still stays. With the new folder inside the old one no
        // emptied folder is removed, unlike in movingNestedFilesReplacesSameNames.
        QVERIFY(QFileInfo(old + QStringLiteral("/sub")).isDir());
        QCOMPARE(move.progress(), 1.0);
        const QStringList lines = CoreEventLog::events();
        QCOMPARE(lines.size(), 1);
        // Only the end of the line is compared. Passing both paths to one arg() call fills them in
        // a single pass, so a "%2" inside the first path would not be replaced.
        QVERIFY2(lines.front().endsWith(QStringLiteral("UI.settings: export_files_moved|unknown|{\"from\":\"%1\",\"to\":\"%2\","
                                                       "\"total\":2,\"failed\":0}").arg(old, fresh)),
                 qPrintable(lines.front()));
    }

    void oldFolderInsideTheNewOffersNothing()
    {
        CountingFiles files;
        const QString fresh = at("outer");
        const QString old = fresh + QStringLiteral("/old");
        writeFile(old + QStringLiteral("/a.txt"), "a");
        ExportMoveState move(ExportPathRules::posix(), files);
        // Everything below `old` is already below `fresh`, so there is nothing to offer.
        QCOMPARE(move.prepare(old, fresh), 0);
        // The trailing slash is normalised away, which makes this the same folder twice.
        QCOMPARE(move.prepare(old, old + QStringLiteral("/")), 0);
        // An empty old path and, below, an old folder that does not exist both answer zero and not
        // an error.
        QCOMPARE(move.prepare(QString(), fresh), 0);
        QCOMPARE(move.prepare(at("missing"), fresh), 0);
    }

    void movingNestedFilesReplacesSameNames()
    {
        CountingFiles files;
        const QString old = at("move/old");
        const QString fresh = at("move/new");
        writeFile(old + QStringLiteral("/a.txt"), "new a");
        writeFile(old + QStringLiteral("/x/y/b.txt"), "b");
        writeFile(fresh + QStringLiteral("/a.txt"), "old a");
        ExportMoveState move(ExportPathRules::posix(), files);
        // The count includes a.txt although the new folder has a file of that name; the moved one
        // replaces it.
        QCOMPARE(move.prepare(old, fresh), 2);
        move.move();
        QTRY_VERIFY(!move.running());
        QCOMPARE(readFile(fresh + QStringLiteral("/a.txt")), QByteArray("new a"));
        QCOMPARE(readFile(fresh + QStringLiteral("/x/y/b.txt")), QByteArray("b"));
        // The old folders that became empty are gone.
        QVERIFY(!QFileInfo::exists(old));
        QCOMPARE(move.failed(), 0);
    }

    void letterCaseMakesAnotherFolderOnLinux()
    {
        CountingFiles files;
        const QString old = at("case/exports");
        const QString fresh = at("case/Exports");
        writeFile(old + QStringLiteral("/a.txt"), "a");
        ExportMoveState move(ExportPathRules::posix(), files);
        // Ignoring case would make this the same folder and offer zero. The test needs a file
        // system that tells the two names apart.
        QCOMPARE(move.prepare(old, fresh), 1);
        move.move();
        QTRY_VERIFY(!move.running());
        QCOMPARE(readFile(fresh + QStringLiteral("/a.txt")), QByteArray("a"));
    }

    void decliningLeavesEveryFile()
    {
        CountingFiles files;
        const QString old = at("decline/old");
        writeFile(old + QStringLiteral("/a.txt"), "a");
        writeFile(old + QStringLiteral("/s/b.txt"), "b");
        ExportMoveState move(ExportPathRules::posix(), files);
        // prepare() only counts: it moves nothing and doesn't create the new folder either, so a
        // user who declines finds the disk as it was.
        QCOMPARE(move.prepare(old, at("decline/new")), 2);
        // The page asked and the user declined: move() is never called.
        QCOMPARE(filesBelow(old), (QStringList{"a.txt", "s/b.txt"}));
        QVERIFY(!QFileInfo::exists(at("decline/new")));
    }

    void acrossFileSystemsTheTargetIsReplacedOnlyWhenComplete()
    {
        CountingFiles files;
        files.crossDevice = true;
        const QString old = at("cross/old");
        const QString fresh = at("cross/new");
        writeFile(old + QStringLiteral("/a.txt"), "moved");
        writeFile(fresh + QStringLiteral("/a.txt"), "kept");
        // The mover is used directly and not through ExportMoveState, so that its exception
        // reaches the test.
        ExportFilesMover mover(ExportPathRules::posix(), files);
        mover.moveFile(old + QStringLiteral("/a.txt"), fresh + QStringLiteral("/a.txt"));
        QCOMPARE(readFile(fresh + QStringLiteral("/a.txt")), QByteArray("moved"));
        QVERIFY(!QFileInfo::exists(old + QStringLiteral("/a.txt")));
        // filesBelow() lists hidden files as well, so this also shows that no temporary copy was
        // left behind.
        QCOMPARE(filesBelow(fresh), QStringList{"a.txt"});

        // A copy that fails leaves the target and the source as they were,
        // and no partial file beside them.
        writeFile(old + QStringLiteral("/a.txt"), "second");
        files.failCopy = true;
        QVERIFY_THROWS_EXCEPTION(ExportFileSystem::Error,
                                 mover.moveFile(old + QStringLiteral("/a.txt"), fresh + QStringLiteral("/a.txt")));
        // Still the content from the first half of the test. Had the copy gone straight onto the
        // target, it would read "half" here.
        QCOMPARE(readFile(fresh + QStringLiteral("/a.txt")), QByteArray("moved"));
        QCOMPARE(readFile(old + QStringLiteral("/a.txt")), QByteArray("second"));
        QCOMPARE(filesBelow(fresh), QStringList{"a.txt"});
    }

    void aFailedMoveIsCountedAndTheRestGoOn()
    {
        CountingFiles files;
        // With both switches set the rename is refused and the copy throws, so every file of this
        // move fails.
        files.crossDevice = true;
        files.failCopy = true;
        const QString old = at("failing/old");
        writeFile(old + QStringLiteral("/a.txt"), "a");
        writeFile(old + QStringLiteral("/b.txt"), "b");
        ExportMoveState move(ExportPathRules::posix(), files);
        QCOMPARE(move.prepare(old, at("failing/new")), 2);
        move.move();
        QTRY_VERIFY(!move.running());
        // Two and not one: the first error is caught and counted, and the second file is still
        // tried.
        QCOMPARE(move.failed(), 2);
        QCOMPARE(filesBelow(old), (QStringList{"a.txt", "b.txt"}));
    }
};

MERVANTA_TEST_MAIN(TestExportFolder)
#include "tst_export_folder.moc"
