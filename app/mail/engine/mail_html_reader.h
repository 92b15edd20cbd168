#pragma once

// Reads HTML into editor documents: a stored mail body (with the format its
// wrapper carries), the quoting of a document's lines, the divider embed,
// and HTML pasted from the clipboard (cleaned: no scripts, no remote images,
// no colours, flattened into paragraphs). Hostile input is bounded: the
// parse and every walk are iterative, and nothing is ever fetched.

#include "app/mail/engine/mail_format.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace mervanta {

struct MailDocument {
    QJsonArray operations;
    MailFormat format;
};

MailDocument mailHtmlDocument(const QString& html);
// Every line marked quoted: "blockquote" on plain lines, "mail-quote" on
// lines that carry a header, list or code block.
QJsonArray mailQuotedBody(const QJsonArray& operations);
// {"insert": {"divider": "hr"}}
QJsonObject mailDivider();
QJsonArray mailPastedBody(const QString& html);

} // namespace mervanta
