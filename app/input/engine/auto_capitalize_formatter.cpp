#include "app/input/engine/auto_capitalize_formatter.h"

#include <algorithm>

namespace mervanta {

namespace {

// The start of the text, a line break, or . ! ? with one white-space
// character; then any white space up to the first character that is none.
// "^" is only the start of the text.
const QRegularExpression& sentencePattern()
{
    static const QRegularExpression pattern(QStringLiteral("(?:^|\\n|[.!?]\\s)\\s*(?=\\S)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression& wordPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[A-Za-z]+"));
    return pattern;
}

} // namespace

const QRegularExpression& AutoCapitalizeFormatter::shiftTypoPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]{2,}[a-z]+$"));
    return pattern;
}

QList<int> AutoCapitalizeFormatter::sentenceStarts(const QString& text, int from, int to)
{
    QList<int> starts;
    if (from >= to)
        return starts;
    QRegularExpressionMatchIterator matches = sentencePattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const int start = int(match.capturedStart());
        const int end = int(match.capturedEnd());
        if (end < from || start >= to)
            continue;
        const QString unit(text.at(end));
        const QString upper = unit.toUpper();
        if (upper != unit && upper.size() == 1)
            starts.append(end);
    }
    return starts;
}

TextEditingValue AutoCapitalizeFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                           const TextEditingValue& newValue) const
{
    const QString& before = oldValue.text;
    const QString& after = newValue.text;
    if (after.size() < before.size())
        return newValue;

    // The changed region of the new text: what lies between the common
    // prefix and the common suffix of what follows it.
    const int shorter = int(std::min(before.size(), after.size()));
    int prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;

    QString text = after;
    for (const int position : sentenceStarts(after, prefix, int(after.size()) - suffix))
        text[position] = text.at(position).toUpper();

    // Words typed with the shift key held too long, except the one the caret
    // is in or at.
    bool rewritten = false;
    const int caret = newValue.selectionBase;
    QRegularExpressionMatchIterator words = wordPattern().globalMatch(text);
    while (words.hasNext()) {
        const QRegularExpressionMatch word = words.next();
        const int start = int(word.capturedStart());
        const int end = int(word.capturedEnd());
        if (caret >= start && caret <= end)
            continue;
        if (!shiftTypoPattern().match(word.capturedView()).hasMatch())
            continue;
        for (int i = start + 1; i < end; ++i)
            text[i] = text.at(i).toLower();
        rewritten = true;
    }

    if (!rewritten && text == after)
        return newValue;
    TextEditingValue result = newValue;
    result.text = text;
    return result;
}

} // namespace mervanta
