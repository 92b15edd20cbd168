// The journal of running exports and the start-up clean-up of what a killed
// export left behind, on real folders.

#include "app/attachments/engine/export_journal.h"

#include "tests/support/core_event_log.h"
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
using mervanta::test::contentsOf;
using mervanta::test::CoreEventLog;
using mervanta::test::writeFile;

namespace {

QStringList entriesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The journal's entries as (folder, inode) texts.
QStringList journalled(const QString& file)
{
    QStringList entries;
    for (const ExportJournal::Entry& entry : ExportJournal(file).entries()) {
        entries << QStringLiteral("%1 %2").arg(entry.folder).arg(entry.inode);
    }
    return entries;
}

QString noted(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return QStringLiteral("%1 %2").arg(QFileInfo(path).absolutePath()).arg(info.st_ino);
}

// Whether any file in `folder` holds `text`.
bool anyFileHolds(const QString& folder, const QByteArray& text)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (contentsOf(folder + QLatin1Char('/') + name).contains(text)) {
            return true;
        }
    }
    return false;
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

    // The journal notes the exports that run, and only while they run, by
    // their folder and the identity of their reservation: no file's name is
    // written into the profile. The folders stay listed. Both files are
    // their owner's alone.
    void journalFollowsTheRunningExports()
    {
        QTemporaryDir profile;
        QTemporaryDir exports;
        QTemporaryDir picked;
        const QString a = exports.filePath(QStringLiteral("planted-a.txt"));
        const QString b = picked.filePath(QStringLiteral("planted\nline.txt"));
        writeFile(a, QByteArray());
        writeFile(b, QByteArray());
        const QString file = profile.filePath(QStringLiteral("exports-in-progress.json"));
        ExportJournal journal(file);
        journal.started(a);
        journal.started(b);
        QCOMPARE(journalled(file), (QStringList{noted(a), noted(b)}));
        QVERIFY(!anyFileHolds(profile.path(), "planted"));
        for (const QString& written : {file, journal.foldersFile()}) {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(written).constData(), &info), 0);
            QCOMPARE(int(info.st_mode & 07777), 0600);
        }
        journal.ended(a);
        QCOMPARE(journalled(file), QStringList{noted(b)});
        journal.ended(b);
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(entriesOf(profile.path()), QStringList{"export-folders.json"});
        QCOMPARE(journal.exportFolders(), (QStringList{picked.path(), exports.path()}));
        QVERIFY(!anyFileHolds(profile.path(), "planted"));
    }

    // The list keeps the most recent folders, each once.
    void exportFoldersAreBounded()
    {
        QTemporaryDir profile;
        ExportJournal journal(profile.filePath(QStringLiteral("exports-in-progress.json")));
        for (int i = 0; i < ExportJournal::kExportFoldersKept + 4; ++i) {
            journal.started(QStringLiteral("/exports/%1/a.txt").arg(i));
            journal.started(QStringLiteral("/exports/%1/b.txt").arg(i));
        }
        const QStringList folders = journal.exportFolders();
        QCOMPARE(folders.size(), ExportJournal::kExportFoldersKept);
        QCOMPARE(folders.first(), QStringLiteral("/exports/%1").arg(ExportJournal::kExportFoldersKept + 3));
        QCOMPARE(folders.last(), QStringLiteral("/exports/4"));
    }

    // A journal that cannot be written is logged; the export goes on.
    void unwritableJournalIsLogged()
    {
        QTemporaryDir profile;
        EventRecorder events;
        ExportJournal journal(profile.filePath(QStringLiteral("missing/exports-in-progress.json")));
        journal.started(QStringLiteral("/exports/a.txt"));
        QCOMPARE(events.names(), (QStringList{"export_journal_failed", "export_journal_failed"}));
        // The error alone: the journal's path names the user's folders.
        QCOMPARE(EventRecorder::keys(events.events.first()), QStringList{"error"});
        journal.ended(QStringLiteral("/exports/a.txt"));
        QCOMPARE(events.names().size(), 2);
    }

    // The program's log (core.log, which goes to support) says why a journal
    // failed, never which folders or files.
    void aFailedJournalLogsNoPath()
    {
        CoreEventLog::start();
        CoreEventLog::mark();
        QTemporaryDir profile;
        ExportJournal journal(profile.filePath(QStringLiteral("Planted Profile Qx7/exports-in-progress.json")));
        const QString destination = profile.filePath(QStringLiteral("Planted Exports Qx7/planted-Qx7.pdf"));
        journal.started(destination);
        journal.ended(destination);
        const QString logged = CoreEventLog::events().join(QLatin1Char('\n'));
        // The list of folders and the journal.
        QCOMPARE(logged.count(QStringLiteral("export_journal_failed")), 2);
        QVERIFY2(logged.contains(QStringLiteral("No such file or directory")), qPrintable(logged));
        QVERIFY2(!logged.contains(QStringLiteral("Qx7")), qPrintable(logged));
        QVERIFY2(!logged.contains(profile.path()), qPrintable(logged));
    }

    // A kill during two exports into two folders: at the next start the
    // temporary files with plain content and the empty reservations go. A
    // complete file, the user's own files, a temporary file that a running
    // export (of another profile) holds and a link stay. When the journal
    // was lost, the folders it named are still swept of temporary files (the
    // reservations, empty, stay: nothing tells them from the user's own).
    void startUpRemovesWhatAKilledExportLeft_data()
    {
        QTest::addColumn<bool>("journalLost");
        QTest::newRow("journal kept") << false;
        QTest::newRow("journal lost") << true;
    }
    void startUpRemovesWhatAKilledExportLeft()
    {
        QFETCH(bool, journalLost);
        QTemporaryDir profile;
        QTemporaryDir preferred;
        QTemporaryDir picked;
        QTemporaryDir elsewhere;
        const QString file = profile.filePath(QStringLiteral("exports-in-progress.json"));
        // The reservations, made before the exports start.
        writeFile(preferred.filePath(QStringLiteral("report.pdf")), QByteArray());
        writeFile(preferred.filePath(QStringLiteral("done.txt")), QByteArray());
        writeFile(picked.filePath(QStringLiteral("photo.jpg")), QByteArray());
        {
            // The run that is killed: its journal object is never told the
            // exports ended.
            ExportJournal killed(file);
            killed.started(preferred.filePath(QStringLiteral("report.pdf")));
            killed.started(preferred.filePath(QStringLiteral("done.txt")));
            killed.started(picked.filePath(QStringLiteral("photo.jpg")));
        }
        writeFile(preferred.filePath(QStringLiteral(".report.pdf.part-0123456789ab")), "plain secret");
        writeFile(preferred.filePath(QStringLiteral("done.txt")), "complete");
        writeFile(preferred.filePath(QStringLiteral("mine.txt")), QByteArray());
        writeFile(preferred.filePath(QStringLiteral(".notes.part")), "the user's");
        writeFile(picked.filePath(QStringLiteral(".photo.jpg.part-aaaaaaaaaaaa")), "plain secret");
        writeFile(elsewhere.filePath(QStringLiteral("target")), "outside");
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("target")),
                            picked.filePath(QStringLiteral(".link.part-bbbbbbbbbbbb"))));
        const QString held = picked.filePath(QStringLiteral(".video.mp4.part-cccccccccccc"));
        writeFile(held, "being written");
        const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
        if (journalLost) {
            QVERIFY(QFile::remove(file));
        }

        EventRecorder events;
        ExportJournal next(file);
        const int expected = journalLost ? 2 : 4;
        QCOMPARE(next.removeLeftovers(), expected);
        ::close(holder);
        QCOMPARE(events.names(), QStringList{"export_leftovers_removed"});
        QCOMPARE(EventRecorder::detail(events.events.first(), "files").toInt(), expected);

        QStringList preferredLeft{".notes.part", "done.txt", "mine.txt"};
        QStringList pickedLeft{".link.part-bbbbbbbbbbbb", ".video.mp4.part-cccccccccccc"};
        if (journalLost) {
            preferredLeft << "report.pdf";
            pickedLeft << "photo.jpg";
        }
        QCOMPARE(entriesOf(preferred.path()), preferredLeft);
        QCOMPARE(entriesOf(picked.path()), pickedLeft);
        QCOMPARE(entriesOf(elsewhere.path()), QStringList{"target"});
        QVERIFY(!QFileInfo::exists(file));
        // The export folders stay listed: the next start takes the temporary
        // file that was held before and is no more, and then nothing.
        QCOMPARE(ExportJournal(file).removeLeftovers(), 1);
        QVERIFY(!QFileInfo::exists(held));
        QCOMPARE(ExportJournal(file).removeLeftovers(), 0);
    }

    // A journal an earlier build wrote names the destinations: it is still
    // followed.
    void anEarlierJournalIsFollowed()
    {
        QTemporaryDir profile;
        QTemporaryDir exports;
        const QString file = profile.filePath(QStringLiteral("exports-in-progress.json"));
        const QString reservation = exports.filePath(QStringLiteral("report.pdf"));
        writeFile(reservation, QByteArray());
        writeFile(exports.filePath(QStringLiteral(".report.pdf.part-0123456789ab")), "plain secret");
        writeFile(file, QJsonDocument(QJsonArray{reservation}).toJson());
        QCOMPARE(ExportJournal(file).removeLeftovers(), 2);
        QCOMPARE(entriesOf(exports.path()), QStringList());
        QVERIFY(!QFileInfo::exists(file));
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
