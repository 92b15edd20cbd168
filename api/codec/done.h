#pragma once

#include <QString>

namespace mervanta {

// The empty record that command streams yield: zero bytes on the wire, and
// any two values are equal.
struct Done {
    friend bool operator==(Done, Done) { return true; }
    QString toString() const { return QStringLiteral("Done()"); }
};

} // namespace mervanta
