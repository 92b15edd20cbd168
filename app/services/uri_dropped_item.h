#pragma once

#include "app/services/dropped_item.h"

namespace mervanta {

// A dropped item whose file address the desktop gave with the drop (a URI
// of a "text/uri-list" drop).
class UriDroppedItem : public DroppedItem {
public:
    explicit UriDroppedItem(QString uri) : m_uri(std::move(uri)) {}

    QStringList formatNames() const override { return {QStringLiteral("text/uri-list")}; }
    bool offersFileAddress() const override { return true; }
    QCoro::Task<std::optional<QString>> readFileAddress() override;

private:
    QString m_uri;
};

} // namespace mervanta
