/*
 * Chooses which form of a text fits a count. Forms given for exactly 0, 1 and 2 are tried first,
 * then ICU's plural rules for the locale name a category, and a category without a form of its own
 * falls back towards `other`. The rules are cached for the whole process behind a mutex.
 */
#include "app/l10n/plural_selection.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace mervanta {

namespace {

// ICU rules are costly to build; each locale's are made once and kept.
const icu::PluralRules *rulesFor(const QString &localeName)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<icu::PluralRules>> cache;
    const std::string name = localeName.toStdString();
    // Held through lookup, construction and insertion, so two threads cannot build the same
    // locale's rules. The returned pointer outlives the lock because entries are never removed.
    const std::lock_guard lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(name.c_str()), status));
    // A failure is cached as null too, so it is not retried and `category` answers `Other` for
    // that locale.
    if (U_FAILURE(status))
        rules.reset();
    return cache.emplace(name, std::move(rules)).first->second.get();
}

PluralSelection::Category fromKeyword(const icu::UnicodeString &keyword)
{
    if (keyword == u"zero")
        return PluralSelection::Category::Zero;
    if (keyword == u"one")
        return PluralSelection::Category::One;
    if (keyword == u"two")
        return PluralSelection::Category::Two;
    if (keyword == u"few")
        return PluralSelection::Category::Few;
    if (keyword == u"many")
        return PluralSelection::Category::Many;
    return PluralSelection::Category::Other;
}

} // namespace

PluralSelection::Category PluralSelection::category(qint64 count, const QString &localeName)
{
    const icu::PluralRules *rules = rulesFor(localeName);
    if (!rules)
        return Category::Other; // no rules at all: a language without plural distinctions
    // Counts are integers: no visible fraction digits.
    if (count >= INT32_MIN && count <= INT32_MAX)
        return fromKeyword(rules->select(static_cast<int32_t>(count)));
    // Counts outside the 32-bit range, such as 3000000000, go through ICU's double overload.
    return fromKeyword(rules->select(static_cast<double>(count)));
}

QString PluralSelection::select(qint64 count, const QString &localeName, Forms forms)
{
    // An exact form wins over the locale's category. `forms` is taken by value, so the chosen text
    // can be moved out.
    if (count == 0 && forms.zero)
        return std::move(*forms.zero);
    if (count == 1 && forms.one)
        return std::move(*forms.one);
    if (count == 2 && forms.two)
        return std::move(*forms.two);
    // Categories are wider than their names: Russian puts 21 in `One`, and French puts 0 there, so
    // a French 0 without a zero form uses `one`.
    switch (category(count, localeName)) {
    case Category::Zero:
        return forms.zero ? std::move(*forms.zero) : std::move(forms.other);
    case Category::One:
        return forms.one ? std::move(*forms.one) : std::move(forms.other);
    case Category::Two:
        // `Two` is the only category that tries another form, `few`, before `other`.
        if (forms.two)
            return std::move(*forms.two);
        return forms.few ? std::move(*forms.few) : std::move(forms.other);
    case Category::Few:
        return forms.few ? std::move(*forms.few) : std::move(forms.other);
    case Category::Many:
        return forms.many ? std::move(*forms.many) : std::move(forms.other);
    case Category::Other:
        break;
    }
    return std::move(forms.other);
}

} // namespace mervanta
