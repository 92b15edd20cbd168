#pragma once

#include "app/platform/update_check_result.h"
#include "app/platform/updater_launcher.h"
#include "app/platform/updater_run_entry.h"
#include "app/platform/version_document_fetcher.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

// Whether this platform starts programs from the registry's Run key: only
// Windows does. Elsewhere the registry is a settings file that nothing
// reads at login.
#ifdef _WIN32
inline constexpr bool kPlatformHasRunKey = true;
#else
inline constexpr bool kPlatformHasRunKey = false;
#endif

// Finds out whether a newer version exists and hands the installation to
// the external updater "updater.exe" next to the executable. The address of
// the version document comes from "updater.ini" in the same folder; the
// document is fetched only over https and read only when answered with
// status 200. Keeps no state of its own.
class UpdateService {
public:
    struct Environment {
        // The folder of the running executable (links resolved).
        QString executableFolder;
        // The running application's version.
        QString appVersionBuild;
        // The preference "check for updates at every start".
        std::function<bool()> autoUpdateAutoCheckOnBoot;
        std::shared_ptr<VersionDocumentFetcher> fetcher;
        std::shared_ptr<UpdaterLauncher> launcher;
        std::shared_ptr<UpdaterRunEntry> registry;
        // Whether the updater's start entry belongs in the registry (see
        // kPlatformHasRunKey).
        bool runKey = kPlatformHasRunKey;
    };

    explicit UpdateService(Environment environment);

    // The environment of the running program: its own folder and this
    // platform's HTTP client, updater starter and registry.
    static Environment platformEnvironment(QString appVersionBuild, std::function<bool()> autoUpdateAutoCheckOnBoot);

    // updateAvailable when the version document names a newer version than
    // the running one. Every failure logs "get_latest_version_failed" once
    // and gives error.
    QCoro::Task<UpdateCheckResult> checkForUpdate();
    // Starts the updater and returns at once; a failure (on platforms
    // without the updater: "not available") goes to the handler of
    // uncaught errors.
    void installUpdate();
    // Starts the updater and returns at once; a failure (on platforms
    // without the updater: "not available") is thrown to the caller, for
    // pages that show it.
    void startUpdater();
    // Installs when the check finds a newer version.
    QCoro::Task<void> autoInstallUpdate();
    // Writes the updater's start entry while checking at every start is on,
    // else removes it. Without a Run key the entry is never written, and one
    // that an earlier version wrote is removed.
    void updateRegistry();

    // The value of `key` in an INI text: the first line, of any section,
    // whose name before the first "=" or ":" equals `key` ignoring case; the
    // value trimmed, without double quotes.
    static std::optional<QString> iniValue(const QString& text, const QString& key);
    // Whether `fetched` is a newer version than `current`: dotted numbers
    // compared part by part, a missing or non-numeric part counting as 0,
    // anything from "+" on ignored.
    static bool isNewerVersion(const QString& fetched, const QString& current);
    // The updater program in `folder`.
    static QString programPath(const QString& folder);
    // The start entry: the quoted program path and "/silent".
    static QString startEntry(const QString& folder);
    // The folder of the running executable, links resolved.
    static QString runningExecutableFolder();

private:
    Environment m_environment;
};

} // namespace mervanta
