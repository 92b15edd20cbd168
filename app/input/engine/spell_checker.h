#pragma once

#include "app/input/engine/spell_check_word_list.h"
#include "app/input/engine/text_editing_value.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace mervanta {

// A piece of a checked text and the style it is drawn in.
template<class Style>
struct SpellCheckSpan {
    int start = 0;
    QString text;
    Style style;
    bool misspelled = false;
};

// The English spell checker. It decides whether a word is spelled correctly,
// splits a text into spans with the misspelled words marked, and finds the
// word under a text position. It looks words up in the English dictionary of
// a word list (SpellCheckWordList::instance() unless given one) and holds no
// state of its own: the dictionary is shared by every checker.
class SpellChecker {
public:
    explicit SpellChecker(SpellCheckWordList& wordList = SpellCheckWordList::instance());

    SpellCheckWordList& wordList() const { return *m_wordList; }
    // The English dictionary; null until it is registered.
    const SpellCheckDictionary* dictionary() const { return m_wordList->english(); }

    // Whether the word is in the dictionary, ignoring letter case; a
    // typographic apostrophe counts as "'", and a word ending in "'s" is
    // also valid when the word without it is.
    bool isWordValid(const QString& word) const;

    // The misspelled words of `text` (runs of letters and marks, joined by
    // apostrophes), in order; none when no dictionary is registered.
    std::optional<QList<TextRange>> misspelledRanges(const QString& text) const;

    // Spans covering the whole text in order: each misspelled word in
    // `errorStyle`, the text between them in `style`. A text without
    // misspelled words gives one span, an empty text none; no dictionary
    // gives none at all.
    template<class Style>
    std::optional<QList<SpellCheckSpan<Style>>> check(const QString& text, const Style& style,
                                                      const Style& errorStyle) const;

    // Adds `word` unchanged to the English dictionary (see
    // SpellCheckWordList::learnWord).
    void learnWord(const QString& word) { m_wordList->learnWord(word); }

    // The ASCII word ([a-zA-Z]+ joined by apostrophes) whose range holds
    // `position` (start <= position < end); none when there is none.
    static std::optional<TextRange> wordAround(const QString& text, int position);

private:
    SpellCheckWordList* m_wordList;
};

template<class Style>
std::optional<QList<SpellCheckSpan<Style>>> SpellChecker::check(const QString& text, const Style& style,
                                                                const Style& errorStyle) const
{
    const auto misspelled = misspelledRanges(text);
    if (!misspelled)
        return std::nullopt;
    QList<SpellCheckSpan<Style>> spans;
    int position = 0;
    for (const TextRange& range : *misspelled) {
        if (position < range.start)
            spans.append({position, text.mid(position, range.start - position), style, false});
        spans.append({range.start, text.mid(range.start, range.end - range.start), errorStyle, true});
        position = range.end;
    }
    if (position < text.size())
        spans.append({position, text.mid(position), style, false});
    return spans;
}

} // namespace mervanta
