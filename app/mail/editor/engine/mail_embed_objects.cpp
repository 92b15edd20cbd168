/*
 * Sizes and paints the embed characters of a text document for its layout. Both intrinsicSize and
 * drawObject ask kindOf what an embed shows; kindOf reads the embed map from the character format
 * and takes an inline image from its source through the bytes in MailDecodedImages to pixels.
 * Finished pictures and failed sources are kept in two members that both paths share, so painting
 * normally reuses what layout decoded. The layout calls this object only after install.
 */
#include "app/mail/editor/engine/mail_embed_objects.h"

#include "app/mail/editor/engine/mail_decoded_images.h"
#include "app/mail/editor/engine/mail_text_document.h"
#include "app/mail/engine/mail_html_reader.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

namespace mervanta {

namespace mail_embed_objects_detail {

// The width between the document margins, never under 32. A document without a set text width
// reports -1; that, or no document, gives 600. A text width of 640 with margins of 4 gives 632.
double availableWidth(QTextDocument* document)
{
    const double width = document ? document->textWidth() : -1;
    return width > 0 ? std::max(32.0, width - 2 * document->documentMargin()) : 600.0;
}

} // namespace mail_embed_objects_detail

MailEmbedObjects::MailEmbedObjects(QObject* parent)
    : QObject(parent)
{
}

void MailEmbedObjects::install(QTextDocument* document)
{
    // The handler belongs to the layout the document has now, so a document given another layout
    // needs install again.
    if (document)
        document->documentLayout()->registerHandler(mailEmbedObjectType, this);
}

void MailEmbedObjects::setTexts(const QString& remoteBlocked, const QString& unavailable)
{
    m_remoteBlocked = remoteBlocked;
    m_unavailable = unavailable;
}

void MailEmbedObjects::setColours(const QColor& secondary, const QColor& divider)
{
    m_secondary = secondary;
    m_divider = divider;
}

MailEmbedObjects::Kind MailEmbedObjects::kindOf(const QTextFormat& format, QImage* picture)
{
    // The map itself: its source is shared, not copied into JSON.
    const QVariantMap embed = format.property(MailTextProperty::embed).toMap();
    if (embed.contains(QStringLiteral("divider")))
        return Kind::divider;
    const auto image = embed.constFind(QStringLiteral("image"));
    if (image == embed.cend())
        return Kind::unknown;
    const QString source = image->toString();
    if (!mailIsInlineImage(source))
        return Kind::blocked;
    if (source.size() > mailInlineImageLimit)
        return Kind::unavailable;
    // The cache owns the picture and may delete it on a later insert, so the caller gets a copy,
    // which shares the pixels.
    if (QImage* cached = m_pictures.object(source)) {
        if (picture)
            *picture = *cached;
        return Kind::image;
    }
    if (m_unavailableSources.contains(source))
        return Kind::unavailable;
    const std::optional<QByteArray> bytes = MailDecodedImages::instance().decoded(source);
    const QImage decoded = bytes ? mailDecodeImage(*bytes) : QImage();
    if (decoded.isNull()) {
        // Bounded like the pictures: a body of many broken images keeps
        // at most as many sources as the picture cache.
        if (m_unavailableSources.size() >= m_pictures.maxCost())
            m_unavailableSources.clear();
        // At 64 failed sources the whole set is emptied first, so a dropped source is decoded once
        // more when it is next asked for.
        m_unavailableSources.insert(source);
        return Kind::unavailable;
    }
    // The cache takes ownership. Each picture costs 1 whatever its size, so the limit is 64
    // pictures, not an amount of memory.
    m_pictures.insert(source, new QImage(decoded));
    if (picture)
        *picture = decoded;
    return Kind::image;
}

QSizeF MailEmbedObjects::imageBox(QSize picture, double width, double available)
{
    if (picture.isEmpty())
        return {};
    const double aspect = double(picture.height()) / picture.width();
    // A set width is capped by the available width but not by unsizedHeight: 1000 × 500 with width
    // 800 and 600 available gives 600 × 300.
    if (width > 0) {
        const double w = std::min(width, available);
        return {w, w * aspect};
    }
    double w = std::min<double>(picture.width(), available);
    double h = w * aspect;
    // A picture of 400 × 800 with 600 available starts at its own size, then becomes 280 tall and
    // 280 / 2 = 140 wide.
    if (h > unsizedHeight) {
        h = unsizedHeight;
        w = h / aspect;
    }
    return {w, h};
}

QString MailEmbedObjects::placeholder(Kind kind) const
{
    return kind == Kind::blocked ? m_remoteBlocked : m_unavailable;
}

QSizeF MailEmbedObjects::intrinsicSize(QTextDocument* document, int, const QTextFormat& format)
{
    using namespace mail_embed_objects_detail;
    const double available = availableWidth(document);
    QImage picture;
    const Kind kind = kindOf(format, &picture);
    switch (kind) {
    case Kind::divider:
        return {available, dividerHeight};
    case Kind::image: {
        const QJsonObject attributes =
            QJsonObject::fromVariantMap(format.property(MailTextProperty::inlineAttributes).toMap());
        bool ok = false;
        // Going through text accepts the width as a string or a number; "320px" does not parse and
        // leaves the picture unsized.
        const double width = attributes.value(QLatin1String("width")).toVariant().toString().toDouble(&ok);
        const QSizeF box = imageBox(picture.size(), ok ? width : 0, available);
        return {box.width(), box.height() + 2 * imageMargin};
    }
    case Kind::blocked:
    case Kind::unavailable:
    case Kind::unknown: {
        const QFontMetricsF metrics(document ? document->defaultFont() : QFont());
        return {metrics.horizontalAdvance(placeholder(kind)) + 16, metrics.height() + 8 + 2 * imageMargin};
    }
    }
    return {};
}

void MailEmbedObjects::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                                  const QTextFormat& format)
{
    QImage picture;
    const Kind kind = kindOf(format, &picture);
    // Pen, font and render hint are put back below, so they do not carry over into what the layout
    // paints next.
    painter->save();
    switch (kind) {
    case Kind::divider:
        painter->fillRect(QRectF(rect.left(), rect.center().y(), rect.width(), 1), m_divider);
        break;
    case Kind::image:
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect.adjusted(0, imageMargin, 0, -imageMargin), picture);
        break;
    case Kind::blocked:
    case Kind::unavailable:
    case Kind::unknown: {
        const QRectF box = rect.adjusted(0, imageMargin, 0, -imageMargin);
        painter->setPen(m_secondary);
        painter->setFont(document ? document->defaultFont() : QFont());
        painter->drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        painter->drawText(box, Qt::AlignCenter, placeholder(kind));
        break;
    }
    }
    painter->restore();
}

} // namespace mervanta

#include "moc_mail_embed_objects.cpp"
