/*
 * Keeps one QML-facing catalogue object per scope and swaps the catalogue inside it when the
 * locale changes. The accessors read through that object, so they follow each swap. A process-wide
 * table maps engines to their scopes without owning either.
 */
#include "app/l10n/localization_scope.h"

#include "app_localizations.h"
#include "qml_app_localizations.h"

#include <QHash>
#include <QPointer>

namespace mervanta {

namespace {

// The engine pointer is only a key and is never dereferenced. `QPointer` turns null when its scope
// is destroyed.
QHash<const QObject *, QPointer<LocalizationScope>> &engineScopes()
{
    static QHash<const QObject *, QPointer<LocalizationScope>> scopes;
    return scopes;
}

} // namespace

LocalizationScope::LocalizationScope(const AppLocale &locale, QObject *parent)
    : QObject(parent)
    , m_locale(locale)
    , m_localizations(new QmlAppLocalizations(lookupAppLocalizations(locale), this))
{
}

LocalizationScope::~LocalizationScope() = default;

void LocalizationScope::setLocale(const AppLocale &locale)
{
    if (locale == m_locale)
        return;
    // The delegate's load is complete on return; the lookup is what it runs
    // (and what throws for an unsupported locale, before anything changes).
    std::shared_ptr<const AppLocalizations> catalogue = lookupAppLocalizations(locale);
    // Locale and catalogue are both replaced before the signal, so its handlers read the new
    // state.
    m_locale = locale;
    m_localizations->setCatalogue(std::move(catalogue));
    emit localizationsChanged();
}

const AppLocalizations &LocalizationScope::catalogue() const
{
    return m_localizations->catalogue();
}

std::shared_ptr<const AppLocalizations> LocalizationScope::sharedCatalogue() const
{
    return m_localizations->sharedCatalogue();
}

QString LocalizationScope::localeName() const
{
    return m_localizations->localeName();
}

LocalizationScope *LocalizationScope::ofEngine(const QObject *engine)
{
    // A missing engine and one whose scope was destroyed both give null.
    return engineScopes().value(engine);
}

void LocalizationScope::setForEngine(const QObject *engine, LocalizationScope *scope)
{
    if (scope)
        engineScopes().insert(engine, scope);
    else
        engineScopes().remove(engine);
}

} // namespace mervanta

#include "moc_localization_scope.cpp"
