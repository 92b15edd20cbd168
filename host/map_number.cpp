/*
 * Reads a number by its stored type, so numeric text such as "12" gives 0 instead of being
 * converted.
 */
#include "host/map_number.h"

double mapNumber(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toDouble();
    default:
        return 0;
    }
}
