#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace mervanta {

class AppLocalizations;

// What the keyboard panel reads of one keyboard layout.
struct SecureKeyboardLayoutFacts {
    QList<QStringList> letterRows;
    QStringList digits;
    QString label = QStringLiteral("ABC");
    bool latin = true;
    bool numberRow = true;
    bool shift = true;
    bool autoShift = true;
    QString comma = QStringLiteral(",");
    QString fullStop = QStringLiteral(".");
    QStringList punctuation;
    bool rightToLeft = false;
    // The layout's letter composition, handed back to the editor at every
    // build (0 none).
    int composition = 0;
    bool english = false;
    std::function<QString(const QString&)> upper;
    std::function<std::optional<QStringList>(const QString&)> accentsFor;
};

// The text field the keyboard serves, as far as the panel cares.
struct SecureKeyboardFieldFacts {
    enum class Type { text, multiline, number, phone, email, other };
    enum class Action { done, next, newLine, other };
    Type type = Type::text;
    Action action = Action::done;
};

// A set of word suggestions: the word's range in the text, the text before
// it (the set's identity), whether the caret touches the word being typed,
// and at most three words.
struct SecureKeyboardSuggestionSet {
    std::pair<int, int> range{0, 0};
    QString prefix;
    bool inProgress = false;
    QStringList words;
};

// The editing engine, the word aids and the preferences behind the
// keyboard panel. The panel never edits text itself: every change goes
// through here. `changed` tells the panel that the editing value, the field
// or the languages changed.
class SecureKeyboardPanelSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Layouts and languages.
    virtual SecureKeyboardLayoutFacts layout(const QString& code) const = 0;
    virtual QString languageFor(const QString& appLanguage) const = 0;
    virtual QStringList languagesFor(const QString& appLanguage) const = 0;
    // The codes offered by the language picker, sorted by their names in
    // the catalogue's language, and a code's name.
    virtual QStringList sortedLanguages(const QStringList& codes, const AppLocalizations& l10n) const = 0;
    virtual QString languageName(const QString& code, const AppLocalizations& l10n) const = 0;
    virtual void selectLanguage(const QString& code, const QString& appLanguage) = 0;

    // The field and its editing value.
    virtual SecureKeyboardFieldFacts field() const = 0;
    virtual QVariant value() const = 0;
    virtual QString text() const = 0;
    virtual bool textAssistAllowed() const = 0;
    virtual bool autoShift() const = 0;
    virtual void useLayout(const QString& fullStop, int composition) = 0;

    // Editing operations.
    virtual void insert(const QString& text) = 0;
    virtual void insertLetter(const QString& letter) = 0;
    virtual void space() = 0;
    virtual void backspace() = 0;
    virtual void action() = 0;
    virtual void hide() = 0;
    virtual void replaceWord(std::pair<int, int> range, const QString& word, bool spaceAfter) = 0;
    virtual std::pair<int, int> insertSwipedWord(const QString& word) = 0;
    virtual void setSwipedWord(std::pair<int, int> range) = 0;
    virtual void moveCaretVisually(int steps) = 0;
    virtual void moveCaretLine(int lines) = 0;

    // Word aids.
    virtual bool suggestionsEnabled() const = 0;
    virtual std::optional<SecureKeyboardSuggestionSet> findSuggestions() const = 0;
    virtual bool isCorrection(const QString& typed, const QString& chosen) const = 0;
    virtual void recordReplacement(const QString& typed, const QString& chosen) = 0;
    virtual QStringList decodeSwipe(const QList<QPointF>& points, double keyWidth, double rowHeight,
                                    double firstRowHeight) = 0;
    virtual void warmUpSwipe() = 0;

signals:
    void changed();
};

} // namespace mervanta
