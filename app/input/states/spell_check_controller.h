#pragma once

#include "app/input/engine/spell_checker.h"
#include "app/input/engine/spelling_suggestions.h"
#include "app/input/states/text_editing_controller.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include <QQuickTextDocument>
class QSyntaxHighlighter;
class QTextDocument;

namespace mervanta {

// A text controller that marks misspelled words in the text it is drawn in
// (a red wavy underline) and ranks corrections for them. It owns its
// checker; the dictionary is the one every checker shares.
class SpellCheckController : public mervanta::TextEditingController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool spellcheck READ spellcheck WRITE setSpellcheck NOTIFY spellcheckChanged)
    Q_PROPERTY(bool isDictionaryLoaded READ isDictionaryLoaded NOTIFY dictionaryChanged)

public:
    // Over a checker of the shared word list, marking misspelled words.
    explicit SpellCheckController(QObject* parent = nullptr);
    SpellCheckController(std::unique_ptr<SpellChecker> checker, bool spellcheck, QObject* parent = nullptr);
    ~SpellCheckController() override;

    bool spellcheck() const { return m_spellcheck; }
    // Marks misspelled words or stops marking them; the text is drawn again.
    void setSpellcheck(bool on);
    bool isDictionaryLoaded() const { return m_suggestions.isDictionaryLoaded(); }
    SpellChecker& checker() const { return *m_checker; }

    // At most five ranked corrections; empty for a correct or empty word or
    // without a dictionary.
    Q_INVOKABLE QStringList getSuggestionsForWord(const QString& word);
    // Adds the lower-case word to the dictionary until the process ends;
    // every checker stops marking it.
    Q_INVOKABLE void learnWord(const QString& word);
    // Draws the marks into `document` (the field's text document) from now
    // on; null stops drawing them.
    Q_INVOKABLE void attachDocument(QQuickTextDocument* document);
    void attachTextDocument(QTextDocument* document);
    // The ranges drawn as misspelled in the text now: none while marking is
    // off or without a dictionary.
    QList<TextRange> markedRanges() const;

signals:
    void spellcheckChanged();
    void dictionaryChanged();

private:
    void redraw();

    std::unique_ptr<SpellChecker> m_checker;
    SpellingSuggestions m_suggestions;
    bool m_spellcheck = true;
    QPointer<QSyntaxHighlighter> m_highlighter;
};

} // namespace mervanta
