#pragma once

// The contact card carried by a QR code: "secure-contact://" followed by
// "key=value" pairs joined by "&". Values are written trimmed and otherwise
// as they are (no escaping), so a value may itself hold "=" or "&"; the
// reader keeps everything after a pair's first "=" and cuts at every "&".

#include <QString>

#include <optional>

namespace mervanta {

// What a card gives; a field the card does not give is the empty text.
struct QrCodeData {
    QString uid;
    QString name;
    QString username;
    QString email;

    friend bool operator==(const QrCodeData&, const QrCodeData&) = default;
};

// The card text for a uid (its text form) and the optional display name,
// user name and e-mail alias. An optional value that is present and not
// empty is written as its pair (trimmed, so one of blanks writes "name=").
QString generateQrCodeData(const QString& uid, const std::optional<QString>& name = std::nullopt,
                           const std::optional<QString>& username = std::nullopt,
                           const std::optional<QString>& email = std::nullopt);

// Reads a card text. The prefix must open the text exactly (case matters,
// no leading blanks). Pieces without "=", starting with "=" or with an empty
// value are skipped, unknown keys ignored, a later key replaces an earlier
// one. Nothing unless the uid and at least one of name, user name and
// e-mail are given.
std::optional<QrCodeData> extractQrCodeData(const std::optional<QString>& text);

} // namespace mervanta
