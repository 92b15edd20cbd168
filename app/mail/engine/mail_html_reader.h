#pragma once

// Reads HTML into editor documents: a stored mail body (with the format its
// wrapper carries), the quoting of a document's lines, the divider embed,
// and HTML pasted from the clipboard (cleaned: no scripts, no remote images,
// no colours, flattened into paragraphs). Hostile input is bounded: the
// parse and every walk are iterative, and nothing is ever fetched.

#include "app/mail/engine/mail_delta.h"
#include "app/mail/engine/mail_format.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace mervanta {

// The longest inline image a received body may carry: its data URI in
// UTF-16 units (about 6 MB of picture). A longer one is neither kept nor
// decoded: its source is cut to the bare "data:image/<type>;base64," head,
// which shows as an image that is unavailable.
inline constexpr qsizetype mailInlineImageLimit = qsizetype(8) << 20;

struct MailDocument {
    QJsonArray operations;
    MailFormat format;
};

// Elements nested deeper than MailHtmlTree::maxNesting are flattened into
// their text with one mark where the cut begins; inline images over
// mailInlineImageLimit are cut (above).
MailDocument mailHtmlDocument(const QString& html);
// The same read as a delta document (equal to the JSON form's), made
// without the JSON form: how a received mail's body is kept.
struct MailDeltaDocument {
    MailDelta operations;
    MailFormat format;
};
MailDeltaDocument mailHtmlDeltaDocument(const QString& html);
// The start of a long stored body, to show until the whole is read: the
// lines read from its first `size` characters of HTML (cut before a tag),
// without the last, which the cut may have shortened. The lines before it
// read as the whole body's do for what mail writers send; the whole
// replaces them in any case. None for a body of at most `size`
// characters, or when no whole line comes before the cut.
std::optional<MailDeltaDocument> mailHtmlDeltaHead(const QString& html, qsizetype size);
// Every line marked quoted: "blockquote" on plain lines, "mail-quote" on
// lines that carry a header, list or code block.
QJsonArray mailQuotedBody(const QJsonArray& operations);
// {"insert": {"divider": "hr"}}
QJsonObject mailDivider();
QJsonArray mailPastedBody(const QString& html);

} // namespace mervanta
