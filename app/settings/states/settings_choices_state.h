#pragma once

#include "app/core/app_language_preference.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace mervanta {

class AppLocalizations;
class Preferences;

// One choice of the language dialog.
struct LanguageChoice {
    AppLanguagePreference preference;
    QString label;
};

// The language dialog's choices: the system choice first, then the 32
// languages sorted by their labels in `texts`, compared code unit by code
// unit (no locale collation), so the order follows the interface language.
QList<LanguageChoice> languageChoices(const AppLocalizations& texts);

// The theme and language dialogs of the settings page: their choices, the
// selected one (following the preferences) and what a choice does. A
// choice logs, then sets the preference; the dialog closes itself.
class SettingsChoicesState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int themeMode READ themeMode NOTIFY themeModeChanged)
    Q_PROPERTY(int language READ language NOTIFY languageChanged)

public:
    explicit SettingsChoicesState(QObject* parent = nullptr);
    explicit SettingsChoicesState(Preferences& preferences, QObject* parent = nullptr);

    int themeMode() const;
    int language() const;

    // [{"value", "label"}] for system, light and dark (value: the mode); labels are the
    // modes' names in capitals.
    Q_INVOKABLE QVariantList themeChoices() const;
    // [{"value", "label"}] in dialog order (value: the language), labelled in the catalogue of
    // the engine this object lives in (English outside one).
    Q_INVOKABLE QVariantList languageChoiceList() const;
    // The labels shown on the settings page's rows.
    Q_INVOKABLE QString themeLabel() const;
    Q_INVOKABLE QString languageLabel() const;

    Q_INVOKABLE void chooseTheme(int mode);
    Q_INVOKABLE void chooseLanguage(int language);

signals:
    void themeModeChanged();
    void languageChanged();

private:
    QPointer<Preferences> m_preferences;
};

// The application-wide scroll-reset counter of the settings pages: the
// shell calls scrollToTop() when the settings tab is selected again, and
// every shown settings page jumps back to its top when the count changes.
class SettingsScrollReset : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static SettingsScrollReset& instance();
    static SettingsScrollReset* create(QQmlEngine*, QJSEngine*);

    int count() const { return m_count; }
    Q_INVOKABLE void scrollToTop();

signals:
    void countChanged();

private:
    SettingsScrollReset() = default;

    int m_count = 0;
};

} // namespace mervanta
