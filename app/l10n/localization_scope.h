#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "app/l10n/app_locale.h"
#include "qml_app_localizations.h"

namespace mervanta {

// Holds the catalogue of one engine's current locale and hands it to QML.
// Each engine (the main window's, each pop-out compose window's) owns its own
// scope. QML reads entries through the singleton Tr, which is `localizations`:
// a plain entry as a property (`Tr.cancel`), a message as a method
// (`Tr.mailSortBy(key)`), which may also be kept as a function value. The
// object stays for the scope's life; when the locale changes it reads from the
// new catalogue and every binding that read a text re-evaluates.
class LocalizationScope : public QObject
{
    Q_OBJECT
    Q_PROPERTY(mervanta::QmlAppLocalizations *localizations READ localizations CONSTANT)
    Q_PROPERTY(QString localeName READ localeName NOTIFY localizationsChanged)

public:
    // Starts with the catalogue of `locale`; throws UnsupportedLocaleError for
    // a locale without a language class.
    explicit LocalizationScope(const AppLocale &locale, QObject *parent = nullptr);
    ~LocalizationScope() override;

    const AppLocale &locale() const { return m_locale; }
    // Loads the catalogue of `locale` when it differs from the current one.
    // An unsupported locale throws UnsupportedLocaleError and keeps the
    // current catalogue.
    void setLocale(const AppLocale &locale);

    QmlAppLocalizations *localizations() const { return m_localizations; }
    const AppLocalizations &catalogue() const;
    std::shared_ptr<const AppLocalizations> sharedCatalogue() const;
    QString localeName() const;

    // The scope whose catalogue the views of `engine` read; none for an
    // engine nobody gave one. Whoever owns an engine's scope sets it (and
    // sets none before the engine goes).
    static LocalizationScope *ofEngine(const QObject *engine);
    static void setForEngine(const QObject *engine, LocalizationScope *scope);

signals:
    void localizationsChanged();

private:
    AppLocale m_locale;
    QmlAppLocalizations *m_localizations = nullptr;
};

} // namespace mervanta
