/*
 * Writes a contact card as text for a QR code and reads such a text back. Both directions share
 * one prefix and the same four keys, so a change to either must be made on both sides. The reader
 * is stricter than the writer: a card with only a uid can be written but is read as nothing.
 */
#include "app/contacts/engine/contact_qr_payload.h"

#include <QStringList>

namespace mervanta {

namespace {

const QString& contactQrPrefix()
{
    static const QString text = QStringLiteral("secure-contact://");
    return text;
}

} // namespace

QString generateQrCodeData(const QString& uid, const std::optional<QString>& name,
                           const std::optional<QString>& username, const std::optional<QString>& email)
{
    QString text = contactQrPrefix() + QStringLiteral("uid=") + uid.trimmed();
    const auto append = [&text](QLatin1StringView key, const std::optional<QString>& value) {
        if (value && !value->isEmpty())
            text += QLatin1Char('&') + key + QLatin1Char('=') + value->trimmed();
    };
    append(QLatin1StringView("name"), name);
    append(QLatin1StringView("username"), username);
    append(QLatin1StringView("email"), email);
    return text;
}

std::optional<QrCodeData> extractQrCodeData(const std::optional<QString>& text)
{
    if (!text || text->isEmpty() || !text->startsWith(contactQrPrefix(), Qt::CaseSensitive))
        return std::nullopt;
    // A view into the caller's text, as are the pieces below; toString makes the copies that
    // outlive it.
    const QStringView rest = QStringView(*text).mid(contactQrPrefix().size());
    if (rest.isEmpty())
        return std::nullopt;

    QrCodeData data;
    // The cut comes before any key is looked at: "name=Tom & Jerry" yields the name "Tom" and a
    // piece " Jerry" that is skipped.
    for (const QStringView piece : rest.split(QLatin1Char('&'))) {
        const qsizetype at = piece.indexOf(QLatin1Char('='));
        // Covers both no "=" (-1) and an empty key (0).
        if (at <= 0)
            continue;
        const QStringView key = piece.left(at).trimmed();
        const QStringView value = piece.mid(at + 1).trimmed();
        // Skipping comes before assigning, so a later "name=" does not wipe out a name already
        // read.
        if (value.isEmpty())
            continue;
        if (key == QLatin1StringView("uid"))
            data.uid = value.toString();
        else if (key == QLatin1StringView("name"))
            data.name = value.toString();
        else if (key == QLatin1StringView("username"))
            data.username = value.toString();
        else if (key == QLatin1StringView("email"))
            data.email = value.toString();
    }
    if (data.uid.isEmpty() || (data.name.isEmpty() && data.username.isEmpty() && data.email.isEmpty()))
        return std::nullopt;
    return data;
}

} // namespace mervanta
