#include "app/platform/update_service.h"

#include "api/async/uncaught_error_hook.h"
#include "app/core/log_service.h"
#include "app/platform/platform_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace mervanta {

namespace {

void logCheckFailure(const QString& reason)
{
    LogService::instance().logEvent(QStringLiteral("get_latest_version_failed"), LogCategory::error, std::nullopt,
                                    {{QStringLiteral("error"), reason}});
}

// The newest version that the version document names, or nothing when
// "updater.ini" names no document or the document no version.
QCoro::Task<std::optional<QString>> fetchLatestVersion(QString folder,
                                                       std::shared_ptr<VersionDocumentFetcher> fetcher)
{
    QFile file(folder + QStringLiteral("/updater.ini"));
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString settings = utf8.decode(file.readAll());
    if (utf8.hasError())
        throw PlatformError(QStringLiteral("%1 is not UTF-8 text").arg(file.fileName()));

    const std::optional<QString> address = UpdateService::iniValue(settings, QStringLiteral("URL"));
    if (!address || address->isEmpty())
        co_return std::nullopt;
    // The document decides whether an installation starts: it is trusted
    // only from an authenticated server.
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        throw PlatformError(QStringLiteral("The version document is fetched only over https; refusing the address \"%1\"")
                                .arg(*address));

    const VersionDocumentFetcher::Response response = co_await fetcher->fetch(url);
    if (response.status != 200)
        throw PlatformError(QStringLiteral("The version document was answered with HTTP status %1").arg(response.status));
    QStringDecoder system(QStringDecoder::System);
    co_return UpdateService::iniValue(system.decode(response.body), QStringLiteral("Version"));
}

QList<qint64> versionParts(const QString& version)
{
    QList<qint64> parts;
    for (const QString& part : version.left(version.indexOf(QLatin1Char('+'))).split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 number = part.trimmed().toLongLong(&ok);
        parts << (ok ? number : 0);
    }
    return parts;
}

void startUpdaterReporting(UpdaterLauncher& launcher, const QString& folder)
{
    try {
        launcher.start(UpdateService::programPath(folder));
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}

} // namespace

UpdateService::UpdateService(Environment environment) : m_environment(std::move(environment)) {}

UpdateService::Environment UpdateService::platformEnvironment(QString appVersionBuild,
                                                               std::function<bool()> autoUpdateAutoCheckOnBoot)
{
    return {runningExecutableFolder(),
            std::move(appVersionBuild),
            std::move(autoUpdateAutoCheckOnBoot),
            VersionDocumentFetcher::platformDefault(),
            UpdaterLauncher::platformDefault(),
            std::make_shared<UpdaterRunEntry>(RegistryStore::platformDefault())};
}

QString UpdateService::runningExecutableFolder()
{
    return QFileInfo(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()).absolutePath();
}

QString UpdateService::programPath(const QString& folder)
{
    return QDir::toNativeSeparators(folder + QStringLiteral("/updater.exe"));
}

QString UpdateService::startEntry(const QString& folder)
{
    return QLatin1Char('"') + programPath(folder) + QStringLiteral("\" /silent");
}

std::optional<QString> UpdateService::iniValue(const QString& text, const QString& key)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& raw : lines.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const auto separator = std::find_if(line.cbegin(), line.cend(),
                                            [](QChar c) { return c == QLatin1Char('=') || c == QLatin1Char(':'); });
        const qsizetype at = separator - line.cbegin();
        if (separator == line.cend() || at == 0)
            continue;
        if (line.left(at).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(at + 1).trimmed().remove(QLatin1Char('"'));
    }
    return std::nullopt;
}

bool UpdateService::isNewerVersion(const QString& fetched, const QString& current)
{
    const QList<qint64> a = versionParts(fetched);
    const QList<qint64> b = versionParts(current);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = a.value(i, 0);
        const qint64 y = b.value(i, 0);
        if (x != y)
            return x > y;
    }
    return false;
}

QCoro::Task<UpdateCheckResult> UpdateService::checkForUpdate()
{
    // Everything needed is copied first: nothing of this object is touched
    // after the wait.
    const QString current = m_environment.appVersionBuild;
    std::optional<QString> latest;
    try {
        latest = co_await fetchLatestVersion(m_environment.executableFolder, m_environment.fetcher);
    } catch (...) {
        logCheckFailure(failureText(std::current_exception()));
        co_return UpdateCheckResult::error;
    }
    if (!latest || latest->isEmpty()) {
        logCheckFailure(QStringLiteral("No version found"));
        co_return UpdateCheckResult::error;
    }
    co_return isNewerVersion(*latest, current) ? UpdateCheckResult::updateAvailable : UpdateCheckResult::upToDate;
}

void UpdateService::installUpdate()
{
    startUpdaterReporting(*m_environment.launcher, m_environment.executableFolder);
}

void UpdateService::startUpdater()
{
    m_environment.launcher->start(programPath(m_environment.executableFolder));
}

QCoro::Task<void> UpdateService::autoInstallUpdate()
{
    const std::shared_ptr<UpdaterLauncher> launcher = m_environment.launcher;
    const QString folder = m_environment.executableFolder;
    // Awaited outside the condition: g++ 12 mishandles a co_await inside one.
    const UpdateCheckResult result = co_await checkForUpdate();
    if (result == UpdateCheckResult::updateAvailable)
        startUpdaterReporting(*launcher, folder);
}

void UpdateService::updateRegistry()
{
    if (!m_environment.runKey) {
        bool written = false;
        try {
            written = m_environment.registry->store()
                          .text(QLatin1String(UpdaterRunEntry::runSubKey),
                                QLatin1String(UpdaterRunEntry::updaterValueName))
                          .has_value();
        } catch (const std::exception&) {
            // An unreadable store holds no entry to remove.
        }
        if (written)
            m_environment.registry->remove();
        return;
    }
    if (m_environment.autoUpdateAutoCheckOnBoot())
        m_environment.registry->write(startEntry(m_environment.executableFolder));
    else
        m_environment.registry->remove();
}

} // namespace mervanta
