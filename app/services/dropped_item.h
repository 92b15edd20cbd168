#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

// One item of a drop, as the platform's drag-and-drop service hands it over.
class DroppedItem {
public:
    virtual ~DroppedItem() = default;

    // The platform's names of the formats the item offers.
    virtual QStringList formatNames() const = 0;
    // Whether the item can give its value as a file address (a URI).
    virtual bool offersFileAddress() const = 0;
    // The item's file address, or nothing when it has no value; a failure
    // to read is raised. It may take a while to arrive.
    virtual QCoro::Task<std::optional<QString>> readFileAddress() = 0;
};

} // namespace mervanta
