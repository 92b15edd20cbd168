#include "app/services/uri_dropped_item.h"

namespace mervanta {

QCoro::Task<std::optional<QString>> UriDroppedItem::readFileAddress()
{
    // A copy: QCoro 0.6 moves from an lvalue given to co_return, which
    // would leave the item empty for a second call.
    co_return std::optional<QString>(m_uri);
}

} // namespace mervanta
