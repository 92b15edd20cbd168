#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace mervanta {

// A map from text to JSON-encodable values that keeps its entries in
// insertion order, so that JsonWriter writes them in that order (QJsonObject
// and QVariantMap sort their keys). Inserting an existing key replaces its
// value in place. It may be nested as a QVariant value.
class OrderedJsonMap {
public:
    using Entry = std::pair<QString, QVariant>;

    OrderedJsonMap() = default;
    OrderedJsonMap(std::initializer_list<Entry> entries);

    void insert(const QString& key, const QVariant& value);
    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;

    const QList<Entry>& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    friend bool operator==(const OrderedJsonMap&, const OrderedJsonMap&) = default;

private:
    qsizetype indexOf(const QString& key) const;

    QList<Entry> m_entries;
};

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::OrderedJsonMap)
