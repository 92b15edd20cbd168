/*
 * Works out an avatar's initials, shape and border from its arguments alone, so calls need no
 * order and share nothing that changes.
 */
#include "app/widgets/contact_avatar_style.h"

#include <QRegularExpression>

namespace mervanta {

namespace {

// The first character of a word, keeping a surrogate pair whole.
QString firstCharacter(const QString& word)
{
    if (word.size() >= 2 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate())
        return word.left(2);
    return word.left(1);
}

} // namespace

QString ContactAvatarStyle::initials(const QString& name)
{
    QString text = name.trimmed();
    text.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // The trim above ran before the brackets went, so "( ) Ann" still starts with spaces here;
    // without SkipEmptyParts the first word would be empty and the result would not be "A".
    const QStringList words = text.split(space, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    QString out = firstCharacter(words.at(0));
    if (words.size() >= 2)
        out += firstCharacter(words.at(1));
    // Upper-casing may lengthen the text: "ß" becomes "SS".
    return out.toUpper();
}

double ContactAvatarStyle::cornerRadius(double radius, bool isGroup)
{
    return isGroup ? 0.65 * radius : radius;
}

QColor ContactAvatarStyle::borderColour(bool messagingAllowed, bool isGroup, const QColor& onSurface,
                                        const QColor& primary)
{
    if (!messagingAllowed) {
        QColor grey = onSurface;
        // This replaces the alpha of the copy and doesn't scale it, so an already translucent
        // onSurface also ends at 128.
        grey.setAlpha(128);
        return grey;
    }
    return isGroup ? QColor(QString::fromLatin1(groupColour)) : primary;
}

} // namespace mervanta

#include "moc_contact_avatar_style.cpp"
