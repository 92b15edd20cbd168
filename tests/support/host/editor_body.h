#pragma once

#include "tests/support/host/window_items.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>

// What a rich-text editor or a mail's body view holds, as the window
// program reports it: the delta operations of its `editorState.body`.

inline const QStringList kEditorBody{QStringLiteral("editorState.body")};

// The operations of the one item seen; empty when not exactly one shows.
inline QJsonArray bodyOf(const SeenItems& seen)
{
    return seen.size() == 1 ? seen[0].properties.value(QStringLiteral("editorState.body")).toArray() : QJsonArray();
}

// Whether `word` is one bold run of the body.
inline bool hasBoldWord(const QJsonArray& body, const QString& word)
{
    return std::any_of(body.begin(), body.end(), [&](const QJsonValue& op) {
        return op[QStringLiteral("insert")].toString() == word
               && op[QStringLiteral("attributes")][QStringLiteral("bold")].toBool();
    });
}

// Whether the body holds a picture of its own (a data: address).
inline bool hasPicture(const QJsonArray& body)
{
    return std::any_of(body.begin(), body.end(), [](const QJsonValue& op) {
        return op[QStringLiteral("insert")][QStringLiteral("image")].toString().startsWith(
            QLatin1String("data:image/"));
    });
}

// The lines of the body's bulleted list, in order.
inline QStringList bulletLines(const QJsonArray& body)
{
    QStringList lines;
    QString line;
    for (const QJsonValue& op : body) {
        const QJsonValue insert = op[QStringLiteral("insert")];
        if (!insert.isString()) {
            line.clear();
            continue;
        }
        const QStringList parts = insert.toString().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            line += parts[i];
            if (i + 1 < parts.size()) {
                if (op[QStringLiteral("attributes")][QStringLiteral("list")].toString() == QLatin1String("bullet"))
                    lines << line;
                line.clear();
            }
        }
    }
    return lines;
}
