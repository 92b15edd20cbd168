#include "app/attachments/engine/attachment_exporter.h"
#include "app/attachments/engine/export_journal.h"
#include "app/attachments/states/export_sheet_controller.h"
#include "app/utils/private_staging_folder.h"
#include "app/services/refused_attachment_type_error.h"

#include "tests/support/event_recorder.h"
#include "tests/support/export_fakes.h"
#include "tests/support/fake_desktop_files.h"
#include "tests/support/await_task.h"

#include "app_localizations_en.h"
#include "tests/support/test_files.h"
#include "tests/support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace mervanta;
using namespace mervanta::test;

// failedExports has a Script column, and QTest moves column values through Qt's meta-type system.
// The macro specialises a Qt template, so it has to stand at global scope, ahead of the unnamed
// namespace.
Q_DECLARE_METATYPE(FakeAttachmentSource::Script)

namespace {

// The harness hands this catalogue to the exporter and the tests take their expected texts from
// it, so a reworded message needs no change in the tests that compare against it.
const AppLocalizationsEn& english()
{
    // Static, because the function returns a reference that has to outlive the call.
    static const AppLocalizationsEn en;
    return en;
}

// Subfolders are left out of the list, so a test may keep a folder inside the one it checks.
QStringList filesIn(const QString& folder)
{
    // Hidden files count too, so a leftover under a dot name would make a comparison fail.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Plain character order: "a (1).txt" comes before "a.txt" because a space sorts before a dot.
    // Expected lists have to be written in that order.
    names.sort();
    return names;
}

// Every part of an export around one exporter, with the export folder set
// and the warning switched off unless a test says otherwise.
struct Harness {
    // The export folder and the profile are separate temporary folders, so the journal's own file
    // never shows up in filesIn(folder.path()).
    QTemporaryDir folder;
    FakeExportPreferences preferences;
    FakeExportPrompts prompts;
    FakeAttachmentSource source;
    // Neither this nor the event recorder is handed to the exporter or the sheets by the harness;
    // the tests set its answers and read back what it was asked.
    FakeDesktopFiles desktop;
    EventRecorder events;
    // The location is read when the controller asks for it, not when the harness is built, so a
    // test may change the preference later. The lambda holds `this`, so a Harness has to stay
    // where it was built.
    ExportSheetController sheets{[this] { return preferences.location; }};
    QTemporaryDir profile;
    ExportJournal journal{profile.filePath(QStringLiteral("exports-in-progress.json"))};
    // Declared last on purpose: members are built in order of declaration and destroyed in
    // reverse, so everything the exporter is given exists before it and outlives it.
    AttachmentExporter exporter{{preferences, prompts, source, sheets,
                                 []() -> const AppLocalizations& { return english(); }, &journal}};

    Harness()
    {
        preferences.required = false;
        preferences.location = folder.path();
        // A controller that is not attached shows and logs nothing, as the end of sheetSequences
        // checks, so without this the sheet checks would find empty lists.
        sheets.setAttached(true);
    }

    // Oldest sheet first: a progress sheet opened above a success sheet gives {"success",
    // "exporting"}.
    QStringList sheetStates() const
    {
        QStringList states;
        for (const QVariant& sheet : sheets.sheets()) {
            states << sheet.toMap().value("sheetState").toString();
        }
        return states;
    }

    // Every call makes a new id, so the same name can be registered several times, which is how
    // the tests get clashing file names. The script decides how the source plays the export; by
    // default it completes.
    QUuid ready(const QString& name, FakeAttachmentSource::Script script = FakeAttachmentSource::Script::complete)
    {
        const QUuid id = QUuid::createUuid();
        source.addReady(id, name, script);
        return id;
    }

    // Only for ids that came from ready(): the stored state is dereferenced unchecked, and a
    // pending, absent or unknown attachment has none.
    Attachment::Stored stored(const QUuid& id) const { return *source.states.value(id).stored(); }

    // The folders of the exports the journal notes.
    QStringList journalled() const
    {
        QStringList folders;
        for (const ExportJournal::Entry& entry : journal.entries()) {
            folders << entry.folder;
        }
        return folders;
    }
    // Whether a file of the profile folder holds `text`.
    bool profileHolds(const QString& text) const
    {
        // Walks subfolders, hidden and system entries as well, so the text is found wherever below
        // the profile it was written.
        QDirIterator files(profile.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            if (contentsOf(files.next()).contains(text.toUtf8())) {
                return true;
            }
        }
        return false;
    }

    // Runs the event loop until no sheet says "exporting" any more.
    bool settle()
    {
        // Also true at once when there is no sheet at all, so it does not prove that an outcome
        // was shown; tests compare sheetStates() afterwards for that. The result has to be checked
        // by the caller.
        return spinUntil([this] { return !sheetStates().contains(QStringLiteral("exporting")); });
    }
};

} // namespace

// QTest runs each private slot as a test, and a slot whose name ends in _data fills the rows for
// the slot it is named after. A failed check returns from its slot at once, so anything
// process-wide has to be restored before a check can fail.
class AttachmentExportTest : public QObject {
    Q_OBJECT

private slots:
    // The existing a.txt keeps its name and the three exports take the next free numbers, put
    // before the extension: (1), (2) and (3).
    void threeOfTheSameNameBesideAnExistingFile()
    {
        Harness h;
        QFile existing(h.folder.filePath("a.txt"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        awaitTask(h.exporter.exportAttachments({h.ready("a.txt"), h.ready("a.txt"), h.ready("a.txt")}));
        QCOMPARE(filesIn(h.folder.path()), (QStringList{"a (1).txt", "a (2).txt", "a (3).txt", "a.txt"}));
        // The user's own file is neither overwritten nor renamed.
        QCOMPARE(contentsOf(h.folder.filePath("a.txt")), QByteArray("mine"));
        // The contents follow the attachment's name, not the name it was written under, so this
        // shows that a real export filled the numbered file.
        QCOMPARE(contentsOf(h.folder.filePath("a (3).txt")), QByteArray("contents of a.txt"));
        QCOMPARE(h.sheetStates(), QStringList{"success"});
        const QVariantMap sheet = h.sheets.sheets().first().toMap();
        // An export of several reports the folder they went to and is marked as multiple.
        QCOMPARE(sheet.value("directoryPath").toString(), h.folder.path());
        QVERIFY(sheet.value("multiple").toBool());
    }

    // The exports run side by side: every one starts before the first ends.
    void threeOfTheSameNameIntoAnEmptyFolder()
    {
        Harness h;
        awaitTask(h.exporter.exportAttachments({h.ready("a.txt"), h.ready("a.txt"), h.ready("a.txt")}));
        // With nothing in the way the first export gets the plain name, so three files need only
        // the numbers 1 and 2.
        QCOMPARE(filesIn(h.folder.path()), (QStringList{"a (1).txt", "a (2).txt", "a.txt"}));
        // Two entries for each of the three exports. Run one after another, the second entry would
        // not be a start and the loop below would fail at i = 1.
        QCOMPARE(h.source.journal.size(), 6);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(h.source.journal.at(i).startsWith("start "), qPrintable(h.source.journal.join(", ")));
        }
        // One event for the progress sheet and one for the outcome, for the whole batch and not
        // for each file.
        QCOMPARE(h.events.names(), (QStringList{"export_result_shown", "export_result_shown"}));
        QCOMPARE(EventRecorder::detail(h.events.events.at(0), "state").toString(), QStringLiteral("exporting"));
        QCOMPARE(EventRecorder::detail(h.events.events.at(1), "state").toString(), QStringLiteral("success"));
        // The complete list of details: neither a path nor a file name is logged with a shown
        // sheet.
        QCOMPARE(EventRecorder::keys(h.events.events.at(1)), (QStringList{"state", "multiple"}));
        QCOMPARE(h.events.events.at(1).category, LogCategory::media);
        QCOMPARE(h.events.events.at(1).screen, std::optional<QString>("export_result"));
    }

    // One attachment that is not ready fails the whole export; the others
    // are still written.
    void aNotReadyAttachmentFailsTheExportOfSeveral()
    {
        Harness h;
        const QUuid pending = QUuid::createUuid();
        h.source.addState(pending, Attachment{Attachment::Pending{1, 10}});
        // Never added to the source, so the export meets an id it has no state for, beside one
        // that is known but still pending.
        const QUuid unknown = QUuid::createUuid();
        awaitTask(h.exporter.exportAttachments({h.ready("one.pdf"), pending, unknown, h.ready("two.pdf")}));
        QCOMPARE(filesIn(h.folder.path()), (QStringList{"one.pdf", "two.pdf"}));
        // Two attachments were not ready, yet a single sheet tells of the failure.
        QCOMPARE(h.sheetStates(), QStringList{"failure"});
    }

    // The name comes from the other side and tries to climb two folders up. Only its last
    // component is used, so "../../x" is written as "x" in the export folder.
    void aPeersNameNeverLeavesTheFolder()
    {
        Harness h;
        QVERIFY(QDir(h.folder.path()).mkpath("exports"));
        // The export folder is put one level below the temporary folder, so that the level above
        // it can be checked as well.
        h.preferences.location = h.folder.filePath("exports");
        awaitTask(h.exporter.exportAttachment(h.stored(h.ready("../../x")), false, true));
        QVERIFY(h.settle());
        QCOMPARE(filesIn(h.folder.filePath("exports")), QStringList{"x"});
        // The folder "exports" itself is not listed, since filesIn() leaves folders out; an empty
        // list means no file landed beside it.
        QCOMPARE(filesIn(h.folder.path()), QStringList());
        const QVariantMap sheet = h.sheets.sheets().first().toMap();
        QCOMPARE(sheet.value("sheetState").toString(), QStringLiteral("success"));
        QCOMPARE(sheet.value("filePath").toString(), h.folder.filePath("exports/x"));
        QVERIFY(!sheet.value("multiple").toBool());
    }

    // Without the warning and with a folder set nothing is asked; without a
    // folder the picker asks every time.
    void questionsFollowThePreferences()
    {
        Harness h;
        awaitTask(h.exporter.exportAttachments({h.ready("a.txt")}));
        // The harness switched the warning off and set a folder, so neither question has a reason
        // to come up.
        QCOMPARE(h.prompts.confirmations.size(), 0);
        QCOMPARE(h.prompts.picks, 0);

        QTemporaryDir picked;
        // An empty location stands for no preferred folder. Two exports then give two picks: the
        // first answer is not kept for the second.
        h.preferences.location.clear();
        h.prompts.pickAnswer = picked.path();
        awaitTask(h.exporter.exportAttachments({h.ready("b.txt")}));
        awaitTask(h.exporter.exportAttachments({h.ready("c.txt")}));
        QCOMPARE(h.prompts.picks, 2);
        QCOMPARE(filesIn(picked.path()), (QStringList{"b.txt", "c.txt"}));

        h.preferences.location = h.folder.path();
        // With the third argument true the picker comes up although a location is set again, and
        // its answer wins over the preference: the count goes from 2 to 3 and the picked path is
        // returned.
        QCOMPARE(awaitTask(h.exporter.runConfirmations(false, true, true)), std::optional<QString>(picked.path()));
        QCOMPARE(h.prompts.picks, 3);
    }

    // An exported file holds plain content: it is its owner's alone unless
    // the user chose its folder, as the preferred one or in the picker.
    void exportedFilesAreTheOwnersUnlessTheUserChoseTheFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("several");
        QTest::addColumn<int>("permissions");
        // Two counts times three kinds of folder make six rows, because one attachment and several
        // go through different calls of the exporter and both have to keep the rule.
        for (const bool several : {false, true}) {
            const char* count = several ? "several" : "one";
            // Octal modes: 0600 is read and write for the owner alone, while 0644 is what the
            // umask of 022 set in the test leaves of 0666.
            QTest::addRow("default folder, %s", count) << "default" << several << 0600;
            QTest::addRow("preferred folder the user chose, %s", count) << "chosen" << several << 0644;
            QTest::addRow("picked folder, %s", count) << "picked" << several << 0644;
        }
    }
    // "default" and "chosen" use the same folder and differ only in locationChosen, so the
    // difference in mode can only come from that flag; "picked" clears the location to bring up
    // the picker.
    void exportedFilesAreTheOwnersUnlessTheUserChoseTheFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, several);
        QFETCH(int, permissions);
        Harness h;
        QTemporaryDir picked;
        h.preferences.locationChosen = folder == QLatin1String("chosen");
        if (folder == QLatin1String("picked")) {
            h.preferences.location.clear();
            h.prompts.pickAnswer = picked.path();
        }
        const QString target = folder == QLatin1String("picked") ? picked.path() : h.folder.path();
        // The umask belongs to the whole process. It is pinned so that the expected modes do not
        // depend on the environment, and put back before the first check, which could leave the
        // slot early.
        const mode_t before = ::umask(022);
        if (several) {
            awaitTask(h.exporter.exportAttachments({h.ready("a.txt")}));
        } else {
            awaitTask(h.exporter.exportAttachment(h.stored(h.ready("a.txt")), false, true));
        }
        ::umask(before);
        QVERIFY(h.settle());
        QCOMPARE(h.sheetStates(), QStringList{"success"});
        struct stat info {};
        // lstat does not follow a symbolic link, so the mode is that of the entry in the folder
        // itself.
        QCOMPARE(::lstat(QFile::encodeName(target + QStringLiteral("/a.txt")).constData(), &info), 0);
        // The mask drops the file type and keeps the permission bits along with setuid, setgid and
        // sticky, so none of these may be set either.
        QCOMPARE(int(info.st_mode & 07777), permissions);
    }

    // A file another feature writes itself (the problem report) goes where
    // the same questions say, with the same rule of who may read it; a
    // question the user turns down gives nothing.
    void destinationOfAFeaturesOwnFile_data()
    {
        // `given` tells whether a destination comes back at all. Where it is false, ownerOnly is
        // never looked at and its value means nothing.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("given");
        QTest::addColumn<bool>("ownerOnly");
        QTest::addRow("default folder") << "default" << true << true << true;
        QTest::addRow("preferred folder the user chose") << "chosen" << true << true << false;
        QTest::addRow("picked folder") << "picked" << true << true << false;
        QTest::addRow("picker cancelled") << "cancelled" << true << false << false;
        QTest::addRow("warning turned down") << "default" << false << false << false;
    }
    // Follows the questions up to the answer only: no attachment is registered and no export is
    // started.
    void destinationOfAFeaturesOwnFile()
    {
        QFETCH(QString, folder);
        QFETCH(bool, confirmed);
        QFETCH(bool, given);
        QFETCH(bool, ownerOnly);
        Harness h;
        QTemporaryDir picked;
        // The warning is on in every row, so exactly one confirmation is expected, also where the
        // picker is cancelled after it.
        h.preferences.required = true;
        h.prompts.confirmAnswer = confirmed;
        h.preferences.locationChosen = folder == QLatin1String("chosen");
        if (folder == QLatin1String("picked") || folder == QLatin1String("cancelled")) {
            // Without a location the folder has to come from the picker; an answer that is reset
            // stands for the user cancelling it.
            h.preferences.location.clear();
            if (folder == QLatin1String("picked"))
                h.prompts.pickAnswer = picked.path();
            else
                h.prompts.pickAnswer.reset();
        }
        const std::optional<ExportDestination> destination = awaitTask(h.exporter.chooseDestination(false, true, false));
        QCOMPARE(h.prompts.confirmations.size(), 1);
        QCOMPARE(h.prompts.confirmations.first().message, english().exportAttachmentNoticeShort());
        QCOMPARE(destination.has_value(), given);
        // A question turned down gives an empty optional, which the checks below must not
        // dereference.
        if (!given)
            return;
        QCOMPARE(destination->folder, folder == QLatin1String("picked") ? picked.path() : h.folder.path());
        // Only the default folder, which the user never chose, asks for a file of the owner's
        // alone.
        QCOMPARE(destination->mode == ExportFileMode::ownerOnly, ownerOnly);
    }

    // The journal notes an export while it runs, whatever its outcome, so
    // that the next start can clean up after a kill; the profile keeps the
    // folder, never the file's name.
    void theJournalNotesTheRunningExports()
    {
        Harness h;
        awaitTask(h.exporter.exportAttachment(h.stored(h.ready("planted-a.txt")), false, true));
        // The awaited task has ended but the export is still running, so its entry is there.
        // Calling settle() first would let the entry go before it is seen.
        QCOMPARE(h.journalled(), QStringList{h.folder.path()});
        struct stat reservation {};
        // The file already exists under its final name while the export runs, and the entry
        // carries its inode number. That identifies the file without its name having to be written
        // down.
        QCOMPARE(::stat(QFile::encodeName(h.folder.filePath("planted-a.txt")).constData(), &reservation), 0);
        QCOMPARE(h.journal.entries().first().inode, reservation.st_ino);
        // The file is called "planted-a.txt" so that its name can be searched for without matching
        // anything else.
        QVERIFY(!h.profileHolds(QStringLiteral("planted")));
        QVERIFY(h.settle());
        // Once the last running export ends, the journal's file is removed and not left behind
        // empty.
        QVERIFY(!QFileInfo::exists(h.journal.file()));
        // The folder is still known after the entry that named it has gone.
        QCOMPARE(h.journal.exportFolders(), QStringList{h.folder.path()});

        using S = FakeAttachmentSource::Script;
        // A failing export is noted just like a successful one, and settle() then waits for its
        // entry to be cleared.
        awaitTask(h.exporter.exportAttachment(h.stored(h.ready("b.txt", S::errorItem)), false, true));
        QCOMPARE(h.journalled(), QStringList{h.folder.path()});
        QVERIFY(h.settle());
        awaitTask(h.exporter.exportAttachment(h.stored(h.ready("c.txt", S::throwOnStart)), false, true));
        awaitTask(h.exporter.exportAttachments({h.ready("d.txt"), h.ready("e.txt", S::streamFailure)}));
        // This is the fake source's own log of the exports and not the export journal in
        // h.journal; it covers all five exports above.
        QCOMPARE(h.source.journal.size(), 8);
        QVERIFY(!QFileInfo::exists(h.journal.file()));
    }

    // Asks the questions without exporting anything: first the short notice with the box ticked,
    // then the long message with the box left alone.
    void theWarningAndItsBox()
    {
        Harness h;
        h.preferences.required = true;
        h.prompts.tickDontShowAgain = true;
        QCOMPARE(awaitTask(h.exporter.runConfirmations(false, true)), std::optional<QString>(h.folder.path()));
        QCOMPARE(h.prompts.confirmations.size(), 1);
        const auto& asked = h.prompts.confirmations.first();
        QCOMPARE(asked.title, QStringLiteral("Export Attachment Confirmation"));
        QCOMPARE(asked.message, english().exportAttachmentNoticeShort());
        QCOMPARE(asked.confirmLabel, QStringLiteral("Confirm"));
        QCOMPARE(asked.cancelLabel, QStringLiteral("Cancel"));
        QCOMPARE(asked.dontShowAgainLabel, QStringLiteral("Don't show again"));
        // The choice may be stored after the confirmations have returned, so the test waits for
        // it. The stored `false` means that the warning is no longer required.
        QVERIFY(spinUntil([&] { return !h.preferences.stored.isEmpty(); }));
        QCOMPARE(h.preferences.stored, QList<bool>{false});

        // Set again so that the second warning comes up whatever the ticked box left in the
        // preferences.
        h.preferences.required = true;
        h.prompts.tickDontShowAgain = false;
        awaitTask(h.exporter.runConfirmations(true, false));
        QCOMPARE(h.prompts.confirmations.last().message, english().attachmentMustBeExported());
    }

    // Stopping at a question ends silently: no sheet, no event, no file.
    void stoppingEndsSilently()
    {
        // Three ways to stop: the warning turned down for an export, the same for a share, and the
        // warning accepted but the picker cancelled.
        Harness h;
        h.preferences.required = true;
        h.prompts.confirmAnswer = false;
        awaitTask(h.exporter.exportAttachments({h.ready("a.txt")}));
        awaitTask(h.exporter.shareAttachment(h.stored(h.ready("b.txt"))));
        h.prompts.confirmAnswer = true;
        h.preferences.location.clear();
        h.prompts.pickAnswer.reset();
        awaitTask(h.exporter.exportAttachment(h.stored(h.ready("c.txt")), false, true));
        QCOMPARE(h.sheets.sheets().size(), 0);
        QCOMPARE(h.events.events.size(), 0);
        // The source was never asked for a byte, so the exports ended before they began.
        QCOMPARE(h.source.journal.size(), 0);
        // Only the third export has no location and reaches the picker.
        QCOMPARE(h.prompts.picks, 1);
    }

    // The event name depends on how the export broke. An error item or an early close gives a name
    // ending in "failed"; a broken stream or a refusal at the start gives one ending in
    // "stream_error". A share puts "export_for_share" in front, so a share whose stream fails logs
    // "export_for_share_stream_error".
    void failedExports_data()
    {
        QTest::addColumn<FakeAttachmentSource::Script>("script");
        QTest::addColumn<bool>("share");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("errorType");
        QTest::addColumn<QString>("error");
        using S = FakeAttachmentSource::Script;
        QTest::newRow("error item") << S::errorItem << false << "export_failed" << "AttachmentReadError"
                                    << "io: disk full";
        QTest::newRow("stream failure") << S::streamFailure << false << "export_stream_error" << "CoreError"
                                        << "core went away";
        // Closing early raises no error object, so the logged type is "String" and the error is a
        // fixed text.
        QTest::newRow("closed before done") << S::closeEarly << false << "export_failed" << "String"
                                            << "stream closed before completion";
        QTest::newRow("refused at start") << S::throwOnStart << false << "export_stream_error" << "CoreError"
                                          << "attachment disposed";
        QTest::newRow("share, error item") << S::errorItem << true << "export_for_share_failed"
                                           << "AttachmentReadError" << "io: disk full";
        QTest::newRow("share, stream failure") << S::streamFailure << true << "export_for_share_stream_error"
                                               << "CoreError" << "core went away";
        QTest::newRow("share, closed before done") << S::closeEarly << true << "export_for_share_failed" << "String"
                                                   << "stream closed before completion";
    }
    // A failed single export logs its event with the details in order,
    // removes its file and ends with the failure sheet, never hanging on
    // the progress sheet.
    void failedExports()
    {
        QFETCH(FakeAttachmentSource::Script, script);
        QFETCH(bool, share);
        QFETCH(QString, event);
        QFETCH(QString, errorType);
        QFETCH(QString, error);
        Harness h;
        const Attachment::Stored attachment = h.stored(h.ready("report.pdf", script));
        if (share) {
            awaitTask(h.exporter.shareAttachment(attachment));
        } else {
            awaitTask(h.exporter.exportAttachment(attachment, false, true));
        }
        // The task may end with the progress sheet still up; waiting here is also what catches an
        // export that hangs on it.
        QVERIFY(h.settle());
        QCOMPARE(h.sheetStates(), QStringList{"failure"});
        // In this order: the progress sheet, the failure itself, then the failure sheet.
        QCOMPARE(h.events.names(), (QStringList{"export_result_shown", event, "export_result_shown"}));
        const auto& logged = h.events.events.at(1);
        QCOMPARE(logged.category, LogCategory::error);
        QCOMPARE(logged.screen, std::optional<QString>("export"));
        QCOMPARE(EventRecorder::keys(logged),
                 (QStringList{"path", "fileExists", "directoryExists", "errorType", "error"}));
        QCOMPARE(EventRecorder::detail(logged, "path").toString(), h.folder.filePath("report.pdf"));
        // The file still exists when the event is logged, yet the folder is empty at the end: the
        // details are gathered before the unfinished file is removed.
        QCOMPARE(EventRecorder::detail(logged, "fileExists").toBool(), true);
        QCOMPARE(EventRecorder::detail(logged, "directoryExists").toBool(), true);
        QCOMPARE(EventRecorder::detail(logged, "errorType").toString(), errorType);
        QCOMPARE(EventRecorder::detail(logged, "error").toString(), error);
        QCOMPARE(filesIn(h.folder.path()), QStringList());
        // A share that fails hands nothing to the desktop, not even an empty list.
        QVERIFY(h.desktop.shared.isEmpty());
    }

    // A share of several hands on only the files that were written.
    void sharingSeveralSharesOnlyTheSuccessfulOnes()
    {
        Harness h;
        using S = FakeAttachmentSource::Script;
        const QUuid pending = QUuid::createUuid();
        h.source.addState(pending, Attachment{Attachment::Absent{}});
        // Of five attachments only a.jpg and d.jpg complete; one reports an error, one is absent
        // and one closes early.
        awaitTask(h.exporter.shareAttachments(
            {h.ready("a.jpg"), h.ready("b.jpg", S::errorItem), pending, h.ready("c.jpg", S::closeEarly),
             h.ready("d.jpg")}));
        // The files go to the desktop in one call with both paths, not in one call for each file.
        QCOMPARE(h.desktop.shared.size(), 1);
        QCOMPARE(h.desktop.shared.first(), (QStringList{h.folder.filePath("a.jpg"), h.folder.filePath("d.jpg")}));
        // The progress sheet goes away without an outcome sheet, as the desktop takes over from
        // there.
        QCOMPARE(h.sheetStates(), QStringList());
        QCOMPARE(filesIn(h.folder.path()), (QStringList{"a.jpg", "d.jpg"}));
        // One event for the progress sheet and one for each of the two exports that broke. The
        // absent attachment logs no failure of its own.
        QCOMPARE(h.events.names(), (QStringList{"export_result_shown", "export_for_share_failed",
                                                "export_for_share_failed"}));
    }

    // With no file written there is nothing to hand on, so the share ends with the failure sheet
    // and the desktop is not called.
    void sharingSeveralThatAllFailShowsTheFailure()
    {
        Harness h;
        awaitTask(h.exporter.shareAttachments({h.ready("a.jpg", FakeAttachmentSource::Script::streamFailure)}));
        QVERIFY(h.desktop.shared.isEmpty());
        QCOMPARE(h.sheetStates(), QStringList{"failure"});
    }

    void sharingOne()
    {
        Harness h;
        awaitTask(h.exporter.shareAttachment(h.stored(h.ready("a.jpg"))));
        // The files are handed on after the awaited task may have ended, so the test waits for the
        // call itself.
        QVERIFY(spinUntil([&] { return !h.desktop.shared.isEmpty(); }));
        QCOMPARE(h.desktop.shared.first(), QStringList{h.folder.filePath("a.jpg")});
        QCOMPARE(h.sheetStates(), QStringList());
    }

    // The file bubble's export of a file too big for the app: the long
    // warning, then the exported file opens.
    void tooBigExportOpensTheFile()
    {
        Harness h;
        h.preferences.required = true;
        // In these tests a true second argument goes with opening the written file, and no success
        // sheet is left up when that is done.
        awaitTask(h.exporter.exportAttachment(h.stored(h.ready("film.mkv")), true, false, true));
        QCOMPARE(h.prompts.confirmations.first().message, english().attachmentMustBeExported());
        QVERIFY(spinUntil([&] { return !h.desktop.openedFiles.isEmpty(); }));
        QCOMPARE(h.desktop.openedFiles, QStringList{h.folder.filePath("film.mkv")});
        QCOMPARE(h.sheetStates(), QStringList());
    }

    // The export itself succeeded, so a desktop that finds no program for the file leads to a log
    // entry and not to a failure sheet.
    void aFailedOpenIsOnlyLogged()
    {
        Harness h;
        h.desktop.openResult = {DesktopFiles::OpenResult::Type::noAppToOpen, QStringLiteral("nothing opens .mkv")};
        awaitTask(h.exporter.exportAttachment(h.stored(h.ready("film.mkv")), true, true));
        QVERIFY(spinUntil([&] { return h.events.names().contains("export_open_failed"); }));
        const auto& logged = h.events.events.last();
        QCOMPARE(EventRecorder::detail(logged, "errorType").toString(), QStringLiteral("String"));
        // The error text is the name of the result type, a colon and the desktop's message.
        QCOMPARE(EventRecorder::detail(logged, "error").toString(), QStringLiteral("noAppToOpen: nothing opens .mkv"));
        // The exported file is kept although it could not be opened.
        QCOMPARE(EventRecorder::detail(logged, "fileExists").toBool(), true);
        QCOMPARE(h.sheetStates(), QStringList());
    }

    // A program is exported but never handed to its default program.
    void exportedLaunchersAreNotOpened()
    {
        Harness h;
        awaitTask(h.exporter.exportAttachment(h.stored(h.ready("setup.exe")), true, true));
        QVERIFY(h.settle());
        // settle() is also true while no sheet is up yet, so the test waits for one to appear as
        // well.
        QVERIFY(spinUntil([&] { return !h.sheets.sheets().isEmpty(); }));
        // Where film.mkv is opened and leaves no sheet, a program gets the success sheet, so the
        // user still learns that it was exported.
        QCOMPARE(h.sheetStates(), QStringList{"success"});
        QVERIFY(h.desktop.openedFiles.isEmpty());
        QVERIFY(QFileInfo::exists(h.folder.filePath("setup.exe")));
    }

    void theOpenFolderLink()
    {
        Harness h;
        QTemporaryDir chosen;
        h.preferences.location.clear();
        h.prompts.pickAnswer = chosen.path();
        awaitTask(h.exporter.exportAttachment(h.stored(h.ready("a.txt")), false, true));
        QVERIFY(h.settle());
        const int id = h.sheets.sheets().first().toMap().value("sheetId").toInt();
        h.sheets.openFolder(id);
        // The preferred location is empty here, so the folder can only have come from the sheet.
        QCOMPARE(h.desktop.openedFolders, QStringList{chosen.path()});
        QCOMPARE(h.events.events.last().event, QStringLiteral("open_export_folder"));
        QCOMPARE(h.events.events.last().category, LogCategory::userAction);
        QCOMPARE(EventRecorder::detail(h.events.events.last(), "path").toString(), chosen.path());

        // A sheet without a folder opens the preferred one.
        h.preferences.location = h.folder.path();
        h.sheets.show(ExportResultState::success, QStringLiteral("/x/y"));
        // An outcome sheet stays the held one after it is shown, so its id can be read here;
        // value() would throw if nothing were held.
        h.sheets.openFolder(h.sheets.heldSheet().value());
        QCOMPARE(h.desktop.openedFolders.last(), h.folder.path());
    }

    // Covers the three outcomes in turn: a type that is refused, a warning turned down and a
    // warning accepted. Only the refusal throws; turning the warning down simply returns.
    void confirmOpeningExternally()
    {
        Harness h;
        h.preferences.required = true;
        try {
            awaitTask(h.exporter.confirmOpenAttachmentExternally("run.sh", "echo"));
            // Reached only if nothing was thrown. QFAIL ends the test here.
            QFAIL("a script was handed to its default program");
        } catch (const RefusedAttachmentTypeError& refused) {
            // The user is told, in the catalogue's words, to export it.
            QCOMPARE(refused.message(), english().attachmentOpenRefused(QStringLiteral("run.sh")));
        }
        // The refusal comes before the warning, so the user is not asked about something that will
        // not happen.
        QCOMPARE(h.prompts.confirmations.size(), 0);

        h.prompts.confirmAnswer = false;
        awaitTask(h.exporter.confirmOpenAttachmentExternally("clip.mp4", "frames"));
        QCOMPARE(h.prompts.confirmations.size(), 1);
        QCOMPARE(h.prompts.confirmations.first().message, english().exportAttachmentNoticeShort());
        QVERIFY(h.desktop.openedFiles.isEmpty());

        h.prompts.confirmAnswer = true;
        awaitTask(h.exporter.confirmOpenAttachmentExternally("clip.mp4", "frames"));
        QCOMPARE(h.desktop.openedFiles.size(), 1);
        QCOMPARE(contentsOf(h.desktop.openedFiles.first()), QByteArray("frames"));
        // The staging folder is shared by the whole process and outlives the harness, so the copy
        // is removed here.
        PrivateStagingFolder::instance().removeStaged();
    }

    // What an external open writes, with the warning on and accepted: the
    // last name component only, inside the private staging folder; types
    // that can run code are refused before anything is asked or written; a
    // cancelled warning writes nothing.
    void externalOpenNames_data()
    {
        // An empty `written` means that no file may appear, either because the type is refused or
        // because the warning was cancelled.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("written");
        QTest::newRow("parent folders") << "../../x.pdf" << true << "x.pdf";
        QTest::newRow("absolute") << "/etc/x.pdf" << true << "x.pdf";
        QTest::newRow("launcher") << "x.desktop" << true << "";
        QTest::newRow("script") << "run.sh" << true << "";
        QTest::newRow("cancelled") << "x.pdf" << false << "";
        // U+202E makes the text after it display from right to left, so this name would look like
        // "xtxt.pdf". It is taken out before writing. The escape takes exactly four hex digits, so
        // the "f" after it belongs to the name.
        QTest::newRow("direction override") << QString::fromUtf8("x\u202Efdp.txt") << true << "xfdp.txt";
        // Without the invisible joiner the name is "x.desktop", so the type has to be judged after
        // such characters are gone.
        QTest::newRow("launcher behind a zero-width joiner") << QString::fromUtf8("x.desk\u200Dtop") << true << "";
    }
    void externalOpenNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, confirm);
        QFETCH(QString, written);
        Harness h;
        h.preferences.required = true;
        h.prompts.confirmAnswer = confirm;
        const QString root = PrivateStagingFolder::instance().root();
        const auto filesUnderRoot = [&root] {
            QStringList files;
            QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            // The root's lock file is no copy.
            files.removeAll(root + QLatin1Char('/') + QLatin1String(PrivateStagingFolder::lockFileName));
            return files;
        };
        // Counts only what this call adds, so copies that were already in the staging folder do
        // not disturb the result.
        const QStringList before = filesUnderRoot();
        bool refused = false;
        try {
            awaitTask(h.exporter.confirmOpenAttachmentExternally(name, "%PDF-1.4 canary"));
        } catch (const RefusedAttachmentTypeError&) {
            refused = true;
        }
        QStringList added = filesUnderRoot();
        for (const QString& file : before)
            added.removeAll(file);
        if (written.isEmpty()) {
            QVERIFY(added.isEmpty());
            QVERIFY(h.desktop.openedFiles.isEmpty());
            // Among the rows that write nothing, those with an accepting user are the refused
            // types and the one with confirm = false is the cancelled warning. So `refused` has to
            // equal `confirm`.
            QCOMPARE(refused, confirm);
            // A refusal asks nothing, while a cancelled warning was asked exactly once.
            QCOMPARE(h.prompts.confirmations.size(), refused ? 0 : 1);
        } else {
            QCOMPARE(added.size(), 1);
            QCOMPARE(QFileInfo(added.first()).fileName(), written);
            // The slash at the end keeps a neighbouring folder whose name merely starts like the
            // root's from passing.
            QVERIFY(QFileInfo(added.first()).absoluteFilePath().startsWith(QDir(root).absolutePath() + '/'));
            // The desktop gets the path of the staged copy itself.
            QCOMPARE(h.desktop.openedFiles, added);
            QCOMPARE(contentsOf(added.first()), QByteArray("%PDF-1.4 canary"));
        }
        PrivateStagingFolder::instance().removeStaged();
    }

    // The sheets: an outcome replaces the held sheet; a new progress sheet
    // opens above a success sheet that is still open.
    void sheetSequences()
    {
        // Drives the controller directly, without an export. At most one sheet is held: the one
        // that the next outcome replaces and that dismiss() closes.
        Harness h;
        auto& s = h.sheets;
        s.show(ExportResultState::exporting);
        s.show(ExportResultState::success, QStringLiteral("/f/a.txt"), QStringLiteral("/f"));
        QCOMPARE(h.sheetStates(), QStringList{"success"});
        s.show(ExportResultState::exporting);
        QCOMPARE(h.sheetStates(), (QStringList{"success", "exporting"}));
        s.show(ExportResultState::failure);
        QCOMPARE(h.sheetStates(), (QStringList{"success", "failure"}));
        s.dismiss();
        QCOMPARE(h.sheetStates(), QStringList{"success"});
        // The first dismiss released the hold along with the failure sheet, so a second one finds
        // nothing to close and the older success sheet stays.
        s.dismiss();
        QCOMPARE(h.sheetStates(), QStringList{"success"});

        // Closing the held sheet by hand releases the hold; closing an
        // older one leaves its successor held.
        s.show(ExportResultState::exporting);
        // The list now has the old success sheet first and the new progress sheet after it; the
        // ids are read before closing, since closing changes the list.
        const int older = s.sheets().first().toMap().value("sheetId").toInt();
        const int held = s.heldSheet().value();
        s.sheetClosed(older);
        QCOMPARE(s.heldSheet(), std::optional<int>(held));
        s.sheetClosed(held);
        QVERIFY(!s.heldSheet());
        QCOMPARE(h.sheetStates(), QStringList());

        // Without the window's sheet host nothing is shown or logged.
        s.setAttached(false);
        // Remembers the count from the steps above, so that only an event from the following
        // show() would make the last check fail.
        const qsizetype logged = h.events.events.size();
        s.show(ExportResultState::failure);
        QCOMPARE(h.sheetStates(), QStringList());
        QCOMPARE(h.events.events.size(), logged);
    }
};

// The test class is declared in this source file, so its moc output has to be included after it.
MERVANTA_TEST_GUILESS_MAIN(AttachmentExportTest)
#include "tst_attachment_export.moc"
