#include "app/input/states/spell_check_controller.h"

#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace mervanta {

namespace {

// Marks the misspelled words of each block; words never span blocks (they
// hold no line breaks).
class MisspellingHighlighter : public QSyntaxHighlighter {
public:
    MisspellingHighlighter(QTextDocument* document, const SpellCheckController& controller)
        : QSyntaxHighlighter(document)
        , m_controller(controller)
    {
        m_error.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        m_error.setUnderlineColor(Qt::red);
    }

protected:
    void highlightBlock(const QString& text) override
    {
        if (!m_controller.spellcheck())
            return;
        const auto ranges = m_controller.checker().misspelledRanges(text);
        if (!ranges)
            return;
        for (const TextRange& range : *ranges)
            setFormat(int(range.start), int(range.end - range.start), m_error);
    }

private:
    const SpellCheckController& m_controller;
    QTextCharFormat m_error;
};

} // namespace

SpellCheckController::SpellCheckController(QObject* parent)
    : SpellCheckController(std::make_unique<SpellChecker>(), true, parent)
{
}

SpellCheckController::SpellCheckController(std::unique_ptr<SpellChecker> checker, bool spellcheck, QObject* parent)
    : TextEditingController(parent)
    , m_checker(std::move(checker))
    , m_suggestions(*m_checker)
    , m_spellcheck(spellcheck)
{
    // A dictionary registered or grown later changes what is marked.
    connect(&m_checker->wordList(), &SpellCheckWordList::englishChanged, this, [this] {
        emit dictionaryChanged();
        redraw();
    });
}

SpellCheckController::~SpellCheckController()
{
    delete m_highlighter;
}

void SpellCheckController::setSpellcheck(bool on)
{
    if (on == m_spellcheck)
        return;
    m_spellcheck = on;
    emit spellcheckChanged();
    redraw();
}

QStringList SpellCheckController::getSuggestionsForWord(const QString& word)
{
    return m_suggestions.getSuggestionsForWord(word);
}

void SpellCheckController::learnWord(const QString& word)
{
    // The word list tells every controller, this one included, to redraw.
    m_checker->learnWord(word.toLower());
}

void SpellCheckController::attachDocument(QQuickTextDocument* document)
{
    attachTextDocument(document ? document->textDocument() : nullptr);
}

void SpellCheckController::attachTextDocument(QTextDocument* document)
{
    delete m_highlighter;
    if (!document)
        return;
    m_highlighter = new MisspellingHighlighter(document, *this);
    // Marked at once rather than at the highlighter's own next turn of the
    // event loop.
    m_highlighter->rehighlight();
}

QList<TextRange> SpellCheckController::markedRanges() const
{
    if (!m_spellcheck)
        return {};
    return m_checker->misspelledRanges(text()).value_or(QList<TextRange>{});
}

void SpellCheckController::redraw()
{
    if (m_highlighter)
        m_highlighter->rehighlight();
}

} // namespace mervanta

#include "moc_spell_check_controller.cpp"
