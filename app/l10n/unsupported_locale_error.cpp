/*
 * Turns a locale into the exception's full message once, at construction, and keeps the locale
 * itself beside it, so a handler can read it without parsing the text.
 */
#include "app/l10n/unsupported_locale_error.h"

namespace mervanta {

namespace {

std::string describe(const AppLocale &locale)
{
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                          "The catalogue's supported-locale list and its generated language classes "
                          "disagree: every supported language needs a class.")
        .arg(locale.toString())
        .toStdString();
}

} // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const AppLocale &locale)
    : std::runtime_error(describe(locale))
    , m_locale(locale)
{
}

} // namespace mervanta
