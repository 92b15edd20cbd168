#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

#include "app/l10n/app_locale.h"

namespace mervanta {

class AppLocalizations;

// Picks the supported locale for a locale the platform reports.
class LocaleResolution
{
public:
    // The supported locale with the same canonical language and country, else
    // the first supported locale with the same language, else English. So
    // Chinese for Hong Kong gets plain Chinese and Hebrew gets English.
    static AppLocale resolve(const AppLocale &locale, const QList<AppLocale> &supported);

    // The platform's locale resolved against the catalogue's supported locales.
    static AppLocale resolvedSystemLocale();

    // Loads the catalogue of the platform's locale directly, without any view:
    // the tray menu needs its two texts before the first window exists. The
    // user's language choice plays no part here.
    static QCoro::Task<std::shared_ptr<const AppLocalizations>> loadForSystemLocale();
};

} // namespace mervanta
