#include "app/platform/fake_version_document_fetcher.h"

#include "app/platform/platform_error.h"

namespace mervanta {

QCoro::Task<VersionDocumentFetcher::Response> FakeVersionDocumentFetcher::fetch(QUrl address)
{
    m_requests << address;
    if (!m_failure.isEmpty())
        throw PlatformError(m_failure);
    // A copy: QCoro 0.6 moves from an lvalue given to co_return, which
    // would leave the next fetch an empty response.
    co_return Response(m_response);
}

} // namespace mervanta
