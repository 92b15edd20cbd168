/*
 * Matches a requested locale against a supported list in two passes, exact first and then by
 * language, and can load the catalogue for the platform's match. Script subtags are not compared,
 * so zh_Hant_TW can match zh_TW.
 */
#include "app/l10n/locale_resolution.h"

#include "app_localizations.h"
#include "app/l10n/app_localizations_delegate.h"

namespace mervanta {

AppLocale LocaleResolution::resolve(const AppLocale &locale, const QList<AppLocale> &supported)
{
    for (const AppLocale &candidate : supported) {
        if (candidate.languageCode() == locale.languageCode() && candidate.countryCode() == locale.countryCode())
            return candidate;
    }
    // Runs only after the whole list had no exact match, so list order decides between countries
    // of one language.
    for (const AppLocale &candidate : supported) {
        if (candidate.languageCode() == locale.languageCode())
            return candidate;
    }
    // Returned without consulting the list, so an empty list also gives English.
    return AppLocale(QStringLiteral("en"));
}

AppLocale LocaleResolution::resolvedSystemLocale()
{
    return resolve(AppLocale::system(), AppLocalizations::supportedLocales());
}

QCoro::Task<std::shared_ptr<const AppLocalizations>> LocaleResolution::loadForSystemLocale()
{
    return AppLocalizations::delegate.load(resolvedSystemLocale());
}

} // namespace mervanta
