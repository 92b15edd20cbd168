#pragma once

#include "app/core/app_language_preference.h"
#include "app/core/email_bullet_style.h"
#include "app/core/email_numbering_style.h"
#include "app/core/launch_at_startup_option.h"
#include "app/core/theme_mode.h"

#include <QString>

namespace mervanta {

class AppLocale;
class AppLocalizations;

// The texts the settings pages show for the preference values: the
// catalogue text of each value's label key.
class PreferenceLabels {
public:
    static QString of(const AppLocalizations& texts, LaunchAtStartupOption option);
    static QString of(const AppLocalizations& texts, EmailBulletStyle style);
    static QString of(const AppLocalizations& texts, EmailNumberingStyle style);
    static QString of(const AppLocalizations& texts, ThemeMode mode);
    // `system` gives the system-language label of the platform's locale.
    static QString of(const AppLocalizations& texts, AppLanguagePreference preference);

    // "System Language (<name>)" when the catalogue has the language of
    // `systemLocale`, else "System Language (<name>): English Selected".
    // The name is the catalogue's name of the language, or its code in
    // capitals for a language the catalogue cannot name.
    static QString systemLanguageLabel(const AppLocalizations& texts, const AppLocale& systemLocale);
};

} // namespace mervanta
