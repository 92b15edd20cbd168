#pragma once

#include <stdexcept>

#include "app/l10n/app_locale.h"

namespace mervanta {

// Raised when a catalogue is asked for a locale whose language has no class.
class UnsupportedLocaleError : public std::runtime_error
{
public:
    explicit UnsupportedLocaleError(const AppLocale &locale);

    const AppLocale &locale() const { return m_locale; }

private:
    AppLocale m_locale;
};

} // namespace mervanta
