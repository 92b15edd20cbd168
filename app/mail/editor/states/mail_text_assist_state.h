#pragma once

// Text assistance in a mail editor: misspelled words marked with a wavy red
// underline, words replaced from the user's replacement table when typing
// ends them, sentence starts capitalised and words typed with two leading
// capitals repaired ("HEllo" → "Hello"). It follows the spell-checking and
// auto-capitalisation preferences; changes that come from another window
// move its remembered positions but are neither capitalised nor replaced.
// Each pass runs once after the change that called for it and applies all
// its fixes as one edit. A right click on a misspelled word offers its
// corrections and to add it to the dictionary.

#include "app/input/engine/spelling_suggestions.h"
#include "app/mail/editor/engine/mail_text_assist_tracker.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QSyntaxHighlighter;

namespace mervanta {

class MailEditorState;
class Preferences;

class MailTextAssistState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::MailEditorState* editor READ editor WRITE setEditor NOTIFY editorChanged)

public:
    explicit MailTextAssistState(QObject* parent = nullptr);
    // With its own checker (tests give one over a word list of their own).
    explicit MailTextAssistState(Preferences& preferences, std::unique_ptr<SpellChecker> checker = {},
                                 QObject* parent = nullptr);
    ~MailTextAssistState() override;

    MailEditorState* editor() const { return m_editor; }
    void setEditor(MailEditorState* editor);

    // The misspelled word at a document position (or, when there is none,
    // right before it) and its corrections: {start, end, word, suggestions};
    // undefined while spell checking is off, away from a word, or for a word
    // without corrections.
    Q_INVOKABLE QVariant correctionsAt(int position);
    // Replaces [start, end) by the chosen correction when it still holds
    // `word`, with the word's formatting, and leaves the caret after it; the
    // pair is remembered as a text replacement.
    Q_INVOKABLE void chooseCorrection(int start, int end, const QString& word, const QString& suggestion);
    // Adds the word in lower case to the dictionary; its marks go.
    Q_INVOKABLE void addToDictionary(const QString& word);

signals:
    void editorChanged();

private:
    void changed(const MailDelta& change, bool remote);
    void replacementPass();
    void capitalisationPass();
    void followDocument();
    void preferencesChanged();

    QPointer<Preferences> m_preferences;
    QPointer<MailEditorState> m_editor;
    MailTextAssistTracker m_tracker;
    std::unique_ptr<SpellChecker> m_checker;
    SpellingSuggestions m_suggestions;
    QPointer<QSyntaxHighlighter> m_highlighter;
    bool m_capitaliseScheduled = false;
    bool m_replaceScheduled = false;
};

} // namespace mervanta
