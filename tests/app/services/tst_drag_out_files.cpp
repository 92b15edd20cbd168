// The drag-out copies in a private staging folder: a kept copy is written
// once even when two drags ask at once, a failed writer leaves neither the
// copy nor its temporary file, a new copy gets a folder of its own, and a
// key cannot leave the staging folder.

#include "api/errors/mervanta_error.h"
#include "app/services/drag_out_files.h"
#include "app/utils/private_staging_folder.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;
using mervanta::test::awaitTask;

namespace drag_out_files_test {

// Path and text are taken by value, so the coroutine owns its copies however long it is suspended.
// A short write counts as a failure.
QCoro::Task<void> writeText(QString path, QByteArray text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        throw MervantaError(QStringLiteral("cannot write"));
    co_return;
}

class DragOutFilesTest : public QObject {
    Q_OBJECT

private slots:
    void concurrentDragsShareOneWrite()
    {
        QTemporaryDir root;
        PrivateStagingFolder staging(root.filePath(QStringLiteral("s")));
        DragOutFiles files(&staging);
        // The gate holds the writer in the middle of its work, so that the second request surely
        // arrives while the first is still running.
        auto gate = Completer<bool>::create();
        int runs = 0;
        DragOutFiles::Writer slow = [gate, &runs](QString path) -> QCoro::Task<void> {
            ++runs;
            co_await gate->wait();
            co_await writeText(path, "x");
        };
        QCoro::Task<QString> one = files.writeKept(QStringLiteral("k/1"), QStringLiteral("a.txt"), slow);
        QCoro::Task<QString> two = files.writeKept(QStringLiteral("k/1"), QStringLiteral("a.txt"), slow);
        // Both requests are made before the gate opens. The second must join the write in
        // progress, so both get the same path and the writer runs once.
        gate->complete(true);
        const QString first = awaitTask(std::move(one));
        QCOMPARE(awaitTask(std::move(two)), first);
        QCOMPARE(runs, 1);
        QCOMPARE(files.writes(), 1);
        // The slash matters: without it, a neighbouring folder whose name merely starts with the
        // root's name would pass.
        QVERIFY(first.startsWith(staging.root() + QLatin1Char('/')));
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("a.txt"));
    }

    void failedWritesLeaveNothing()
    {
        QTemporaryDir root;
        PrivateStagingFolder staging(root.filePath(QStringLiteral("s")));
        DragOutFiles files(&staging);
        // The writer leaves "half" on disk before it throws, so removing the remains is up to
        // DragOutFiles, for kept and for new copies alike.
        DragOutFiles::Writer failing = [](QString path) -> QCoro::Task<void> {
            co_await writeText(path, "half");
            throw MervantaError(QStringLiteral("cut short"));
        };
        QVERIFY_THROWS_EXCEPTION(MervantaError,
                                 awaitTask(files.writeKept(QStringLiteral("m/2"), QStringLiteral("b.txt"), failing)));
        QVERIFY_THROWS_EXCEPTION(MervantaError, awaitTask(files.writeNew(QStringLiteral("c.txt"), failing)));
        QStringList left;
        // The hidden flag is needed to catch a temporary file whose name starts with a dot. Empty
        // folders are not counted as remains.
        QDirIterator it(staging.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            left << QFileInfo(it.next()).fileName();
        // The staging folder's own lock file is expected to stay, so it is left out of the
        // comparison.
        left.removeAll(QString::fromLatin1(PrivateStagingFolder::lockFileName));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    }

    void newCopiesNeverMeetAndKeysStayInside()
    {
        QTemporaryDir root;
        PrivateStagingFolder staging(root.filePath(QStringLiteral("s")));
        DragOutFiles files(&staging);
        DragOutFiles::Writer write = [](QString path) { return writeText(path, "y"); };
        // A file name is cut to its last part, so "../same.txt" becomes "same.txt". The second
        // copy then has the same name, and only its folder tells it from the first.
        const QString one = awaitTask(files.writeNew(QStringLiteral("../same.txt"), write));
        const QString two = awaitTask(files.writeNew(QStringLiteral("same.txt"), write));
        QCOMPARE(QFileInfo(one).fileName(), QStringLiteral("same.txt"));
        QVERIFY(QFileInfo(one).absolutePath() != QFileInfo(two).absolutePath());
        QVERIFY(one.startsWith(staging.root() + QLatin1Char('/')));
        // Keys may contain slashes, as in "k/1", but a ".." part or an empty part, as in "a//b",
        // is refused with an exception and not quietly corrected.
        for (const QString& key : {QStringLiteral("k/.."), QStringLiteral(".."), QStringLiteral("a//b")})
            QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(files.writeKept(key, QStringLiteral("b"), write)));
    }
};

} // namespace drag_out_files_test

using drag_out_files_test::DragOutFilesTest;
MERVANTA_TEST_GUILESS_MAIN(DragOutFilesTest)
#include "tst_drag_out_files.moc"
