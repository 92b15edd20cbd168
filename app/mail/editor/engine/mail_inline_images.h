#pragma once

// Pictures going into a mail document: made smaller first (in a worker
// thread), then inserted as an image embed whose source is a data URI, as
// long as the document stays within the limit on inline image data; and
// the picture on the clipboard.

#include "app/mail/engine/mail_delta.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QMimeData;

namespace mervanta {

// An encoded picture and its file extension without the dot.
struct MailImageRecord {
    QByteArray bytes;
    QString extension;
    friend bool operator==(const MailImageRecord&, const MailImageRecord&) = default;
};

// The most document text a draft holds with its pictures: the document's
// JSON length plus the new picture's Base64 length, in UTF-16 units.
inline constexpr qsizetype mailImageLimit = 0x500000;
// The longer side of a re-encoded picture at most.
inline constexpr int mailImageLongestSide = 2000;

// The picture made smaller, on the calling thread: GIFs, undecodable and
// animated pictures are kept; a larger one is scaled (smoothly) so that its
// longer side is 2000; then it is encoded as PNG when some pixel is not
// opaque, else as JPEG at quality 85, and the result is kept only when it is
// smaller than the input. The extension is lower-cased either way.
MailImageRecord mailShrinkImageNow(MailImageRecord image);
// The same in a worker thread; the input (extension lower-cased) when the
// worker fails.
QCoro::Task<MailImageRecord> mailShrinkImage(MailImageRecord image);

// "data:image/<extension>;base64,<Base64 of the bytes>".
QString mailImageSource(const MailImageRecord& image);
// The length of the document's JSON text in UTF-16 units.
qsizetype mailDocumentJsonLength(const MailDelta& document);

// A change to a document and the caret after it.
struct MailDocumentEdit {
    MailDelta change;
    qsizetype caret = 0;
};

// The selection clamped as the editor's insertions clamp it: start to
// 0..length − 1, end to start..length − 1.
std::pair<qsizetype, qsizetype> mailClampedSelection(qsizetype length, qsizetype start, qsizetype end);
// The selection replaced by the picture, caret after it; none when the
// document and the picture together pass the limit (exactly the limit is
// still taken).
std::optional<MailDocumentEdit> mailImageInsertion(const MailDelta& document, qsizetype start, qsizetype end,
                                                   const MailImageRecord& image);
// The selection replaced by the emoji, caret after it (its UTF-16 length).
MailDocumentEdit mailEmojiInsertion(const MailDelta& document, qsizetype start, qsizetype end,
                                    const QString& emoji);

// The picture that clipboard data holds: the last file of a picture type
// (.png, .jpg, .jpeg, .gif, .webp in any case) that can be read, else the
// bitmap encoded as BMP; none when there is neither.
std::optional<MailImageRecord> mailMimeImage(const QMimeData& data);
// The same for the system clipboard.
std::optional<MailImageRecord> mailClipboardImage();

} // namespace mervanta
