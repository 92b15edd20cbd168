#pragma once

#include <QString>
#include <QVariantMap>

// The number under `key` of a channel argument map: a double as it is, a 32-
// or 64-bit integer converted, anything else or a missing key 0.
double mapNumber(const QVariantMap& map, const QString& key);
