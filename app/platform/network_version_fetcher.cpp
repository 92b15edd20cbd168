/*
 * Performs one GET and answers with its HTTP status and whole body. A status such as 404 is an
 * ordinary answer here; only a request that ended without any status throws.
 */
#include "app/platform/network_version_fetcher.h"

#include "app/platform/platform_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace mervanta {

QCoro::Task<VersionDocumentFetcher::Response> NetworkVersionFetcher::fetch(QUrl address)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Declared after the manager, so the reply is destroyed before it.
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw PlatformError(QStringLiteral("The version document could not be fetched: ") + reply->errorString());
    co_return Response{status.toInt(), reply->readAll()};
}

} // namespace mervanta
