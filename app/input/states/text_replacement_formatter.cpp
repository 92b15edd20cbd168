/*
 * Rewrites the word just finished when a typed boundary character ends it. The method first
 * compares the old and new field values to prove that the edit was a single typed character, then
 * finds the word before that character and looks it up in the replacement table. Any check that
 * fails returns the new value untouched, so an edit is either passed through or changed in that
 * one word.
 */
#include "app/input/states/text_replacement_formatter.h"

#include "app/input/engine/text_replacement.h"
#include "app/input/states/text_replacement_session.h"

namespace mervanta {

TextEditingValue TextReplacementFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                            const TextEditingValue& newValue) const
{
    if (!oldValue.selectionValid() || !newValue.selectionCollapsed())
        return newValue;
    const int start = oldValue.selectionStart();
    const int end = oldValue.selectionEnd();
    // One character typed over a selection leaves the caret just after the selection's start. The
    // size check keeps the later slices of the old text within it.
    if (end > oldValue.text.size() || newValue.selectionBase != start + 1)
        return newValue;
    const QString& text = newValue.text;
    if (start >= text.size() || !TextReplacement::isBoundary(text.at(start)))
        return newValue;
    // Exactly one character typed, over whatever was selected.
    if (text.size() != oldValue.text.size() - (end - start) + 1
        || QStringView(text).left(start) != QStringView(oldValue.text).left(start)
        || QStringView(text).mid(start + 1) != QStringView(oldValue.text).mid(end))
        return newValue;
    const std::optional<TextRange> range = TextReplacement::wordBefore(text, start);
    if (!range)
        return newValue;
    const QString word = text.mid(range->start, range->length());
    // A null `m_preferences` means the session's preferences, which the one-argument overload
    // fetches.
    const std::optional<QString> replacement = m_preferences ? TextReplacementSession::replacementFor(*m_preferences, word)
                                                             : TextReplacementSession::replacementFor(word);
    if (!replacement)
        return newValue;
    QString replaced = text;
    replaced.replace(range->start, range->length(), *replacement);
    // The extra 1 steps over the boundary character. With "omw " and a replacement "on my way" for
    // the range starting at 0, the caret goes to 0 + 9 + 1 = 10, after the space.
    return TextEditingValue::withCaret(replaced, range->start + int(replacement->size()) + 1);
}

} // namespace mervanta
