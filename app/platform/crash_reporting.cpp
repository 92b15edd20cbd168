#include "app/platform/crash_reporting.h"

#include "api/errors/state_error.h"

#include <QDateTime>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#ifndef MERVANTA_CRASH_REPORTING_ENDPOINT
#define MERVANTA_CRASH_REPORTING_ENDPOINT ""
#endif

namespace mervanta {

std::optional<CrashReporting::Endpoint> CrashReporting::Endpoint::parse(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    static const QRegularExpression key(QStringLiteral("^[0-9a-f]{32}$"));
    static const QRegularExpression project(QStringLiteral("^/([0-9]+)$"));
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.host().isEmpty() || !key.match(url.userName()).hasMatch() || !url.password().isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch id = project.match(url.path());
    if (!id.hasMatch())
        return std::nullopt;
    return Endpoint{url.scheme(), url.userName(), url.host(), url.port(), id.captured(1)};
}

QString CrashReporting::Endpoint::reportUrl() const
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QStringLiteral("/api/%1/report/").arg(projectId));
    return url.toString();
}

CrashReporting::CrashReporting(Options options)
    : m_options(std::move(options))
{
}

CrashReporting::~CrashReporting()
{
    delete m_network;
}

QString CrashReporting::configuredEndpoint()
{
    return QString::fromUtf8(MERVANTA_CRASH_REPORTING_ENDPOINT);
}

QCoro::Task<void> CrashReporting::init(std::function<void()> appRunner)
{
    if (m_options.endpoint.isEmpty())
        throw StateError(QStringLiteral("no crash reporting endpoint is configured"));
    std::optional<Endpoint> endpoint = Endpoint::parse(m_options.endpoint);
    if (!endpoint)
        throw StateError(QStringLiteral("the crash reporting endpoint is not valid"));
    m_endpoint = std::move(endpoint);
    m_network = new QNetworkAccessManager;
    appRunner();
    co_return;
}

void CrashReporting::captureException(const QString& error, const QString& stack)
{
    if (!m_endpoint)
        return;
    QJsonObject report{
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("release"), m_options.release},
        {QStringLiteral("error"), error},
        {QStringLiteral("stack"), stack},
    };
    if (m_options.sendDefaultPersonalInformation)
        report.insert(QStringLiteral("host"), QHostInfo::localHostName());
    QNetworkRequest request{QUrl(m_endpoint->reportUrl())};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Key " + m_endpoint->publicKey.toLatin1());
    QNetworkReply* reply = m_network->post(request, QJsonDocument(report).toJson(QJsonDocument::Compact));
    // A report that cannot be delivered is dropped; reporting never fails
    // the application.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace mervanta
