#pragma once

#include "app/core/ordered_json_map.h"

#include <QString>
#include <QVariant>

namespace mervanta {

// Writes compact JSON (no white space between tokens) with objects in the
// order of their entries: OrderedJsonMap in insertion order, QVariantMap in
// its key order. Texts are escaped as JSON requires, so the result is one
// line; whole numbers are written in decimal; floating-point numbers in
// their shortest form that reads back to the same value, with at least one
// digit after the point in plain notation (2.0 gives "2.0", 0.1 gives "0.1")
// and exponent notation outside 1e-6 to 1e21 ("1e+21", "1.5e-7"); booleans
// as true or false; null, lists and string lists as themselves. Any other
// value fails with a JsonEncodingError, before anything is returned.
class JsonWriter {
public:
    static QString write(const QVariant& value);
    static QString write(const OrderedJsonMap& object);

    // The shortest text of a floating-point number as described above.
    static QString formatDouble(double value);

private:
    static void append(QString& out, const QVariant& value);
    static void appendObject(QString& out, const OrderedJsonMap& object);
    static void appendString(QString& out, const QString& text);
};

} // namespace mervanta
