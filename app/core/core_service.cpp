#include "app/core/core_service.h"

#include "api/errors/mervanta_error.h"
#include "app/core/package_info.h"
#include "core/build_settings.h"

#include <QDebug>
#include <QUrl>

namespace mervanta {

AppConfiguration buildAppConfiguration(const QString& version, const QString& pinnedCertificate)
{
    AppConfiguration cfg;
    cfg.applicationId = QString::fromLatin1(build_settings::kApplicationId);
    cfg.version = version;
    cfg.logFilter = LogFilter::debug;
    cfg.firstFlag = true;
    cfg.options = QStringLiteral("{\"certificateRevocationCheck\": \"disabled\"}");
    if (!pinnedCertificate.isEmpty()) {
        const QString host = QUrl(QString::fromUtf8(build_settings::kDefaultApiUrl)).host();
        cfg.pinnedCertificates.append({host, QList<QString>{pinnedCertificate}});
    }
    cfg.secondFlag = false;
    return cfg;
}

QCoro::Task<AppConfiguration> appCfg()
{
    QString version;
    try {
        version = PackageInfo::fromPlatform().version;
    } catch (const std::exception& error) {
        qDebug().noquote() << "PackageInfo.fromPlatform() failed: " + failureText(error);
        version = QString::fromLatin1(kFallbackAppVersion);
    }
    co_return buildAppConfiguration(version, QString::fromUtf8(build_settings::kPinnedCertificate));
}

QCoro::Task<void> initProviders(ProvidersRegistry)
{
    co_return;
}

} // namespace mervanta
