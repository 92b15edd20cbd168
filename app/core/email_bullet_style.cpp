/*
 * Maps each bullet style to the text it is stored as and to its label key, and reads stored text
 * back by comparing it with storedForm, so both directions share one spelling.
 */
#include "app/core/email_bullet_style.h"

namespace mervanta {

QString EmailBulletStyleExtension::storedForm(EmailBulletStyle style)
{
    switch (style) {
    case EmailBulletStyle::disc: return QStringLiteral("disc");
    case EmailBulletStyle::circle: return QStringLiteral("circle");
    case EmailBulletStyle::square: return QStringLiteral("square");
    }
    // Reached only by a value outside the enumerators; it matches the fallback of fromStored.
    return QStringLiteral("circle");
}

const char* EmailBulletStyleExtension::labelKey(EmailBulletStyle style)
{
    switch (style) {
    case EmailBulletStyle::disc: return "mailBulletDisc";
    case EmailBulletStyle::circle: return "mailBulletCircle";
    case EmailBulletStyle::square: return "mailBulletSquare";
    }
    return "mailBulletCircle";
}

EmailBulletStyle EmailBulletStyleExtension::fromStored(const std::optional<QString>& text)
{
    // An empty optional equals no string, so a missing setting falls through to the last return.
    if (text == storedForm(EmailBulletStyle::disc))
        return EmailBulletStyle::disc;
    if (text == storedForm(EmailBulletStyle::square))
        return EmailBulletStyle::square;
    return EmailBulletStyle::circle;
}

} // namespace mervanta
