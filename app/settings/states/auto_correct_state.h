#pragma once

#include "app/input/engine/text_replacement.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace mervanta {

class Preferences;

// The auto-correct page: the user's replacement table filtered by the search
// text, and the page's changes to it, which go through the preferences
// (which save the table). The shown entries follow every change of the
// table and of the search text.
class AutoCorrectState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The entries that pass the search, by key: [{"key", "replacement"}].
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool tableEmpty READ tableEmpty NOTIFY entriesChanged)

public:
    using Logger = std::function<void(const QString& event)>;

    static constexpr const char* screenName = "auto_correct";

    // Over the preferences of the session service.
    explicit AutoCorrectState(QObject* parent = nullptr);
    explicit AutoCorrectState(Preferences& preferences, QObject* parent = nullptr);

    // The entries of `table` whose key contains the trimmed, lower-cased
    // query, or whose lower-cased replacement does; all for an empty query.
    // Sorted by key in code-unit order.
    static TextReplacementTable filtered(const TextReplacementTable& table, const QString& query);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QVariantList entries() const;
    bool tableEmpty() const;

    // Tests record the events here; else they go to the event log.
    void setLogger(Logger logger) { m_log = std::move(logger); }

    // The add and edit dialogs opened (logged).
    Q_INVOKABLE void addDialogOpened();
    Q_INVOKABLE void editDialogOpened();
    // A new pair from the add dialog; a pair that differs only in letter
    // case is kept as typed.
    Q_INVOKABLE void add(const QString& original, const QString& replacement);
    // The entry `key` changed in the edit dialog; the new key replaces any
    // entry it already had.
    Q_INVOKABLE void edit(const QString& key, const QString& original, const QString& replacement);
    // Removes the entry at once.
    Q_INVOKABLE void remove(const QString& key);
    // After the user confirmed: logs and empties the table.
    Q_INVOKABLE void clearAll();

signals:
    void queryChanged();
    void entriesChanged();

private:
    void log(const char* event);

    QPointer<Preferences> m_preferences;
    QString m_query;
    Logger m_log;
};

} // namespace mervanta
