/*
 * Declares the application's implementation of the panel source interface, through which a panel
 * reads layouts, languages and field facts and sends its edits back. Queries are const, while
 * calls that edit, select, record or warm up are not. The class declares no data members of its
 * own, so the state behind its answers is held elsewhere.
 */
#pragma once

#include "app/input/states/secure_keyboard_panel_source.h"

namespace mervanta {

// The keyboard panel's source in the application: the keyboard controller
// for the field and its edits, the layouts, the word suggestions, swipe
// decoding, the text-replacement table and the keyboard language
// preferences. One for the process, like the controller.
class SecureKeyboardControllerSource : public SecureKeyboardPanelSource {
    Q_OBJECT

public:
    // Callers share one object by reference; the private constructor stops them from building a
    // second.
    static SecureKeyboardControllerSource& instance();

    SecureKeyboardLayoutFacts layout(const QString& code) const override;
    QString languageFor(const QString& appLanguage) const override;
    QStringList languagesFor(const QString& appLanguage) const override;
    QStringList sortedLanguages(const QStringList& codes, const AppLocalizations& l10n) const override;
    QString languageName(const QString& code, const AppLocalizations& l10n) const override;
    void selectLanguage(const QString& code, const QString& appLanguage) override;

    SecureKeyboardFieldFacts field() const override;
    QVariant value() const override;
    QString text() const override;
    bool textAssistAllowed() const override;
    bool autoShift() const override;
    void useLayout(const QString& fullStop, int composition) override;

    void insert(const QString& text) override;
    void insertLetter(const QString& letter) override;
    void space() override;
    void backspace() override;
    void action() override;
    void hide() override;
    void replaceWord(std::pair<int, int> range, const QString& word, bool spaceAfter) override;
    // Returns a range of the type that setSwipedWord takes.
    std::pair<int, int> insertSwipedWord(const QString& word) override;
    void setSwipedWord(std::pair<int, int> range) override;
    void moveCaretVisually(int steps) override;
    void moveCaretLine(int lines) override;

    bool suggestionsEnabled() const override;
    std::optional<SecureKeyboardSuggestionSet> findSuggestions() const override;
    bool isCorrection(const QString& typed, const QString& chosen) const override;
    void recordReplacement(const QString& typed, const QString& chosen) override;
    // The three doubles follow the order of the gestures' Panel::decodeSwipe. Swapping two of them
    // still compiles, so check the order at call sites.
    QStringList decodeSwipe(const QList<QPointF>& points, double keyWidth, double rowHeight,
                            double firstRowHeight) override;
    void warmUpSwipe() override;

private:
    SecureKeyboardControllerSource();
};

} // namespace mervanta
