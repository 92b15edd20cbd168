#pragma once

#include <QString>

namespace mervanta {

// Integers inside catalogue texts: ASCII digits, a leading "-" when negative,
// no grouping separators and no locale digits, in every language.
class NumberText
{
public:
    static QString integer(qint64 value);
};

} // namespace mervanta
