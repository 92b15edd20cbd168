/*
 * Finds the texts for an object through its QML engine's localization scope; a null object, or one
 * without an engine or scope, gets a shared English catalogue looked up once.
 */
#include "app/onboarding/onboarding_catalogue.h"

#include "app/l10n/localization_scope.h"
#include "app/ui/engine_context.h"

#include <QQmlEngine>

namespace mervanta {

std::shared_ptr<const AppLocalizations> onboardingCatalogue(const QObject* object)
{
    if (QQmlEngine* engine = object ? qmlEngine(object) : nullptr) {
        if (EngineContext* context = EngineContext::of(engine); context && context->localizationScope())
            return context->localizationScope()->sharedCatalogue();
    }
    static const std::shared_ptr<const AppLocalizations> english = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
    return english;
}

} // namespace mervanta
