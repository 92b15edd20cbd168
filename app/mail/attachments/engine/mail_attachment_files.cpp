/*
 * Decides, from text that arrives with a mail, which viewer and route an attachment gets and what
 * a file is called on disk. mailParsedType() lower-cases the type that mailAttachmentViewer()
 * compares, and the viewer found there selects the word from mailViewerRoute(). Both name
 * functions end in a cleaned name or in one built on the word the caller passed.
 */
#include "app/mail/attachments/engine/mail_attachment_files.h"

#include "api/attachments/mimetype.h"
#include "app/utils/export_paths.h"

#include <QRegularExpression>

namespace mervanta {

MailAttachmentViewer mailAttachmentViewer(const MailAttachment& attachment,
                                          const std::optional<MailMediaType>& type)
{
    // The first match wins: "video/mp4" named "clip.pdf" gives video. The comparisons are
    // case-sensitive, so the type has to be lower-cased already.
    if (type && type->main == QLatin1String("video"))
        return MailAttachmentViewer::video;
    if ((type && type->main == QLatin1String("image")) || attachment.isImage())
        return MailAttachmentViewer::image;
    if ((type && type->sub == QLatin1String("pdf")) || attachment.name.toLower().endsWith(QLatin1String(".pdf")))
        return MailAttachmentViewer::pdf;
    return MailAttachmentViewer::none;
}

std::optional<MailMediaType> mailParsedType(const QString& type)
{
    if (type.trimmed().isEmpty())
        return std::nullopt;
    try {
        const Mimetype parsed = Mimetype::create(type);
        return MailMediaType{parsed.main().toLower(), parsed.sub().toLower()};
    } catch (...) {
        // A type that does not parse counts as absent.
        return std::nullopt;
    }
}

QString mailViewerRoute(MailAttachmentViewer viewer)
{
    switch (viewer) {
    case MailAttachmentViewer::image:
        return QStringLiteral("image");
    case MailAttachmentViewer::video:
        return QStringLiteral("video");
    case MailAttachmentViewer::pdf:
        return QStringLiteral("pdf");
    case MailAttachmentViewer::none:
        break;
    }
    return {};
}

QString mailAttachmentFileName(const QString& name, const QString& fallback)
{
    QString last = name;
    last.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a separator lastIndexOf() gives -1 and mid(0) keeps the whole name; "docs/" leaves
    // nothing and takes the fallback.
    last = last.mid(last.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return fallback;
    for (const QChar c : last) {
        if (c.category() == QChar::Other_Control)
            return fallback;
    }
    // An attachment really called "attachment" equals the result and keeps its name.
    const QString safe = safeExportFileName(last);
    // safeExportFileName's own word for a name that kept nothing.
    if (safe == QLatin1String("attachment") && last.compare(safe, Qt::CaseInsensitive) != 0)
        return fallback;
    return safe;
}

QString mailInlineImageName(const QString& source, const QString& photo)
{
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9.-]{1,16}$"));
    static const QRegularExpression separator(QStringLiteral("[;,]"));
    // Cuts eleven characters by length, so the source has to start with that prefix.
    // "data:image/SVG+xml;base64,…" becomes "SVG+xml", then "SVG", then "svg".
    QString subtype = source.mid(int(qstrlen("data:image/")));
    const qsizetype end = subtype.indexOf(separator);
    if (end >= 0)
        subtype.truncate(end);
    const qsizetype plus = subtype.indexOf(QLatin1Char('+'));
    if (plus >= 0)
        subtype.truncate(plus);
    subtype = subtype.toLower();
    if (!allowed.match(subtype).hasMatch() || subtype.contains(QLatin1String("..")))
        return photo;
    return photo + QLatin1Char('.') + subtype;
}

} // namespace mervanta
