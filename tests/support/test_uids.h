#pragma once

#include <QString>
#include <QUuid>

namespace mervanta::test {

// Identifiers as text, and the check the tests give the router in place of
// the core library's parser.
inline const QString kUidA = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
inline const QString kUidB = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

inline bool isTestUid(const QString& text)
{
    return !QUuid::fromString(text).isNull() && !text.startsWith(QLatin1Char('{'));
}

} // namespace mervanta::test
