#pragma once

#include <QCoro/QCoroTask>

#include <memory>

#include "app/l10n/app_locale.h"

namespace mervanta {

class AppLocalizations;

// The catalogue's delegate for a localisation scope. It has no state; its one
// instance is AppLocalizations::delegate.
class AppLocalizationsDelegate
{
public:
    constexpr AppLocalizationsDelegate() = default;

    // The catalogue of `locale`, in a task that is already complete when it is
    // returned. An unsupported locale throws UnsupportedLocaleError from the
    // call itself, before any task exists.
    QCoro::Task<std::shared_ptr<const AppLocalizations>> load(const AppLocale &locale) const;

    // True when the locale's canonical language has a language class; the
    // country is not looked at.
    bool isSupported(const AppLocale &locale) const;

    // Always false: a new delegate object never makes a scope reload; only a
    // change of locale does.
    bool shouldReload(const AppLocalizationsDelegate &old) const;
};

} // namespace mervanta
