#include "app/platform/version_document_fetcher.h"

#include "app/platform/network_version_fetcher.h"

namespace mervanta {

std::shared_ptr<VersionDocumentFetcher> VersionDocumentFetcher::platformDefault()
{
    return std::make_shared<NetworkVersionFetcher>();
}

} // namespace mervanta
