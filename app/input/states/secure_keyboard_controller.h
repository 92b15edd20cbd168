#pragma once

#include "app/input/engine/secure_keyboard_layout.h"
#include "app/input/engine/secure_keyboard_text_input.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace mervanta {

class Preferences;

// The secure keyboard's editing engine, one for the whole application. It
// has the shape of a text-input control: a text-input system attaches the
// focused field to it (the client), keeps it told of the field's
// configuration and value, and asks it to show or hide. Every key of the
// keyboard becomes an edit of the field's text and selection, which goes
// back to the client; then listeners (the keyboard host and view) hear
// `changed`. It also holds the keyboard languages that the preferences push
// into it, composes Vietnamese and Korean input, and keeps the onboarding
// screens on display.
//
// Offsets are UTF-16 code units; caret steps and deletions follow extended
// grapheme clusters. Every edit leaves a collapsed selection and no
// composing range. Editing while no client is attached does nothing.
class SecureKeyboardController : public QObject {
    Q_OBJECT
    Q_PROPERTY(SecureKeyboardEditingValue value READ value NOTIFY changed)
    Q_PROPERTY(SecureKeyboardInputConfiguration configuration READ configuration NOTIFY changed)
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(int attachCount READ attachCount NOTIFY changed)
    Q_PROPERTY(bool attached READ attached NOTIFY changed)
    // The current layout's full stop and composition; the view writes them
    // whenever it builds.
    Q_PROPERTY(QString fullStop READ fullStop WRITE setFullStop NOTIFY changed)
    Q_PROPERTY(SecureKeyboardCompositions::Composition composition READ composition WRITE setComposition NOTIFY changed)
    // The last word inserted by a swipe (or picked from its alternatives),
    // which an automatic space follows; (-1, -1) when there is none.
    Q_PROPERTY(SecureKeyboardTextRange swipedWord READ swipedWord WRITE setSwipedWord NOTIFY changed)
    Q_PROPERTY(bool autoShift READ autoShift NOTIFY changed)
    Q_PROPERTY(bool textAssistAllowed READ textAssistAllowed NOTIFY changed)
    // The selected keyboard language, empty when none is selected.
    Q_PROPERTY(QString selectedLanguageCode READ selectedLanguageCode NOTIFY changed)
    Q_PROPERTY(QStringList allowedLanguageCodes READ allowedLanguages NOTIFY changed)

public:
    using InputType = SecureKeyboardInputConfiguration::InputType;
    using InputAction = SecureKeyboardInputConfiguration::InputAction;
    using Capitalization = SecureKeyboardInputConfiguration::Capitalization;

    static SecureKeyboardController& instance();

    // Notifications asked for while a scope is open (while views are being
    // built) are sent once, after the scope's event-loop turn.
    class BuildScope {
    public:
        BuildScope();
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    };

    // Text-input control operations.
    void attach(SecureKeyboardClient* client, const SecureKeyboardInputConfiguration& configuration);
    void detach(SecureKeyboardClient* client);
    void updateConfig(const SecureKeyboardInputConfiguration& configuration);
    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    void setEditingState(const SecureKeyboardEditingValue& value);

    // Editing operations of the keyboard view.
    // Inserts symbols, digits, accents, the full stop or a new line.
    Q_INVOKABLE void insert(const QString& text);
    // Inserts a letter key's character, composed by the current composition.
    Q_INVOKABLE void insertLetter(const QString& letter);
    Q_INVOKABLE void space();
    Q_INVOKABLE void backspace();
    // The enter key.
    Q_INVOKABLE void action();
    // Replaces a word with a suggestion.
    Q_INVOKABLE void replaceWord(SecureKeyboardTextRange range, const QString& word, bool spaceAfter);
    // Inserts a decoded swipe word with an automatic space after it and
    // returns the word's range ((-1, -1) when no field is attached).
    Q_INVOKABLE SecureKeyboardTextRange insertSwipedWord(const QString& word);
    Q_INVOKABLE void moveCaret(int steps);
    // Moves the caret by clusters in the on-screen direction.
    Q_INVOKABLE void moveCaretVisually(int steps);
    Q_INVOKABLE void moveCaretLine(int lines);
    // Scrolls the field so that the caret is on screen.
    Q_INVOKABLE void revealCaret();

    // Languages and screens. Keeps the selection and a copy of the allowed
    // codes, then notifies.
    void setLanguages(std::optional<QString> selected, QStringList allowed);
    // Takes the keyboard languages from `preferences` whenever they announce
    // them (Preferences::secureKeyboardLanguagesChanged); once per object.
    void follow(Preferences& preferences);
    // Clears the languages at the end of a signed-in session.
    void resetForOnboarding();
    // The layout in use: the selected code, else `appLanguage`, resolved to
    // a code that has a layout.
    Q_INVOKABLE static QString languageFor(const QString& appLanguage);
    // languageFor first, then the allowed codes resolved to layouts, each once.
    Q_INVOKABLE static QStringList languagesFor(const QString& appLanguage);
    // Registers an onboarding screen while it is the current page; notifies
    // (deferred) when the set changes.
    Q_INVOKABLE void setOnboardingScreen(QObject* screen, bool registered);

    const SecureKeyboardEditingValue& value() const { return m_value; }
    const SecureKeyboardInputConfiguration& configuration() const { return m_configuration; }
    SecureKeyboardClient* client() const { return m_client; }
    bool attached() const { return m_client != nullptr; }
    bool visible() const { return m_visible; }
    int attachCount() const { return m_attachCount; }
    const QString& fullStop() const { return m_fullStop; }
    void setFullStop(const QString& fullStop) { m_fullStop = fullStop; }
    SecureKeyboardComposition composition() const { return m_composition; }
    void setComposition(SecureKeyboardComposition composition) { m_composition = composition; }
    SecureKeyboardTextRange swipedWord() const { return m_swipedWord.value_or(SecureKeyboardTextRange{-1, -1}); }
    void setSwipedWord(SecureKeyboardTextRange range);
    bool autoShift() const;
    bool textAssistAllowed() const;
    const std::optional<QString>& selectedLanguage() const { return m_selected; }
    QString selectedLanguageCode() const { return m_selected.value_or(QString()); }
    const QStringList& allowedLanguages() const { return m_allowed; }
    qsizetype onboardingScreenCount() const { return m_onboardingScreens.size(); }

signals:
    // The keyboard's listeners: the value, configuration, visibility,
    // languages or onboarding screens changed.
    void changed();
    // The selected or allowed keyboard languages changed (before `changed`).
    void languagesChanged();

private:
    SecureKeyboardController() = default;

    struct Selection {
        int start = 0;
        int end = 0;
        bool collapsed() const { return start == end; }
    };

    void notify();
    void apply(const SecureKeyboardEditingValue& value);
    void replace(int from, int to, const QString& text);
    const QList<int>& boundaries() const;
    int snap(int offset) const;
    Selection range() const;
    std::optional<int> autoSpace() const;
    bool rightToLeftAtCaret(int caret) const;
    void forgetComposing() { m_composingValue.reset(); }

    QSet<QObject*> m_onboardingScreens;
    QPointer<SecureKeyboardClient> m_client;
    SecureKeyboardInputConfiguration m_configuration;
    SecureKeyboardEditingValue m_value;
    bool m_visible = false;
    int m_attachCount = 0;
    bool m_notifyPending = false;
    QString m_fullStop = QStringLiteral(".");
    std::optional<std::int64_t> m_lastSpaceMs;
    std::optional<SecureKeyboardEditingValue> m_valueAfterSpace;
    std::optional<SecureKeyboardTextRange> m_swipedWord;
    SecureKeyboardComposition m_composition = SecureKeyboardComposition::none;
    std::optional<SecureKeyboardEditingValue> m_composingValue;
    std::optional<qreal> m_preferredCaretX;
    // Grapheme boundaries of the text last asked about.
    mutable std::optional<QString> m_boundaryText;
    mutable QList<int> m_boundaries{0};

    std::optional<QString> m_selected;
    QStringList m_allowed;
};

} // namespace mervanta
