#pragma once

#include <QString>

namespace mervanta {

// A catalogue text as a QString that refers to the literal itself: no
// allocation, and cheaper to compile than one QStringLiteral per text.
inline QString constantText(const char16_t *text, qsizetype length)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(text), length);
}

} // namespace mervanta
