#include "app/input/engine/spell_checker.h"

#include <QRegularExpression>

namespace mervanta {

namespace {

// A word as the checker sees it: letters and marks of any script, joined by
// straight or typographic apostrophes.
const QRegularExpression& tokenPattern()
{
    static const QRegularExpression pattern(QStringLiteral(u"[\\p{L}\\p{M}]+(?:['\u2019][\\p{L}\\p{M}]+)*"));
    return pattern;
}

// A word under a position: ASCII letters only, joined the same way.
const QRegularExpression& asciiWordPattern()
{
    static const QRegularExpression pattern(QStringLiteral(u"[a-zA-Z]+(?:['\u2019][a-zA-Z]+)*"));
    return pattern;
}

} // namespace

SpellChecker::SpellChecker(SpellCheckWordList& wordList)
    : m_wordList(&wordList)
{
    // The list is read when the first checker needs it.
    m_wordList->requestEnglish();
}

bool SpellChecker::isWordValid(const QString& word) const
{
    if (m_wordList->isWordValid(word))
        return true;
    if (!word.contains(u'\'') && !word.contains(u'\u2019'))
        return false;
    QString straight = word;
    straight.replace(u'\u2019', u'\'');
    if (m_wordList->isWordValid(straight))
        return true;
    if (straight.toLower().endsWith(QLatin1String("'s")))
        return m_wordList->isWordValid(straight.chopped(2));
    return false;
}

std::optional<QList<TextRange>> SpellChecker::misspelledRanges(const QString& text) const
{
    if (!dictionary())
        return std::nullopt;
    QList<TextRange> ranges;
    auto matches = tokenPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (!isWordValid(match.captured()))
            ranges.append({int(match.capturedStart()), int(match.capturedEnd())});
    }
    return ranges;
}

std::optional<TextRange> SpellChecker::wordAround(const QString& text, int position)
{
    auto matches = asciiWordPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart() > position)
            return std::nullopt;
        if (position < match.capturedEnd())
            return TextRange{int(match.capturedStart()), int(match.capturedEnd())};
    }
    return std::nullopt;
}

} // namespace mervanta
