#pragma once

#include <QString>

namespace mervanta {

// The fixed table from a picture name to its image asset path.
class StaticImages {
public:
    // The asset path of `name`; any unknown name gives the text "null", which
    // names no asset.
    static QString get(const QString& name);
};

} // namespace mervanta
