// The problem report: its text, the archive around it, the progress and
// the share origin; the three ways of sending over fake services (the
// private staging folder of each report emptied on every path, the
// contact path's order and its single send for a repeated "completed");
// and over the real local core, that the log extract carries none of the
// user's secrets.

#include "api/app/app.h"
#include "api/async/stream_state.h"
#include "api/errors/state_error.h"
#include "api/settings/settings_storage_calls.h"
#include "app/settings/engine/problem_report.h"
#include "app/settings/states/report_state.h"
#include "tests/support/await_task.h"
#include "tests/support/local_accounts.h"
#include "tests/support/session_settings.h"
#include "tests/support/test_registry.h"

#include "app_localizations.h"
#include "app/l10n/app_locale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <utime.h>
#include <zip.h>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::LocalAccounts;

namespace problem_report_test {

// The fixed answer of the fake facts service. Description is not set here, so the tests see the
// struct's own default for it. The aliases matter beyond the text test: the contact path checks
// for "User [a, b]", which is the first line they produce.
ProblemReportFacts reportSampleFacts()
{
    ProblemReportFacts facts;
    facts.aliases = {QStringLiteral("a"), QStringLiteral("b")};
    facts.category = QStringLiteral("Other");
    facts.device = QStringLiteral("desk-1");
    facts.os = QStringLiteral("Debian GNU/Linux 12");
    facts.appVersion = QStringLiteral("1.2.3");
    facts.coreVersion = QStringLiteral("4.5.6");
    return facts;
}

// Writes a file with a chosen time and mode, so archive entries can be compared with known values.
// The time is set after the close because writing would move it to now. The mode goes through
// chmod, which the process umask does not narrow, unlike the mode of a newly created file. A
// failed check in here returns from this helper alone, with the test already marked as failed.
void writeReportFile(const QString& path, const QByteArray& bytes, time_t mtime, mode_t mode)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const struct utimbuf times{mtime, mtime};
    QCOMPARE(::utime(QFile::encodeName(path).constData(), &times), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The extraction, the hand-over, the picker and the store, recorded.
struct ReportFakes {
    // Holds everything the fakes write. It is deleted together with the fakes, after each test has
    // looked at what the page left behind.
    QTemporaryDir root;
    // Kept so that a test can push items or an error after the submission has started. Each
    // extraction replaces it with a new stream.
    std::shared_ptr<StreamState<ExtractLogsProgress>> extraction;
    QString extractPath;
    // File names in the order they were handed over. A zip is followed by the names of its
    // entries, so one list shows both what was sent and what was inside.
    QStringList handed;
    // Permissions of the report's folder as octal text, taken during the hand-over because the
    // folder is gone once the submission ends.
    QStringList stagingSeenAtHand;
    QStringList failures;
    // No value means the picker was left, false that it closed without a change, true that the
    // choice was changed.
    std::optional<bool> pickerAnswer = true;
    QStringList picked;
    std::shared_ptr<StreamState<Attachment>> saving;
    QStringList saved;
    QStringList sent;
    // When false, the extraction reports nothing until the test does so itself, which holds the
    // page in its busy state.
    bool finishExtractionAtOnce = true;

    QString stagingRoot() const { return root.filePath(QStringLiteral("staging")); }
    QStringList reportFolders() const
    {
        // A staging root that does not exist lists as empty, so a comparison with an empty list
        // holds both before the first report and after a clean-up.
        return QDir(stagingRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Builds the services a page runs on. The lambdas keep a pointer to this object, so the fakes
    // have to outlive the page and any work it leaves running; each test therefore declares them
    // before the page. The localizations are left unset for a test to fill in.
    ReportState::Services services()
    {
        ReportState::Services services;
        services.stagingRoot = stagingRoot();
        services.extractLogs = [this](const QString& path) {
            extractPath = path;
            extraction = StreamState<ExtractLogsProgress>::create();
            QFile file(path);
            // The file is written before any progress is reported, as the page may read it once
            // the last item arrives. Opening it creates no directories, so the page must have made
            // the report's folder by now. The literal is split because the 7 would otherwise be
            // read as part of the hex escape; 1 + 14 bytes give the length of 15.
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray("\xFD" "7zXZ log bytes", 15));
            // Each item is total, done and a finished flag: unknown total, then 2 of 4, then 4 of
            // 4. The stream itself is not closed, so it is the flag of the last item that lets the
            // submission go on.
            if (finishExtractionAtOnce) {
                extraction->addItem({0, 0, false});
                extraction->addItem({4, 2, false});
                extraction->addItem({4, 4, true});
            }
            return Stream<ExtractLogsProgress>(extraction);
        };
        services.facts = []() -> QCoro::Task<ProblemReportFacts> { co_return reportSampleFacts(); };
        // The path is taken by value so that it lives in the coroutine's own frame. All inspection
        // happens in here, while the archive and its folder still exist.
        services.hand = [this](QString path) -> QCoro::Task<void> {
            handed << QFileInfo(path).fileName();
            struct stat folder {};
            ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder);
            // The mask drops the file type bits and keeps the permission and special bits, so a
            // folder of mode 0700 is recorded as "700".
            stagingSeenAtHand << QString::number(int(folder.st_mode & 07777), 8);
            if (path.endsWith(QLatin1String(".zip"))) {
                QProcess unzip;
                // Lists the bare entry names, one per line, in archive order. The unzip program
                // has to be installed for the tests that look inside an archive.
                unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
                unzip.waitForFinished();
                // Trimmed first, since the newline after the last name would otherwise add an
                // empty entry to the list.
                handed << QString::fromUtf8(unzip.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
            }
            co_return;
        };
        services.pickContacts = [this](QPointer<AppRouter>,
                                       QPointer<ParticipantList> list) -> QCoro::Task<std::optional<bool>> {
            // Edits the page's own participant list, as a user in the picker would. With nobody
            // picked, the list is left untouched.
            if (!picked.isEmpty())
                list->setUids(picked);
            co_return pickerAnswer;
        };
        // Returns an open stream with nothing in it. The test decides when the store moves on,
        // which lets it look at the page between hand-over and completion.
        services.saveAttachment = [this](const QString& path) {
            saved << path;
            saving = StreamState<Attachment>::create();
            return Stream<Attachment>(saving);
        };
        // Adds two entries for each recipient, so the list shows the order across recipients as
        // well. Just the first line of the text is kept: section 0 to 0 of "User [a, b]\n\nProblem
        // category..." is "User [a, b]".
        services.sendToRecipient = [this](QString uid, AttachmentReady, QString text) -> QCoro::Task<void> {
            sent << QStringLiteral("attachment to ") + uid;
            sent << QStringLiteral("text to ") + uid + QStringLiteral(": ") + text.section(QLatin1Char('\n'), 0, 0);
            co_return;
        };
        services.showFailure = [this](const QString& text) { failures << text; };
        return services;
    }
};

// An upload as the store reports it, in the given state of completion. Each call makes a new id,
// so two "completed" items differ in id and the single send cannot depend on the ids being equal.
Attachment storedReportItem(CompletionStatus::Variants completion)
{
    Attachment::Stored stored{};
    stored.direction = AttachmentDirection::upload;
    stored.id = QUuid::createUuid();
    stored.completion.value = completion;
    return Attachment{stored};
}

} // namespace problem_report_test

using namespace problem_report_test;

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. No state is shared between them: each test builds its own fakes or
// folder.
class TestProblemReport : public QObject {
    Q_OBJECT

private slots:
    void reportText()
    {
        ProblemReportFacts facts = reportSampleFacts();
        // An unset description keeps its line with nothing after the colon, so the layout is the
        // same for every report.
        QCOMPARE(ProblemReport::text(facts),
                 QStringLiteral("User [a, b]\n\nProblem category: Other\nDescription: \n\nSystem info:\n"
                                "Device: desk-1\nOS: Debian GNU/Linux 12\nApp version: 1.2.3\nCore version: 4.5.6\n"
                                "Language: en"));
        facts.aliases.clear();
        // White space is removed at the two ends of the description but the inner line break
        // stays: "  line one\nline two \n" comes out as "line one\nline two".
        facts.description = QStringLiteral("  line one\nline two \n");
        const QString text = ProblemReport::text(facts);
        QVERIFY(text.startsWith(QStringLiteral("User []\n\n")));
        QVERIFY(text.contains(QStringLiteral("\nDescription: line one\nline two\n\nSystem info:")));
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
    }

    // Runs the page in German to separate what follows the user's language, the categories, from
    // the language line, which stays at "en". One page sends by e-mail; a second one shares, so
    // that the text can be read from its archive.
    void germanPageKeepsEnglishLanguageLine()
    {
        ReportFakes fakes;
        QVERIFY(fakes.root.isValid());
        ReportState::Services services = fakes.services();
        services.localizations = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
        ReportState page(services);
        QCOMPARE(page.categories().size(), 6);
        QCOMPARE(page.categories().last(), QStringLiteral("Sonstiges"));
        QString shared;
        fakes.handed.clear();
        awaitTask(page.runSubmission(ReportState::Email));
        // The e-mail path hands the extract alone.
        QCOMPARE(fakes.handed, QStringList{QStringLiteral("activity.log.xz")});
        // The text of the share path: read back from the archive.
        fakes.handed.clear();
        ReportState::Services archiveServices = fakes.services();
        archiveServices.localizations = services.localizations;
        // Replaces the recording hand-over with one that reads the text out of the archive. It has
        // to be done at this point, because the report's folder is emptied before the submission
        // returns.
        archiveServices.hand = [&shared](QString path) -> QCoro::Task<void> {
            int error = 0;
            zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
            if (archive) {
                zip_file_t* file = zip_fopen(archive, "report.txt", 0);
                char buffer[4096];
                // Reads at most 4096 bytes, which is ample for this sample text. A missing entry
                // gives a length of 0 and a read error gives -1, which is raised to 0 below, so
                // both end as an empty string and fail the checks. The length is passed on because
                // the buffer has no terminating zero.
                const zip_int64_t n = file ? zip_fread(file, buffer, sizeof buffer) : 0;
                shared = QString::fromUtf8(buffer, int(qMax<zip_int64_t>(n, 0)));
                if (file)
                    zip_fclose(file);
                zip_close(archive);
            }
            co_return;
        };
        ReportState sharing(archiveServices);
        awaitTask(sharing.runSubmission(ReportState::Share));
        // No category was chosen on this page and the facts say "Other", yet the report carries
        // the page's own last category. The page's translated fallback thus takes the place of the
        // value from the facts.
        QVERIFY2(shared.contains(QStringLiteral("\nProblem category: Sonstiges\n")), qPrintable(shared));
        QVERIFY(shared.endsWith(QStringLiteral("\nLanguage: en")));
    }

    // Calls the archive writer directly, without a page, and checks the result both with the unzip
    // program and through libzip.
    void archiveListsTextThenExtractWithTimesAndModes()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString text = folder.filePath(QStringLiteral("report.txt"));
        const QString extract = folder.filePath(QStringLiteral("activity.log.xz"));
        const QString archivePath = folder.filePath(QStringLiteral("report.zip"));
        // The two files differ in time and mode, so an archive that mixed up their metadata would
        // be noticed.
        writeReportFile(text, "User []", 1700000000, 0640);
        writeReportFile(extract, QByteArray(5000, 'x'), 1600000000, 0600);
        ProblemReport::writeArchive(archivePath, text, extract);

        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archivePath});
        QVERIFY(unzip.waitForFinished());
        QCOMPARE(QString::fromUtf8(unzip.readAllStandardOutput()),
                 QStringLiteral("report.txt\nactivity.log.xz\n"));

        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
        QVERIFY(archive);
        zip_stat_t info;
        // Index 1 is the extract, as the listing above has just shown the text to come first.
        QCOMPARE(zip_stat_index(archive, 1, 0, &info), 0);
        // The extract is compressed already: stored as it is.
        QCOMPARE(int(info.comp_method), ZIP_CM_STORE);
        QCOMPARE(info.size, zip_uint64_t(5000));
        for (const auto& [index, mtime, mode] : {std::tuple{0, 1700000000, 0640}, std::tuple{1, 1600000000, 0600}}) {
            QCOMPARE(zip_stat_index(archive, zip_uint64_t(index), 0, &info), 0);
            // DOS times keep two seconds of precision.
            QVERIFY(qAbs(qint64(info.mtime) - mtime) <= 2);
            zip_uint8_t system = 0;
            zip_uint32_t attributes = 0;
            QCOMPARE(zip_file_get_external_attributes(archive, zip_uint64_t(index), 0, &system, &attributes), 0);
            QCOMPARE(int(system), ZIP_OPSYS_UNIX);
            // For entries made on Unix the file mode sits in the upper 16 bits of the external
            // attributes. A regular file of mode 0640 is stored as 0100640; the mask takes off the
            // file type and leaves 0640.
            QCOMPARE(int((attributes >> 16) & 07777), mode);
        }
        zip_close(archive);

        // A missing extract: no archive is left behind.
        QVERIFY(QFile::remove(extract));
        // The archive from the first call is still at this path. The failing call must therefore
        // also clear away an older file there, not just avoid making a new one.
        QVERIFY_THROWS_EXCEPTION(std::exception, ProblemReport::writeArchive(archivePath, text, extract));
        QVERIFY(!QFile::exists(archivePath));
    }

    // Covers the pure helpers for the progress display and for the rectangle a share sheet opens
    // from.
    void progressPercentAndShareOrigin()
    {
        // A total of 0 gives no value, even with the finished flag set, so there is no division by
        // zero and the page can leave its last progress as it is.
        QCOMPARE(ProblemReport::progressOf({0, 0, false}), std::nullopt);
        QCOMPARE(ProblemReport::progressOf({0, 5, true}), std::nullopt);
        QCOMPARE(ProblemReport::progressOf({4, 1, false}), std::optional<double>(0.25));
        // The fraction is cut off, not rounded: 56.7 shows as 56%, where rounding would show 57%.
        QCOMPARE(ProblemReport::percentText(0.567), QStringLiteral("56%"));
        QCOMPARE(ProblemReport::percentText(1.0), QStringLiteral("100%"));

        const QSizeF screen(1920, 1080);
        // The fallback is a rectangle of 1 by 1 around the middle of the screen: 1920 / 2 - 0.5 =
        // 959.5 and 1080 / 2 - 0.5 = 539.5.
        const QRectF centre(959.5, 539.5, 1, 1);
        const QRectF inside(10, 20, 300, 40);
        QCOMPARE(ProblemReport::shareOriginWithin(screen, inside), inside);
        QCOMPARE(ProblemReport::shareOriginWithin(screen, std::nullopt), centre);
        // Each of these breaks one rule: the right edge at 2100 is past 1920, the left edge lies
        // at -1, the lower edge at 1110 is past 1080, and the last has no width.
        for (const QRectF& bad : {QRectF(1800, 20, 300, 40), QRectF(-1, 20, 30, 40), QRectF(10, 1070, 30, 40),
                                  QRectF(10, 20, 0, 40)})
            QCOMPARE(ProblemReport::shareOriginWithin(screen, bad), centre);
    }

    void sharePathHandsTheArchiveAndEmptiesItsFolder()
    {
        ReportFakes fakes;
        ReportState page(fakes.services());
        // Category and description are filled in so that the checks at the end can tell a cleared
        // form from one that was empty all along.
        page.toggleCategory(QStringLiteral("Messages"));
        page.setDescription(QStringLiteral("it broke"));
        QSignalSpy went(&page, &ReportState::wentTo);
        QList<double> progress;
        // Notes the progress at each change signal, so the list below also proves that an item
        // without a known total raises no signal of its own.
        connect(&page, &ReportState::submissionChanged, this, [&] { progress << page.progress(); });

        awaitTask(page.runSubmission(ReportState::Share));
        QCOMPARE(fakes.handed, (QStringList{QStringLiteral("report.zip"), QStringLiteral("report.txt"),
                                            QStringLiteral("activity.log.xz")}));
        // Nobody but the owner can enter the staging folder while the report lies in it.
        QCOMPARE(fakes.stagingSeenAtHand, QStringList{QStringLiteral("700")});
        // The start at 0; a total of 0 changes nothing; half, all, the reset.
        QCOMPARE(progress, (QList<double>{0.0, 0.5, 1.0, 0.0}));
        QCOMPARE(page.mode(), int(ReportState::None));
        QCOMPARE(went.count(), 1);
        QCOMPARE(went.at(0).at(0).toString(), QStringLiteral("/conversations"));
        QVERIFY(page.category().isEmpty());
        QVERIFY(page.description().isEmpty());
        QCOMPARE(fakes.reportFolders(), QStringList());
        QVERIFY(fakes.failures.isEmpty());
    }

    // This platform's share sheet: the export questions give the folder;
    // the archive (share) or the extract (e-mail) is copied there under a
    // free name, with the permissions the answer says, and shown in the
    // file manager. A user who stops gets no file and no file manager, and
    // still lands on the conversation list; the staging folder goes either
    // way.
    void shareSheetCopiesIntoTheFolderTheQuestionsGive_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("ownerOnly");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<int>("permissions");
        // The test puts a report.zip into the folder beforehand, so the copy has to move on to
        // "report (1).zip".
        QTest::addRow("share, owner's folder, name taken")
            << int(ReportState::Share) << true << true << "report (1).zip" << 0600;
        // With the user's default mode the permissions come from the umask, which the test sets to
        // 022: 0666 without those bits is 0644.
        QTest::addRow("e-mail, folder the user chose")
            << int(ReportState::Email) << true << false << "activity.log.xz" << 0644;
        // The rows for a user who stops name no copy. The test returns before it compares
        // permissions, so their 0 is not used.
        QTest::addRow("share, stopped") << int(ReportState::Share) << false << true << "" << 0;
        QTest::addRow("e-mail, stopped") << int(ReportState::Email) << false << true << "" << 0;
    }
    void shareSheetCopiesIntoTheFolderTheQuestionsGive()
    {
        QFETCH(int, mode);
        QFETCH(bool, answered);
        QFETCH(bool, ownerOnly);
        QFETCH(QString, copied);
        QFETCH(int, permissions);
        ReportFakes fakes;
        QTemporaryDir exports;
        // A file of that name from an earlier report stays as it is.
        writeReportFile(exports.filePath(QStringLiteral("report.zip")), "earlier", 1700000000, 0600);
        int asked = 0;
        QStringList revealed;
        QStringList stagedAtReveal;
        ReportState::Services services = fakes.services();
        // Builds the real hand-over from two steps the test controls: the question for a
        // destination and the showing of the result. Both refer to locals of this test, which is
        // sound because the submission is awaited before they go out of scope.
        services.hand = ReportState::exportAndReveal(
            [&]() -> QCoro::Task<std::optional<ExportDestination>> {
                ++asked;
                if (!answered)
                    co_return std::nullopt;
                co_return ExportDestination{exports.path(),
                                            ownerOnly ? ExportFileMode::ownerOnly : ExportFileMode::userDefault};
            },
            [&](QStringList paths) -> QCoro::Task<void> {
                revealed = paths;
                // Looks at the staging area from within the showing step, the one moment that
                // tells whether clean-up waits for it.
                stagedAtReveal = fakes.reportFolders();
                co_return;
            });
        ReportState page(services);
        QSignalSpy went(&page, &ReportState::wentTo);
        // The umask belongs to the whole process. It is fixed for the run so that 0644 does not
        // depend on the environment, and put back before the first check, since a failed check
        // leaves the function at once.
        const mode_t before = ::umask(022);
        awaitTask(page.runSubmission(ReportState::Mode(mode)));
        ::umask(before);

        QCOMPARE(asked, 1);
        QVERIFY2(fakes.failures.isEmpty(), qPrintable(fakes.failures.join('\n')));
        QCOMPARE(went.count(), 1);
        QCOMPARE(went.at(0).at(0).toString(), QStringLiteral("/conversations"));
        QCOMPARE(fakes.reportFolders(), QStringList());
        QStringList expectedFiles{QStringLiteral("report.zip")};
        if (!copied.isEmpty())
            expectedFiles << copied;
        // The directory listing comes sorted by name, so the expected list is sorted as well.
        expectedFiles.sort();
        QCOMPARE(QDir(exports.path()).entryList(QDir::Files, QDir::Name), expectedFiles);
        QFile earlier(exports.filePath(QStringLiteral("report.zip")));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        if (copied.isEmpty()) {
            QVERIFY(revealed.isEmpty());
            return;
        }
        const QString copy = exports.filePath(copied);
        QCOMPARE(revealed, QStringList{copy});
        // Shown while the report's own files were still there.
        QCOMPARE(stagedAtReveal.size(), 1);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), permissions);
        // E-mail copies the extract itself, so its bytes can be compared. An archive is compared
        // by its entries instead.
        if (mode == ReportState::Email) {
            QFile extract(copy);
            QVERIFY(extract.open(QIODevice::ReadOnly));
            QCOMPARE(extract.readAll(), QByteArray("\xFD" "7zXZ log bytes", 15));
        } else {
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), copy});
            QVERIFY(unzip.waitForFinished(20000));
            QCOMPARE(QString::fromUtf8(unzip.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')),
                     (QStringList{QStringLiteral("report.txt"), QStringLiteral("activity.log.xz")}));
        }
    }

    void failuresShowTheSheetAndEmptyTheFolder()
    {
        ReportFakes fakes;
        fakes.finishExtractionAtOnce = false;
        ReportState page(fakes.services());
        // The task starts running at once and goes on until it first has to wait. With the
        // extraction held back, the busy flag and the report's folder are therefore already there
        // when the call returns.
        QCoro::Task<void> running = page.runSubmission(ReportState::Share);
        QVERIFY(page.busy());
        QCOMPARE(fakes.reportFolders().size(), 1);
        fakes.extraction->addError(std::make_exception_ptr(StateError(QStringLiteral("disk gone"))));
        awaitTask(std::move(running));
        QCOMPARE(fakes.failures.size(), 1);
        // The message is a text of the page's own, a line break, and then the words of the error.
        QVERIFY(fakes.failures.at(0).contains(QStringLiteral("\n")));
        QVERIFY(fakes.failures.at(0).endsWith(QStringLiteral("disk gone")));
        QVERIFY(!page.busy());
        QCOMPARE(fakes.reportFolders(), QStringList());
        QVERIFY(fakes.handed.isEmpty());
    }

    void pageClosedDuringExtractionOpensNothing()
    {
        ReportFakes fakes;
        fakes.finishExtractionAtOnce = false;
        auto page = std::make_unique<ReportState>(fakes.services());
        // Started without waiting for it, as from a button, because the page is to be destroyed
        // while the extraction is still open.
        page->submitViaShare();
        QVERIFY(page->busy());
        QCOMPARE(fakes.reportFolders().size(), 1);
        page.reset();
        // The extraction ends after the page is gone. What is left of the submission has to notice
        // this, remove the folder and neither hand over the archive nor show a failure. The check
        // polls, as that work may need the event loop.
        fakes.extraction->addItem({1, 1, true});
        QTRY_COMPARE(fakes.reportFolders(), QStringList());
        QVERIFY(fakes.handed.isEmpty());
        QVERIFY(fakes.failures.isEmpty());
    }

    void contactPathSendsEachRecipientAttachmentThenTextOnce()
    {
        ReportFakes fakes;
        fakes.picked = {QStringLiteral("uid-1"), QStringLiteral("uid-2")};
        ReportState page(fakes.services());
        QSignalSpy went(&page, &ReportState::wentTo);
        // The submission ends as soon as the store has been given the file: the page has moved on
        // and is idle while the upload is still open. Sending goes on from the store's stream
        // alone.
        awaitTask(page.runSubmission(ReportState::Contact));
        QCOMPARE(fakes.saved.size(), 1);
        QCOMPARE(went.count(), 1);
        QCOMPARE(went.at(0).at(0).toString(), QStringLiteral("/conversations"));
        // The page's list is already empty here, yet both recipients are served further down, so
        // the sending must work from its own copy of the uids.
        QCOMPARE(page.participants()->count(), 0);
        QVERIFY(!page.busy());
        // The store still reads the extract.
        QVERIFY(QFile::exists(fakes.saved.at(0)));

        // Neither an attachment that is still pending nor a stored one whose upload is pending may
        // start the sending.
        fakes.saving->addItem(Attachment{Attachment::Pending{}});
        fakes.saving->addItem(storedReportItem(CompletionStatus::Pending{}));
        QVERIFY(fakes.sent.isEmpty());
        fakes.saving->addItem(storedReportItem(CompletionStatus::Completed{}));
        fakes.saving->addItem(storedReportItem(CompletionStatus::Completed{}));
        QTRY_COMPARE(fakes.sent, (QStringList{QStringLiteral("attachment to uid-1"),
                                              QStringLiteral("text to uid-1: User [a, b]"),
                                              QStringLiteral("attachment to uid-2"),
                                              QStringLiteral("text to uid-2: User [a, b]")}));
        QTRY_COMPARE(fakes.reportFolders(), QStringList());
        // Leaves time for a second round caused by the repeated item to show up. Two recipients
        // with two entries each make 4; a repeat would make 8.
        QTest::qWait(50);
        QCOMPARE(fakes.sent.size(), 4);
    }

    void contactPathOneRecipientOpensItsConversation()
    {
        ReportFakes fakes;
        fakes.picked = {QStringLiteral("uid-9")};
        ReportState page(fakes.services());
        QSignalSpy went(&page, &ReportState::wentTo);
        awaitTask(page.runSubmission(ReportState::Contact));
        // With a single recipient the page opens that conversation; with two, as in the test
        // before, it goes to the list.
        QCOMPARE(went.at(0).at(0).toString(), QStringLiteral("/conversations/uid-9"));
        // A failed save removes the extract and sends nothing.
        fakes.saving->addItem(storedReportItem(CompletionStatus::Error{3}));
        QTRY_COMPARE(fakes.reportFolders(), QStringList());
        QVERIFY(fakes.sent.isEmpty());
    }

    void contactPickerLeftOrUnchangedSendsNothing_data()
    {
        // Stands for the picker's answer: -1 becomes no value, 0 becomes false and 1 becomes true.
        QTest::addColumn<int>("answer");
        QTest::newRow("left") << -1;
        QTest::newRow("unchanged") << 0;
        QTest::newRow("changed to nobody") << 1;
    }
    void contactPickerLeftOrUnchangedSendsNothing()
    {
        QFETCH(int, answer);
        ReportFakes fakes;
        fakes.pickerAnswer = answer < 0 ? std::nullopt : std::optional<bool>(answer == 1);
        // Only the unchanged row has someone in the list. It shows that a selected contact is not
        // enough to send; the picker must also report a change.
        if (answer == 0)
            fakes.picked = {QStringLiteral("uid-1")};
        ReportState page(fakes.services());
        page.setDescription(QStringLiteral("kept"));
        QSignalSpy went(&page, &ReportState::wentTo);
        awaitTask(page.runSubmission(ReportState::Contact));
        QVERIFY(fakes.saved.isEmpty());
        // No navigation takes place, so the user stays on the page with the form as it was.
        QCOMPARE(went.count(), 0);
        QCOMPARE(page.description(), QStringLiteral("kept"));
        // The picker's edits stay for the next attempt.
        QCOMPARE(page.participants()->uids(), fakes.picked);
        QCOMPARE(fakes.reportFolders(), QStringList());
        QVERIFY(!page.busy());
    }

    // Choosing a category that is already set clears it again, so at most one is set and the user
    // can go back to none.
    void categoryToggles()
    {
        ReportFakes fakes;
        ReportState page(fakes.services());
        QCOMPARE(page.categories(), (QStringList{QStringLiteral("Call"), QStringLiteral("Video Call"),
                                                 QStringLiteral("Messages"), QStringLiteral("Files/Attachments"),
                                                 QStringLiteral("Contacts or Groups"), QStringLiteral("Other")}));
        page.toggleCategory(QStringLiteral("Call"));
        QCOMPARE(page.category(), QStringLiteral("Call"));
        page.toggleCategory(QStringLiteral("Call"));
        QVERIFY(page.category().isEmpty());
    }

    // Prints a duration and sets no limit, so a slow machine does not fail the run.
    void benchmarkArchiveAround20MiB()
    {
        QTemporaryDir folder;
        const QString text = folder.filePath(QStringLiteral("report.txt"));
        const QString extract = folder.filePath(QStringLiteral("activity.log.xz"));
        writeReportFile(text, "User []", 1700000000, 0600);
        QByteArray bytes(20 * 1024 * 1024, '\0');
        // Fills the extract with varied bytes instead of a run of zeros. For i = 1 the shifted
        // product is 324027, whose low byte is 187.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 2654435761u) >> 13);
        writeReportFile(extract, bytes, 1700000000, 0600);
        QElapsedTimer timer;
        timer.start();
        ProblemReport::writeArchive(folder.filePath(QStringLiteral("report.zip")), text, extract);
        qInfo("report.zip around a 20 MiB extract: %lld ms", timer.elapsed());
    }
};

// The real core library's log extract after a session with known secrets.
class TestReportSecrets : public QObject {
    Q_OBJECT

    LocalAccounts m_accounts;

private slots:
    // Plants known values where a session keeps them, has the core write its log extract, unpacks
    // it and searches the plain text for each value. The session must be open before the settings
    // are written, and the extract comes last so that all the earlier activity can be in it.
    void extractCarriesNoSecret()
    {
        QVERIFY(m_accounts.isValid());
        m_accounts.start();
        m_accounts.useProfile(QStringLiteral("secrets"));
        const QString password = QStringLiteral("Known-Pass-7319");
        const SigninData data = LocalAccounts::signUp(QStringLiteral("secretkeeper"), password);
        App::open(data);
        // The order matters, as the entries are used by index below: the password, the two PIN
        // settings, then the password of the call server.
        const QStringList secrets{password, QStringLiteral("482916"), QStringLiteral("739104"),
                                  QStringLiteral("turn-pass-5521")};
        QStringList settingsWrites;
        for (const auto& [key, value] : {std::pair{"settings.pinlock.value", secrets[1]},
                                         std::pair{"settings.pinlock.kill_code", secrets[2]}}) {
            // The key or the value may be refused, so the result is optional and is checked before
            // it is used.
            const auto operation =
                SettingKey::create(QLatin1String(key)).withValue(SettingValue::string(value));
            QVERIFY(operation.has_value());
            LocalAccounts::itemsOf(SettingsStorageCalls::write(mervanta::test::sessionStore(), {*operation}));
        }
        // The setting is a list of user name, password and server. Just the password, the second
        // entry, is among the values searched for.
        const auto turn = SettingKey::create(QStringLiteral("settings.advanced_settings.call_routing.turn_server"))
                              .withValue(SettingValue::stringList({QStringLiteral("ann"), secrets[3],
                                                                   QStringLiteral("turn.example:3478")}));
        QVERIFY(turn.has_value());
        LocalAccounts::itemsOf(SettingsStorageCalls::write(mervanta::test::sessionStore(), {*turn}));

        // The session secret of the sign-in ticket.
        const QString session = LocalAccounts::ticketField(data, "session");
        // This value is not chosen by the test, so its length is checked. An empty text is found
        // in any log and a very short one could turn up by chance; both would make the search
        // below meaningless.
        QVERIFY(session.size() >= 16);
        const QStringList sessionTexts{session};

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("activity.log.xz"));
        LocalAccounts::itemsOf(App::extractLogs(path));
        QProcess xz;
        // The log is unpacked to standard output, because a search through the compressed bytes
        // would not find a secret that is there. This needs the xz program.
        xz.start(QStringLiteral("xz"), {QStringLiteral("-dc"), path});
        QVERIFY(xz.waitForFinished(20000));
        // A damaged extract could still give some output, and a search of that part would prove
        // nothing about the rest.
        QCOMPARE(xz.exitCode(), 0);
        const QString log = QString::fromUtf8(xz.readAllStandardOutput());
        // Without this an empty log would pass the search below.
        QVERIFY(!log.isEmpty());
        for (const QString& secret : secrets + sessionTexts)
            QVERIFY2(!log.contains(secret), qPrintable(QStringLiteral("the extract holds ") + secret));
    }
};

MERVANTA_TEST_MAIN(TestProblemReport)
MERVANTA_TEST_MAIN(TestReportSecrets)
#include "tst_problem_report.moc"
