#pragma once

// How a new mail body starts, how the signature preference reads, and the
// editor's font and size menus: the user picks points, the document and the
// stored HTML carry pixels (96 pixels and 72 points to the inch).

#include "app/mail/engine/mail_delta.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

namespace mervanta {

struct MailMenuEntry {
    QString label;
    QString value;
    friend bool operator==(const MailMenuEntry&, const MailMenuEntry&) = default;
};

// 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72.
const QList<int>& mailFontPointSizes();

// Each family mapped to its own name, then the reset entry mapped to "Clear".
QList<MailMenuEntry> mailFontFamilies(const QString& resetLabel);
// Each point size labelled "p pt" and mapped to the shortest text of
// p × 96 / 72 that reads back as the same double, ".0" for whole numbers
// ("10.666666666666666", "12.0"); then the reset entry mapped to "0".
QList<MailMenuEntry> mailFontSizes(const QString& resetLabel);
QString mailFontPointsLabel(int points);
// The shortest round-trip text of a double, ".0" added to whole numbers.
QString mailNumberText(double value);

// Rounded to the nearest integer, halves away from zero.
int mailPointsToPixels(double points);
int mailPixelsToPoints(double pixels);

// One insert: the text without trailing white space, then "\n".
QJsonArray mailPlainBody(const QString& text);
// The text inserts joined (embeds add nothing), trimmed.
QString mailBodyText(const QJsonArray& body);
QString mailBodyText(const MailDelta& body);
// Every insert is a text that is blank; an embed makes a body not empty.
bool mailBodyEmpty(const QJsonArray& body);
// The signature preference as operations: a JSON array as it is, any other
// text as a plain body; none when missing or empty.
std::optional<QJsonArray> mailSignatureBody(const std::optional<QString>& text);
// A new mail's body: "\n\n" then the signature when auto-add is on and there
// is one, else one empty line.
QJsonArray mailComposeBody(const std::optional<QString>& signature, bool autoAddSignature);

} // namespace mervanta
