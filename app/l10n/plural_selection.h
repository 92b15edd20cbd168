#pragma once

#include <QString>

#include <optional>

namespace mervanta {

// Chooses the form of a plural message by the CLDR plural rules of a locale.
class PluralSelection
{
public:
    enum class Category { Zero, One, Two, Few, Many, Other };

    // The forms a language defines for a message; `other` is always given.
    struct Forms
    {
        std::optional<QString> zero;
        std::optional<QString> one;
        std::optional<QString> two;
        std::optional<QString> few;
        std::optional<QString> many;
        QString other;
    };

    // The CLDR category of an integer count under the rules of `localeName`
    // (a name without rules of its own uses its language's rules).
    static Category category(qint64 count, const QString &localeName);

    // 0, 1 and 2 take the zero, one and two forms when those are given; any
    // other count takes the form of its category, falling back to other (and
    // for two to few first).
    static QString select(qint64 count, const QString &localeName, Forms forms);
};

} // namespace mervanta
