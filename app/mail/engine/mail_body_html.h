#pragma once

// Writes a mail body (editor operations) with its format as the stored HTML
// that every client reads back: a wrapper div carrying the format, quoted
// lines in marked blockquotes, lists marked with the format's bullet and
// numbering, dividers as rules and image widths as inline styles.
//
// The body may hold runs pasted or quoted from received mail, so every text
// and attribute is escaped and the values that go into styles and links are
// checked: sizes and widths only as numbers, colours only as CSS colours,
// fonts only as one of the editor's families or plain names, links only
// http, https or mailto (else the text stays and the link goes).

#include "app/mail/engine/mail_format.h"

#include <QJsonArray>
#include <QString>

namespace mervanta {

QString mailBodyHtml(const QJsonArray& operations, const MailFormat& format);

// Checks of values that end up in styles and links; each gives the value to
// write, or an empty text when it must be left out.
QString mailSafeNumber(const QJsonValue& value);
QString mailSafeColour(const QString& value);
QString mailSafeFont(const QString& value);
QString mailSafeLink(const QString& value);
// Text and attribute values with &, <, >, " and ' escaped.
QString mailHtmlEscape(const QString& text);

} // namespace mervanta
