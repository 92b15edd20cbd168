#pragma once

// What the mail screens decide about an attachment or an inline image
// before they open, export or drag it: which viewer shows it, whether it is
// small enough to be held in memory, and the file name it gets on disk.
// Names come from other people's mail, so only their last component is
// used and names that could not stand for themselves get a fixed word.

#include "app/mail/engine/mail_models.h"

#include <QString>

#include <optional>

namespace mervanta {

// The largest attachment read into memory for a viewer (100 MiB); larger
// ones are exported instead.
inline constexpr qint64 kMailInMemoryLimit = 104'857'600;

// The in-app viewer of an attachment, or none (exported and opened).
enum class MailAttachmentViewer { none, image, video, pdf };

// By its media type (`typeOf` gives the parsed type's main and sub type,
// or nothing when the type does not parse) and its name: a video type, an
// image type or image name, a "pdf" subtype or a name ending in ".pdf".
struct MailMediaType {
    QString main;
    QString sub;
};
MailAttachmentViewer mailAttachmentViewer(const MailAttachment& attachment,
                                          const std::optional<MailMediaType>& type);
// A media type parsed by the core library (lower-cased); none when it does
// not parse.
std::optional<MailMediaType> mailParsedType(const QString& type);

// The route part of a viewer: "image", "video" or "pdf" ("" for none).
QString mailViewerRoute(MailAttachmentViewer viewer);

// The file name of an attachment: the last component of its name ("\" and
// "/" both separate), made safe for every file system (safeExportFileName);
// an empty name, ".", "..", a name with control characters, or one that
// keeps nothing, becomes `fallback` (the catalogue's word for an
// attachment).
QString mailAttachmentFileName(const QString& name, const QString& fallback);

// The file name of an inline image of source "data:image/<subtype>…":
// `photo` (the catalogue's word) "." subtype, the subtype lower-cased and
// cut at ";", "," and "+" ("svg+xml" gives "svg"). A subtype that is not
// 1 to 16 of [a-z0-9.-] or holds ".." gives `photo` alone.
QString mailInlineImageName(const QString& source, const QString& photo);

} // namespace mervanta
