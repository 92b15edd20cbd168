// A run of the program's own open and export code that is killed half-way:
// signs up a user in the profile folder given by MERVANTA_PROFILE_DIR,
// stores the file argv[1] as an attachment (it keeps the file's name),
// opens it as "Open attachment" does (a decrypted copy in the private
// staging folder, handed to a desktop that does nothing), then exports it
// into the folder argv[2] through the exporter with its journal, and kills
// itself with SIGKILL as soon as the core library has written a mebibyte of
// the export's temporary file. Prints "staged <path>" before the export starts. Ends
// with 3 when the export completed before the kill could happen.
#include "api/attachments/attachment_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/attachments/engine/attachment_exporter.h"
#include "app/attachments/engine/attachment_list_export_source.h"
#include "app/attachments/engine/export_journal.h"
#include "app/services/open_attachment.h"
#include "app/attachments/states/export_sheet_controller.h"
#include "app/utils/private_staging_folder.h"
#include "tests/support/export_fakes.h"
#include "tests/support/fake_desktop_files.h"
#include "tests/support/local_accounts.h"

#include "app_localizations_en.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace mervanta;

namespace {

// Sealing and writing 64 MiB takes long on a loaded machine; each step
// waits for its end far beyond that.
constexpr int kStepLimitMs = 120000;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file> <export folder>\n", argv[0]);
        return 2;
    }
    const QString source = QFile::decodeName(argv[1]);
    const QString exportFolder = QFile::decodeName(argv[2]);
    try {
        test::awaitTask(messagingAppInit([]() -> QCoro::Task<AppConfiguration> { co_return test::testConfiguration(); },
                                         [](ProvidersRegistry) -> QCoro::Task<void> { co_return; }),
                             kStepLimitMs);
        // A user of its own for each run: the service outlives the runs.
        App::open(test::LocalAccounts::signUp(QStringLiteral("leftovers_%1").arg(::getpid()),
                                              QStringLiteral("Leftovers-Pass-1")));
        const AttachmentList list = MessagingCalls::writeOnlyAttachmentList(*App::messaging());

        // The attachment, stored (sealed) by the core library.
        std::optional<Attachment::Stored> stored;
        for (const Attachment& state :
             test::LocalAccounts::itemsOf(AttachmentListCalls::save(list, source, EncryptionVersion::scoreV3File),
                                          kStepLimitMs)) {
            if (const Attachment::Stored* ready = state.stored())
                stored = *ready;
        }
        if (!stored) {
            std::fprintf(stderr, "the attachment was not stored\n");
            return 1;
        }
        QFile::remove(source);

        // "Open attachment": the decrypted copy for the default program.
        test::FakeDesktopFiles desktop;
        test::awaitTask(openAttachmentExternally(stored->metadata.name, QByteArray("%PDF-1.4 opened copy")),
                        kStepLimitMs);
        std::printf("staged %s\n", qPrintable(desktop.openedFiles.value(0)));
        std::fflush(stdout);

        // The export, followed by the journal as in the program; the kill
        // comes once the core library's temporary file is there.
        std::atomic<bool> watching{true};
        std::thread watcher([&watching, folder = QFile::encodeName(exportFolder)] {
            while (watching) {
                const QDir dir(QFile::decodeName(folder));
                for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
                    if (ExportJournal::isPartFileName(name) && QFileInfo(dir.filePath(name)).size() >= (1 << 20))
                        ::kill(::getpid(), SIGKILL);
                }
                ::usleep(200);
            }
        });
        test::FakeExportPreferences preferences;
        preferences.required = false;
        preferences.location = exportFolder;
        test::FakeExportPrompts prompts;
        AttachmentListExportSource exportSource(list);
        ExportSheetController sheets([&preferences] { return preferences.location; });
        ExportJournal journal;
        static const AppLocalizationsEn english;
        AttachmentExporter exporter({preferences, prompts, exportSource, sheets,
                                     []() -> const AppLocalizations& { return english; }, &journal});
        test::awaitTask(exporter.exportAttachment(*stored, false, true), kStepLimitMs);
        QTimer::singleShot(20000, &app, [&app] { app.exit(3); });
        const int code = app.exec();
        watching = false;
        watcher.join();
        return code;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
