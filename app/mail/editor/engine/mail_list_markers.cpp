/*
 * Builds the text of list markers: a bullet sign picked by style, or an item number written as
 * digits or letters with its closing sign.
 */
#include "app/mail/editor/engine/mail_list_markers.h"

namespace mervanta {

QString mailListLetters(int number)
{
    QString letters;
    while (number > 0) {
        // Taking one off first maps 1..26 to the digits 0..25, as this numbering has no zero: 28
        // becomes 27, gives "b" and leaves 1, which gives "a", so "ab".
        --number;
        letters.prepend(QChar(u'a' + number % 26));
        number /= 26;
    }
    return letters;
}

std::optional<QString> mailListMarker(const QString& list, const MailFormat& format, int number)
{
    if (list == QLatin1String("bullet")) {
        switch (format.bullet) {
        case EmailBulletStyle::disc:
            return QStringLiteral("\u2022");
        case EmailBulletStyle::circle:
            return QStringLiteral("\u25E6");
        case EmailBulletStyle::square:
            return QStringLiteral("\u25AA");
        }
        // Reached only for a bullet value outside the three listed.
        return std::nullopt;
    }
    if (list != QLatin1String("ordered"))
        return std::nullopt;
    const int n = number < 1 ? 1 : number;
    switch (format.numbering) {
    case EmailNumberingStyle::numberDot:
        return QString::number(n) + QLatin1Char('.');
    case EmailNumberingStyle::numberBracket:
        return QString::number(n) + QLatin1Char(')');
    case EmailNumberingStyle::lowerCaseLetterDot:
        return mailListLetters(n) + QLatin1Char('.');
    case EmailNumberingStyle::upperCaseLetterDot:
        return mailListLetters(n).toUpper() + QLatin1Char('.');
    }
    return std::nullopt;
}

} // namespace mervanta
