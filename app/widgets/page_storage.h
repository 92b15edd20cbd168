#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace mervanta {

// What pages keep across being built anew, such as a list's scroll offset
// under the list's key ("conversations_list"): the wide layout's side panel
// and the narrow layout's branch page build the same list in turn, and both
// find its offset here. One map per engine (QML's singleton "PageStorage"),
// in memory only.
class PageStorage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PageStorage(QObject* parent = nullptr);
    static PageStorage* create(QQmlEngine* engine, QJSEngine*);

    // The offset stored under `key`, 0 when none is.
    Q_INVOKABLE double offset(const QString& key) const { return m_offsets.value(key, 0); }
    Q_INVOKABLE void setOffset(const QString& key, double offset) { m_offsets.insert(key, offset); }

private:
    QHash<QString, double> m_offsets;
};

} // namespace mervanta
