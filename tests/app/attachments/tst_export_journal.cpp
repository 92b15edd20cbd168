// The journal of running exports and the start-up clean-up of what a killed
// export left behind, on real folders.

#include "app/attachments/engine/export_journal.h"

#include "tests/support/event_recorder.h"

#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mervanta;
using mervanta::test::EventRecorder;
using mervanta::test::writeFile;

namespace {

QStringList entriesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

QStringList journalled(const QString& file)
{
    QFile journal(file);
    if (!journal.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList paths;
    for (const QJsonValue& value : QJsonDocument::fromJson(journal.readAll()).array()) {
        paths << value.toString();
    }
    return paths;
}

} // namespace

class ExportJournalTest : public QObject {
    Q_OBJECT

private slots:
    void partFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("part");
        QTest::newRow("export's temporary file") << ".report.pdf.part-0123456789ab" << true;
        QTest::newRow("name with blanks and dots") << ". a b..c.part-ffffffffffff" << true;
        QTest::newRow("no leading dot") << "report.pdf.part-0123456789ab" << false;
        QTest::newRow("upper-case digits") << ".report.pdf.part-0123456789AB" << false;
        QTest::newRow("too few digits") << ".report.pdf.part-0123456789a" << false;
        QTest::newRow("too many digits") << ".report.pdf.part-0123456789abc" << false;
        QTest::newRow("no name") << "..part-0123456789ab" << false;
        QTest::newRow("a browser's partial download") << "report.pdf.part" << false;
        QTest::newRow("something after the digits") << ".report.pdf.part-0123456789ab.txt" << false;
    }
    void partFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, part);
        QCOMPARE(ExportJournal::isPartFileName(name), part);
    }

    // The journal names the exports that run, and only while they run; it
    // is its owner's alone.
    void journalFollowsTheRunningExports()
    {
        QTemporaryDir profile;
        const QString file = profile.filePath(QStringLiteral("exports-in-progress.json"));
        ExportJournal journal(file);
        journal.started(QStringLiteral("/exports/a.txt"));
        journal.started(QStringLiteral("/picked/new\nline.txt"));
        QCOMPARE(journalled(file), (QStringList{"/exports/a.txt", "/picked/new\nline.txt"}));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0600);
        journal.ended(QStringLiteral("/exports/a.txt"));
        QCOMPARE(journalled(file), QStringList{"/picked/new\nline.txt"});
        journal.ended(QStringLiteral("/picked/new\nline.txt"));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(entriesOf(profile.path()), QStringList());
    }

    // A journal that cannot be written is logged; the export goes on.
    void unwritableJournalIsLogged()
    {
        QTemporaryDir profile;
        EventRecorder events;
        ExportJournal journal(profile.filePath(QStringLiteral("missing/exports-in-progress.json")));
        journal.started(QStringLiteral("/exports/a.txt"));
        QCOMPARE(events.names(), QStringList{"export_journal_failed"});
        QCOMPARE(EventRecorder::keys(events.events.first()), (QStringList{"path", "error"}));
        journal.ended(QStringLiteral("/exports/a.txt"));
        QCOMPARE(events.names(), QStringList{"export_journal_failed"});
    }

    // A kill during two exports into two folders: at the next start the
    // temporary files with plain content and the empty reservations go. A
    // complete file, the user's own files, a temporary file that a running
    // export (of another profile) holds and a link stay.
    void startUpRemovesWhatAKilledExportLeft()
    {
        QTemporaryDir profile;
        QTemporaryDir preferred;
        QTemporaryDir picked;
        QTemporaryDir elsewhere;
        const QString file = profile.filePath(QStringLiteral("exports-in-progress.json"));
        {
            // The run that is killed: its journal object is never told the
            // exports ended.
            ExportJournal killed(file);
            killed.started(preferred.filePath(QStringLiteral("report.pdf")));
            killed.started(preferred.filePath(QStringLiteral("done.txt")));
            killed.started(picked.filePath(QStringLiteral("photo.jpg")));
        }
        writeFile(preferred.filePath(QStringLiteral("report.pdf")), QByteArray());
        writeFile(preferred.filePath(QStringLiteral(".report.pdf.part-0123456789ab")), "plain secret");
        writeFile(preferred.filePath(QStringLiteral("done.txt")), "complete");
        writeFile(preferred.filePath(QStringLiteral("mine.txt")), QByteArray());
        writeFile(preferred.filePath(QStringLiteral(".notes.part")), "the user's");
        writeFile(picked.filePath(QStringLiteral("photo.jpg")), QByteArray());
        writeFile(picked.filePath(QStringLiteral(".photo.jpg.part-aaaaaaaaaaaa")), "plain secret");
        writeFile(elsewhere.filePath(QStringLiteral("target")), "outside");
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("target")),
                            picked.filePath(QStringLiteral(".link.part-bbbbbbbbbbbb"))));
        const QString held = picked.filePath(QStringLiteral(".video.mp4.part-cccccccccccc"));
        writeFile(held, "being written");
        const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);

        EventRecorder events;
        ExportJournal next(file);
        QCOMPARE(next.removeLeftovers(), 4);
        ::close(holder);
        QCOMPARE(events.names(), QStringList{"export_leftovers_removed"});
        QCOMPARE(EventRecorder::detail(events.events.first(), "files").toInt(), 4);

        QCOMPARE(entriesOf(preferred.path()), (QStringList{".notes.part", "done.txt", "mine.txt"}));
        QCOMPARE(entriesOf(picked.path()), (QStringList{".link.part-bbbbbbbbbbbb", ".video.mp4.part-cccccccccccc"}));
        QCOMPARE(entriesOf(elsewhere.path()), QStringList{"target"});
        QVERIFY(!QFileInfo::exists(file));
        // Nothing is left to do at the start after that.
        QCOMPARE(ExportJournal(file).removeLeftovers(), 0);
    }

    // Without a journal, or with one that is not what it should be, the
    // start goes on and removes nothing.
    void unreadableJournalRemovesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("garbage\n");
        QTest::newRow("an object") << QByteArray(R"({"path":"x"})");
        QTest::newRow("numbers") << QByteArray("[1,2]");
    }
    void unreadableJournalRemovesNothing()
    {
        QFETCH(QByteArray, content);
        EventRecorder events;
        QTemporaryDir profile;
        const QString file = profile.filePath(QStringLiteral("exports-in-progress.json"));
        if (!content.isEmpty()) {
            writeFile(file, content);
        }
        writeFile(profile.filePath(QStringLiteral(".a.part-0123456789ab")), "x");
        QCOMPARE(ExportJournal(file).removeLeftovers(), 0);
        QVERIFY(QFileInfo::exists(profile.filePath(QStringLiteral(".a.part-0123456789ab"))));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(events.names(), QStringList());
    }
};

MERVANTA_TEST_GUILESS_MAIN(ExportJournalTest)
#include "tst_export_journal.moc"
