#include "app/services/uri_dropped_item.h"

namespace mervanta {

QCoro::Task<std::optional<QString>> UriDroppedItem::readFileAddress()
{
    co_return m_uri;
}

} // namespace mervanta
