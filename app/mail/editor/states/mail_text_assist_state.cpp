/*
 * Connects a mail editor to a tracker, a spell checker and the text preferences. A change of the
 * document reaches changed(), where the tracker decides whether a pass is due; the pass is queued
 * on the event loop, later asks the tracker for a delta against the current body and applies it as
 * a local edit. Misspellings take a separate path: a highlighter draws them and is thrown away and
 * rebuilt when the document or a preference changes. Editor, preferences and highlighter are held
 * in QPointers, which turn null when their objects die.
 */
#include "app/mail/editor/states/mail_text_assist_state.h"

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/input/engine/spell_check_word_list.h"
#include "app/input/engine/spell_checker.h"
#include "app/input/engine/text_replacement.h"
#include "app/mail/editor/states/mail_editor_state.h"

#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextDocument>
#include <QTimer>

namespace mervanta {

namespace mail_text_assist_detail {

// Marks the misspelled words of each line with a wavy red underline; the
// marks are drawn over the text and are not part of the document.
class SpellMarks : public QSyntaxHighlighter {
public:
    SpellMarks(QTextDocument* document, SpellChecker& checker)
        : QSyntaxHighlighter(document)
        , m_checker(checker)
    {
    }

protected:
    void highlightBlock(const QString& text) override
    {
        // No result means nothing is marked. Marks from an earlier run do not linger, since
        // QSyntaxHighlighter resets a block's formats before it calls this.
        const std::optional<QList<TextRange>> ranges = m_checker.misspelledRanges(text);
        if (!ranges)
            return;
        QTextCharFormat mark;
        mark.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.setUnderlineColor(Qt::red);
        for (const TextRange& range : *ranges)
            setFormat(range.start, range.length(), mark);
    }

private:
    SpellChecker& m_checker;
};

} // namespace mail_text_assist_detail

MailTextAssistState::MailTextAssistState(QObject* parent)
    : MailTextAssistState(CoreService::instance().preferences(), {}, parent)
{
}

// m_suggestions is built from *m_checker, so m_checker has to stay declared before it in the
// class: members are initialised in declaration order, not in the order of this list.
MailTextAssistState::MailTextAssistState(Preferences& preferences, std::unique_ptr<SpellChecker> checker,
                                         QObject* parent)
    : QObject(parent)
    , m_preferences(&preferences)
    , m_checker(checker ? std::move(checker) : std::make_unique<SpellChecker>())
    , m_suggestions(*m_checker)
{
    connect(&preferences, &Preferences::spellCheckChanged, this, &MailTextAssistState::preferencesChanged);
    connect(&preferences, &Preferences::autoCapitalizeChanged, this, &MailTextAssistState::preferencesChanged);
    // A learnt word, or the dictionary arriving, changes what is marked.
    connect(&m_checker->wordList(), &SpellCheckWordList::englishChanged, this, [this] {
        // Null while spell checking is off or no document is attached.
        if (m_highlighter)
            m_highlighter->rehighlight();
    });
}

MailTextAssistState::~MailTextAssistState()
{
    // The highlighter is a child of the text document, not of this object, and refers to the
    // checker. It has to go here, before m_checker is destroyed; if the document went first, the
    // QPointer is null and the delete does nothing.
    delete m_highlighter;
}

void MailTextAssistState::setEditor(MailEditorState* editor)
{
    if (m_editor == editor)
        return;
    // Without this, the previous editor would go on feeding its changes to the tracker.
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    if (m_editor) {
        // An undo or redo is neither capitalised nor replaced: it would
        // bring back what the user just took back.
        connect(m_editor, &MailEditorState::edited, this, [this](const QJsonArray& change) {
            // A change that does not parse is skipped. steppingHistory() goes in as the `remote`
            // argument, so undo steps take the same path as edits from another window.
            if (const std::optional<MailDelta> delta = MailDelta::fromJson(change))
                changed(*delta, m_editor->steppingHistory());
        });
        connect(m_editor, &MailEditorState::remoteApplied, this,
                [this](const MailDelta& change) { changed(change, true); });
        connect(m_editor, &MailEditorState::textDocumentChanged, this, &MailTextAssistState::followDocument);
    }
    // Picks up the document the editor already has; textDocumentChanged reports later ones.
    followDocument();
    emit editorChanged();
}

void MailTextAssistState::followDocument()
{
    // Deleting the highlighter also clears its marks, so this alone is enough when spell checking
    // was turned off.
    delete m_highlighter;
    const bool spellCheck = m_preferences && m_preferences->getSpellCheck();
    QTextDocument* document =
        m_editor && m_editor->textDocument() ? m_editor->textDocument()->textDocument() : nullptr;
    if (document && spellCheck)
        m_highlighter = new mail_text_assist_detail::SpellMarks(document, *m_checker);
}

void MailTextAssistState::preferencesChanged()
{
    if (m_preferences && !m_preferences->getAutoCapitalize())
        m_tracker.dropCapitalisation();
    followDocument();
}

void MailTextAssistState::changed(const MailDelta& change, bool remote)
{
    const bool spellCheck = m_preferences && m_preferences->getSpellCheck();
    const bool autoCapitalize = m_preferences && m_preferences->getAutoCapitalize();
    // The tracker also hears of remote changes and of changes made with both preferences off,
    // since each can shift the positions it remembers.
    const MailTextAssistTracker::Passes passes = m_tracker.noteChange(change, remote, spellCheck, autoCapitalize);
    // The flag keeps one pass in the queue however many changes arrive before it runs. The zero
    // timer lets the current edit finish before the pass applies its own.
    if (passes.capitalise && !m_capitaliseScheduled) {
        m_capitaliseScheduled = true;
        QTimer::singleShot(0, this, &MailTextAssistState::capitalisationPass);
    }
    if (passes.replace && !m_replaceScheduled) {
        m_replaceScheduled = true;
        QTimer::singleShot(0, this, &MailTextAssistState::replacementPass);
    }
}

QVariant MailTextAssistState::correctionsAt(int position)
{
    if (!m_editor || !m_preferences || !m_preferences->getSpellCheck())
        return {};
    const QString text = mailDocumentText(m_editor->body());
    // A click just behind a word may find none at its position, so the lookup is repeated one
    // character back; position 0 has nothing before it.
    std::optional<TextRange> range = SpellChecker::wordAround(text, position);
    if (!range && position > 0)
        range = SpellChecker::wordAround(text, position - 1);
    if (!range)
        return {};
    const QString word = text.mid(range->start, range->end - range->start);
    const QStringList suggestions = m_suggestions.getSuggestionsForWord(word);
    if (suggestions.isEmpty())
        return {};
    return QVariantMap{{QStringLiteral("start"), int(range->start)},
                       {QStringLiteral("end"), int(range->end)},
                       {QStringLiteral("word"), word},
                       {QStringLiteral("suggestions"), suggestions}};
}

void MailTextAssistState::chooseCorrection(int start, int end, const QString& word, const QString& suggestion)
{
    if (!m_editor || start < 0 || end <= start || suggestion.isEmpty())
        return;
    // The document may have changed since the menu opened (another window
    // edits the same draft): only the word the menu was made for is replaced.
    const MailDelta& body = m_editor->body();
    if (end > body.length() || mailDocumentText(body).mid(start, end - start) != word)
        return;
    if (m_preferences)
        DetachedTask::start(m_preferences->addTextReplacement(word, suggestion, false));
    MailDelta change;
    // To put "the" for "teh" at 4 to 7, this keeps 4 characters, inserts 3 and removes the 3 old
    // ones; the caret lands at 4 + 3 = 7. The formatting is read at the word's start.
    change.retain(start).insert(suggestion, mailAttributesAt(body, start)).remove(end - start);
    m_editor->applyLocal(change, start + suggestion.size());
}

void MailTextAssistState::addToDictionary(const QString& word)
{
    // Lower case makes "Teh" at a sentence start and "teh" elsewhere the same entry.
    if (!word.isEmpty())
        m_checker->learnWord(word.toLower());
}

void MailTextAssistState::replacementPass()
{
    // Cleared before the early return as well, or changed() would not queue this pass again.
    m_replaceScheduled = false;
    if (!m_editor || !m_preferences || !m_preferences->getSpellCheck()) {
        // Called for its effect on the tracker, with an empty document and no lookup; the
        // resulting delta is dropped.
        m_tracker.replacementChange(MailDelta(), {});
        return;
    }
    const TextReplacementTable table = m_preferences->textReplacements();
    const MailDelta change = m_tracker.replacementChange(
        m_editor->body(), [&table](const QString& word) { return TextReplacement::replacementIn(table, word); });
    if (!change.ops().isEmpty())
        m_editor->applyLocal(change);
}

void MailTextAssistState::capitalisationPass()
{
    m_capitaliseScheduled = false;
    if (!m_editor || !m_preferences || !m_preferences->getAutoCapitalize()) {
        m_tracker.dropCapitalisation();
        return;
    }
    // With text selected, the end of the selection counts as the caret.
    const qsizetype caret = m_editor->selectionEnd();
    const MailDelta change = m_tracker.capitalisationChange(m_editor->body(), caret);
    if (!change.ops().isEmpty())
        m_editor->applyLocal(change);
}

} // namespace mervanta

#include "moc_mail_text_assist_state.cpp"
