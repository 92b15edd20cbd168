/*
 * Exposes the localizations object of the engine's scope to QML and, from component completion on,
 * forwards that scope's change signal.
 */
#include "app/contacts/states/contact_texts.h"

#include "app/l10n/localization_scope.h"

#include <QQmlEngine>

namespace mervanta {

QVariant ContactTexts::localizations() const
{
    LocalizationScope* scope = LocalizationScope::ofEngine(qmlEngine(this));
    return scope ? QVariant::fromValue(static_cast<QObject*>(scope->localizations())) : QVariant();
}

void ContactTexts::componentComplete()
{
    if (LocalizationScope* scope = LocalizationScope::ofEngine(qmlEngine(this)))
        connect(scope, &LocalizationScope::localizationsChanged, this, &ContactTexts::localizationsChanged);
    // Bindings read before the connection existed are evaluated again.
    emit localizationsChanged();
}

} // namespace mervanta

#include "moc_contact_texts.cpp"
