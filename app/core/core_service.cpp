#include "app/core/core_service.h"

#include "api/app/app.h"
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

CoreService::CoreService()
    : m_access{[] { return App::state(); }, [] { return App::messaging().has_value(); }}
    , m_backgroundSince(QDateTime::fromMSecsSinceEpoch(0))
{
}

CoreService& CoreService::instance()
{
    // Lives as long as the process: services outlive every engine.
    static auto* service = new CoreService;
    return *service;
}

QCoro::Task<void> CoreService::init()
{
    if (!m_initialised) {
        m_initialised = true;
        try {
            m_appVersion = PackageInfo::fromPlatform().version;
        } catch (const std::exception&) {
            m_appVersion = QString::fromLatin1(kFallbackAppVersion);
        }
    }
    co_await initServicesIfReady();
}

QCoro::Task<void> CoreService::initServicesIfReady()
{
    setServicesReady(m_access.state() == AppState::open && m_access.hasSession());
    co_return;
}

AppState CoreService::appState() const
{
    return m_access.state();
}

void CoreService::setServicesReady(bool ready)
{
    if (ready == m_servicesReady)
        return;
    m_servicesReady = ready;
    emit servicesReadyChanged();
}

void CoreService::setInBackground(bool on)
{
    if (on == m_inBackground)
        return;
    m_inBackground = on;
    emit inBackgroundChanged();
}

void CoreService::setLocked(bool on)
{
    if (on == m_locked)
        return;
    m_locked = on;
    emit lockedChanged();
}

void CoreService::setObscured(bool on)
{
    if (on == m_obscured)
        return;
    m_obscured = on;
    emit obscuredChanged();
}

void CoreService::setBackgroundSince(const QDateTime& wallTime, std::int64_t bootMs)
{
    m_backgroundSince = wallTime;
    m_backgroundSinceBoot = bootMs;
}

void CoreService::resetForTest()
{
    m_initialised = false;
    setServicesReady(false);
    setInBackground(false);
    setLocked(false);
    setObscured(false);
    m_backgroundSince = QDateTime::fromMSecsSinceEpoch(0);
    m_backgroundSinceBoot.reset();
    m_calling.setInCall(false);
    m_theme.resetForTest();
}

} // namespace mervanta
