#pragma once

#include "app/core/ordered_json_map.h"
#include "app/widgets/followed_localization_scope.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace mervanta {


// The secure keyboard's settings page and its two language dialogs: the
// switch for using the keyboard, the default keyboard language (none
// follows the application's language) and the further languages the
// keyboard offers. It keeps nothing of its own: every read goes to the
// preferences, which push the languages on to the keyboard.
class SecureKeyboardSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The engine's localization scope: the application language and the
    // catalogue for the language names.
    Q_PROPERTY(mervanta::LocalizationScope* l10n READ l10n WRITE setL10n NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // The second lines of the two language rows.
    Q_PROPERTY(QString defaultLanguageText READ defaultLanguageText NOTIFY changed)
    Q_PROPERTY(QString availableLanguagesText READ availableLanguagesText NOTIFY changed)
    // The default-language dialog's entries: {code ("" for the application's
    // language), label, on}.
    Q_PROPERTY(QVariantList languageChoices READ languageChoices NOTIFY changed)
    // The available-languages dialog's entries: {code, label, ticked, locked}.
    Q_PROPERTY(QVariantList availableChoices READ availableChoices NOTIFY changed)

public:
    using Logger = std::function<void(const QString& event, const QString& screen, const OrderedJsonMap& details)>;

    explicit SecureKeyboardSettingsState(QObject* parent = nullptr);

    LocalizationScope* l10n() const;
    void setL10n(LocalizationScope* scope);
    bool enabled() const;
    QString defaultLanguageText() const;
    QString availableLanguagesText() const;
    QVariantList languageChoices() const;
    QVariantList availableChoices() const;
    // The language code of the application's current locale.
    QString appLanguage() const;

    // Tests record the events here; else they go to the event log.
    void setLogger(Logger logger) { m_log = std::move(logger); }

    // The switch: stores the new value and answers the value to show.
    Q_INVOKABLE bool setEnabled(bool enabled);
    // Logged when a row opens its dialog.
    Q_INVOKABLE void defaultLanguageOpened();
    Q_INVOKABLE void availableLanguagesOpened();
    // A choice of the default-language dialog; "" follows the application's
    // language again.
    Q_INVOKABLE void chooseLanguage(const QString& code);
    // Ticks or unticks a language of the available-languages dialog; the
    // default language cannot be changed there.
    Q_INVOKABLE void toggleLanguage(const QString& code, bool ticked);

signals:
    void changed();

private:
    void log(const char* event, const char* screen, const OrderedJsonMap& details = {});
    QString defaultCode() const;

    FollowedLocalizationScope m_scope;
    Logger m_log;
};

} // namespace mervanta
