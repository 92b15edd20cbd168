#include "app/platform/fake_version_document_fetcher.h"

#include "app/platform/platform_error.h"

namespace mervanta {

QCoro::Task<VersionDocumentFetcher::Response> FakeVersionDocumentFetcher::fetch(QUrl address)
{
    m_requests << address;
    if (!m_failure.isEmpty())
        throw PlatformError(m_failure);
    co_return m_response;
}

} // namespace mervanta
