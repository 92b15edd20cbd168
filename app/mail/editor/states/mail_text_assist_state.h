#pragma once

// Text assistance in a mail editor: misspelled words marked with a wavy red
// underline, words replaced from the user's replacement table when typing
// ends them, sentence starts capitalised and words typed with two leading
// capitals repaired ("HEllo" → "Hello"). It follows the spell-checking and
// auto-capitalisation preferences; changes that come from another window
// move its remembered positions but are neither capitalised nor replaced.
// Each pass runs once after the change that called for it and applies all
// its fixes as one edit.

#include "app/mail/editor/engine/mail_text_assist_tracker.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QSyntaxHighlighter;

namespace mervanta {

class MailEditorState;
class Preferences;
class SpellChecker;

class MailTextAssistState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::MailEditorState* editor READ editor WRITE setEditor NOTIFY editorChanged)

public:
    explicit MailTextAssistState(QObject* parent = nullptr);
    explicit MailTextAssistState(Preferences& preferences, QObject* parent = nullptr);
    ~MailTextAssistState() override;

    MailEditorState* editor() const { return m_editor; }
    void setEditor(MailEditorState* editor);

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
    QPointer<QSyntaxHighlighter> m_highlighter;
    bool m_capitaliseScheduled = false;
    bool m_replaceScheduled = false;
};

} // namespace mervanta
