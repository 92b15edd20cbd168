#pragma once

#include <QByteArray>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

namespace mervanta {

// The platform's HTTP client as the updater uses it: one GET of the version
// document. A request that gets no answer fails with a PlatformError; an
// answer of any status is returned.
class VersionDocumentFetcher {
public:
    struct Response {
        int status = 0;
        QByteArray body;
    };

    virtual ~VersionDocumentFetcher() = default;
    virtual QCoro::Task<Response> fetch(QUrl address) = 0;

    static std::shared_ptr<VersionDocumentFetcher> platformDefault();
};

} // namespace mervanta
