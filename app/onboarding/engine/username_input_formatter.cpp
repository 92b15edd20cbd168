/*
 * Cleans typed text one UTF-16 unit at a time: the text is lower-cased, each unit is replaced
 * through a folding table, and the result is filtered by the allowed characters. The caret is
 * rebuilt along the way by adding up the output lengths of the units before it, so folded and
 * dropped characters both move it.
 */
#include "app/onboarding/engine/username_input_formatter.h"

#include <QHash>

#include <algorithm>

namespace mervanta {

namespace {

struct FoldingRow {
    const char16_t* characters;
    const char* replacement;
};

// Accented letters and the plain letters they become.
constexpr FoldingRow kFolding[] = {
    {u"\u00e0\u00e1\u00e2\u00e3\u00e4\u00e5\u0101\u0103\u0105\u01ce", "a"},
    {u"\u00e7\u0107\u0109\u010b\u010d", "c"},
    {u"\u010f\u0111\u00f0", "d"},
    {u"\u00e8\u00e9\u00ea\u00eb\u0113\u0115\u0117\u0119\u011b\u01dd", "e"},
    {u"\u011d\u011f\u0121\u0123", "g"},
    {u"\u0125\u0127", "h"},
    {u"\u00ec\u00ed\u00ee\u00ef\u0129\u012b\u012d\u012f\u0131\u01d0", "i"},
    {u"\u0135", "j"},
    {u"\u0137", "k"},
    {u"\u013a\u013c\u013e\u0142\u0140", "l"},
    {u"\u00f1\u0144\u0146\u0148\u0149\u014b", "n"},
    {u"\u00f2\u00f3\u00f4\u00f5\u00f6\u00f8\u014d\u014f\u0151\u01d2", "o"},
    {u"\u0155\u0157\u0159", "r"},
    {u"\u015b\u015d\u015f\u0161", "s"},
    {u"\u0163\u0165\u0167", "t"},
    {u"\u00f9\u00fa\u00fb\u00fc\u0169\u016b\u016d\u016f\u0171\u0173\u01d4", "u"},
    {u"\u0175", "w"},
    {u"\u00fd\u00ff\u0177", "y"},
    {u"\u017a\u017c\u017e", "z"},
    {u"\u00e6", "ae"},
    {u"\u0153", "oe"},
    {u"\u00df", "ss"},
    {u"\u00fe", "th"},
};

// The folding table expanded once into single character -> replacement.
const QHash<char16_t, QString>& folding()
{
    static const QHash<char16_t, QString> map = [] {
        QHash<char16_t, QString> m;
        for (const FoldingRow& row : kFolding) {
            // Each table string ends in a zero unit, which stops this loop.
            for (const char16_t* c = row.characters; *c != 0; ++c)
                m.insert(*c, QString::fromLatin1(row.replacement));
        }
        return m;
    }();
    return map;
}

// Upper-case letters fail here, so the text has to be lower-cased before it comes this far.
bool isAllowed(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.' || c == u'+' || c == u'-';
}

// One UTF-16 unit cleaned: its folding (or itself) without the characters
// that a user name cannot hold.
QString convert(QChar unit)
{
    // A unit missing from the table stands for itself and may still be dropped below: a space
    // becomes empty, and so does each half of a surrogate pair.
    const auto folded = folding().constFind(unit.unicode());
    QString replacement = folded != folding().cend() ? *folded : QString(unit);
    replacement.removeIf([](QChar c) { return !isAllowed(c); });
    return replacement;
}

} // namespace

UsernameInputFormatter::UsernameInputFormatter(QObject* parent)
    : QObject(parent)
{
}

UsernameInputFormatter::Value UsernameInputFormatter::formatEditUpdate(const QString& text, int caret)
{
    const QString lower = text.toLower();
    const qsizetype end = caret < 0 ? lower.size() : caret;
    Value out;
    qsizetype newCaret = 0;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const QString part = convert(lower.at(i));
        out.text += part;
        // With "Straße" and caret 5, the units before the caret give 1+1+1+1+2, so the text
        // becomes "strasse" with caret 6. A caret beyond the text ends up at the end of the
        // output.
        if (i < end)
            newCaret += part.size();
    }
    out.caret = int(std::clamp<qsizetype>(newCaret, 0, out.text.size()));
    return out;
}

QVariantMap UsernameInputFormatter::format(const QString& text, int caret) const
{
    const Value value = formatEditUpdate(text, caret);
    return {{QStringLiteral("text"), value.text}, {QStringLiteral("caret"), value.caret}};
}

} // namespace mervanta

#include "moc_username_input_formatter.cpp"
