#pragma once

#include "app/platform/version_document_fetcher.h"

namespace mervanta {

// Fetches with a network access manager of its own for each request, so
// nothing of the client outlives the request. Redirects are followed unless
// they lead from https to http.
class NetworkVersionFetcher : public VersionDocumentFetcher {
public:
    QCoro::Task<Response> fetch(QUrl address) override;
};

} // namespace mervanta
