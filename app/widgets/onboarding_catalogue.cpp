/*
 * Finds the texts for an object through its QML engine, and falls back to English when there is no
 * object, no engine or no scope registered for that engine.
 */
#include "app/widgets/onboarding_catalogue.h"

#include "app/l10n/localization_scope.h"

#include <QQmlEngine>

namespace mervanta {

std::shared_ptr<const AppLocalizations> onboardingCatalogue(const QObject* object)
{
    if (QQmlEngine* engine = object ? qmlEngine(object) : nullptr) {
        if (const LocalizationScope* scope = LocalizationScope::ofEngine(engine))
            return scope->sharedCatalogue();
    }
    static const std::shared_ptr<const AppLocalizations> english = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    return english;
}

} // namespace mervanta
