#pragma once

// The typography of one mail body: font family, text size in pixels and the
// bullet and numbering styles of its lists. A mail is written and stored with
// it; new mails take it from the mail preferences.

#include "app/core/email_bullet_style.h"
#include "app/core/email_numbering_style.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace mervanta {

struct MailFormat {
    QString font = QStringLiteral("Roboto");
    int pixels = 16;
    EmailBulletStyle bullet = EmailBulletStyle::circle;
    EmailNumberingStyle numbering = EmailNumberingStyle::numberDot;

    // Roboto, 16 px, circle bullets, "1." numbering.
    static MailFormat standard() { return {}; }
    // The preferences' defaults; a font that is not one of the ten families
    // gives Roboto.
    static MailFormat fromPreferences(const std::optional<QString>& font, int pixels, EmailBulletStyle bullet,
                                      EmailNumberingStyle numbering);

    friend bool operator==(const MailFormat&, const MailFormat&) = default;
};

// The ten font families of the editor, in menu order.
const QStringList& mailFontFamilyNames();

// {"font", "pixels", "bullet", "numbering"}; styles by their stored names.
QJsonObject mailFormatJson(const MailFormat& format);
// Font and pixels taken as they are, styles read by name (unknown names give
// circle and numberDot).
MailFormat mailFormatFromJson(const QJsonObject& json);

} // namespace mervanta
