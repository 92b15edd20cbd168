/*
 * Maps each numbering style to its stored text and its label key, and finds the style again by
 * trying the stored forms in turn. Because fromStored compares against storedForm, changing a text
 * there makes settings saved with the old one read back as numberDot.
 */
#include "app/core/email_numbering_style.h"

namespace mervanta {

QString EmailNumberingStyleExtension::storedForm(EmailNumberingStyle style)
{
    switch (style) {
    case EmailNumberingStyle::numberDot: return QStringLiteral("number-dot");
    case EmailNumberingStyle::numberBracket: return QStringLiteral("number-bracket");
    case EmailNumberingStyle::lowerCaseLetterDot: return QStringLiteral("lowercase-letter-dot");
    case EmailNumberingStyle::upperCaseLetterDot: return QStringLiteral("uppercase-letter-dot");
    }
    return QStringLiteral("number-dot");
}

const char* EmailNumberingStyleExtension::labelKey(EmailNumberingStyle style)
{
    switch (style) {
    case EmailNumberingStyle::numberDot: return "mailNumberingNumberDot";
    case EmailNumberingStyle::numberBracket: return "mailNumberingNumberBracket";
    case EmailNumberingStyle::lowerCaseLetterDot: return "mailNumberingLowerLetterDot";
    case EmailNumberingStyle::upperCaseLetterDot: return "mailNumberingUpperLetterDot";
    }
    return "mailNumberingNumberDot";
}

EmailNumberingStyle EmailNumberingStyleExtension::fromStored(const std::optional<QString>& text)
{
    // numberDot is left out because the final return yields it. A new enumerator must join this
    // list, or its stored form would read back as numberDot.
    for (EmailNumberingStyle style : {EmailNumberingStyle::numberBracket, EmailNumberingStyle::lowerCaseLetterDot,
                                      EmailNumberingStyle::upperCaseLetterDot}) {
        if (text == storedForm(style))
            return style;
    }
    return EmailNumberingStyle::numberDot;
}

} // namespace mervanta
