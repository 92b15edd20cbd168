/*
 * Keeps the entries in a list and finds keys by linear search, which insert() uses to keep keys
 * unique; a lookup takes time in proportion to the size.
 */
#include "app/core/ordered_json_map.h"

namespace mervanta {

OrderedJsonMap::OrderedJsonMap(std::initializer_list<Entry> entries)
{
    // Going through insert() applies the rule for duplicates: {a:1, b:2, a:3} becomes a:3, b:2.
    for (const Entry& entry : entries) {
        insert(entry.first, entry.second);
    }
}

qsizetype OrderedJsonMap::indexOf(const QString& key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == key) {
            return i;
        }
    }
    return -1;
}

void OrderedJsonMap::insert(const QString& key, const QVariant& value)
{
    const qsizetype index = indexOf(key);
    if (index >= 0) {
        m_entries[index].second = value;
    } else {
        m_entries.append({key, value});
    }
}

bool OrderedJsonMap::contains(const QString& key) const
{
    return indexOf(key) >= 0;
}

QVariant OrderedJsonMap::value(const QString& key) const
{
    const qsizetype index = indexOf(key);
    // A missing key gives an invalid QVariant, as does a key stored with one; contains() tells
    // them apart.
    return index >= 0 ? m_entries[index].second : QVariant();
}

} // namespace mervanta
