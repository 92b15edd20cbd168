/*
 * Carries the typography of a mail body between the preferences, its JSON form and memory. Both
 * builders start from a default MailFormat and overwrite its fields, and style names pass through
 * the stored-name helpers of the two enums, so writing and reading share one spelling.
 */
#include "app/mail/engine/mail_format.h"

namespace mervanta {

const QStringList& mailFontFamilyNames()
{
    static const QStringList names{
        QStringLiteral("Roboto"),     QStringLiteral("Inter"),         QStringLiteral("Open Sans"),
        QStringLiteral("Lato"),       QStringLiteral("Montserrat"),    QStringLiteral("Noto Sans"),
        QStringLiteral("Source Sans 3"), QStringLiteral("Merriweather"), QStringLiteral("Lora"),
        QStringLiteral("Roboto Mono"),
    };
    return names;
}

// The font is compared by exact spelling: "Lato" is taken, while "lato" or no font at all leaves
// the default Roboto. The pixel size is not checked against a range here.
MailFormat MailFormat::fromPreferences(const std::optional<QString>& font, int pixels, EmailBulletStyle bullet,
                                       EmailNumberingStyle numbering)
{
    MailFormat format;
    if (font && mailFontFamilyNames().contains(*font))
        format.font = *font;
    format.pixels = pixels;
    format.bullet = bullet;
    format.numbering = numbering;
    return format;
}

QJsonObject mailFormatJson(const MailFormat& format)
{
    return QJsonObject{
        {QStringLiteral("font"), format.font},
        {QStringLiteral("pixels"), format.pixels},
        {QStringLiteral("bullet"), EmailBulletStyleExtension::storedForm(format.bullet)},
        {QStringLiteral("numbering"), EmailNumberingStyleExtension::storedForm(format.numbering)},
    };
}

MailFormat mailFormatFromJson(const QJsonObject& json)
{
    MailFormat format;
    // A missing font reads as an empty string and a missing size as 0, not as Roboto and 16,
    // because these two assignments overwrite the defaults.
    format.font = json.value(QLatin1String("font")).toString();
    format.pixels = json.value(QLatin1String("pixels")).toInt();
    const QJsonValue bullet = json.value(QLatin1String("bullet"));
    const QJsonValue numbering = json.value(QLatin1String("numbering"));
    format.bullet = EmailBulletStyleExtension::fromStored(bullet.isString() ? std::optional(bullet.toString())
                                                                            : std::nullopt);
    format.numbering = EmailNumberingStyleExtension::fromStored(
        numbering.isString() ? std::optional(numbering.toString()) : std::nullopt);
    return format;
}

} // namespace mervanta
