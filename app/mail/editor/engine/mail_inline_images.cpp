/*
 * Prepares pictures for a mail document and builds the changes that insert them. mailMimeImage or
 * mailClipboardImage yields a record of bytes and extension, mailShrinkImageNow may re-encode it
 * smaller, and mailImageInsertion makes it a data URI embed if the document has room.
 * mailShrinkImage does the shrinking on a worker thread. The insertions only return a change with
 * the caret position after it; applying them is left to the caller.
 */
#include "app/mail/editor/engine/mail_inline_images.h"

#include "app/mail/editor/engine/mail_decoded_images.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QMimeData>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace mervanta {

namespace mail_inline_images_detail {

// The frame count an APNG declares in its animation control chunk (before
// the first image data), 1 for a still PNG; Qt's PNG reader shows only the
// first frame of an animated one.
int pngFrames(const QByteArray& bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature))
        return 1;
    qsizetype at = signature.size();
    // A chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte checksum, hence
    // the 12. The first chunk starts at 8; if it has 13 data bytes, the next starts at 33.
    while (at + 12 <= bytes.size()) {
        const auto byte = [&](qsizetype i) { return quint32(quint8(bytes.at(i))); };
        const quint32 length = (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND")
            return 1;
        if (type == "acTL" && length >= 8 && at + 12 <= bytes.size()) {
            const qsizetype data = at + 8;
            const quint32 frames =
                (byte(data) << 24) | (byte(data + 1) << 16) | (byte(data + 2) << 8) | byte(data + 3);
            // The cap keeps the conversion to int from going negative; the caller only asks
            // whether there are 2 or more.
            return int(std::min<quint32>(frames, 1u << 20));
        }
        if (length > quint32(bytes.size()))
            return 1;
        at += 12 + qsizetype(length);
    }
    return 1;
}

bool hasTranslucentPixel(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return true;
        }
    }
    return false;
}

// An empty array tells the caller that writing failed; a negative quality leaves the writer's
// default.
QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace mail_inline_images_detail

MailImageRecord mailShrinkImageNow(MailImageRecord image)
{
    using namespace mail_inline_images_detail;
    image.extension = image.extension.toLower();
    if (image.extension == QLatin1String("gif"))
        return image;
    QBuffer buffer;
    buffer.setData(image.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The new file is written from the pixels alone, so the orientation has to be applied to them
    // here; width and height below are then those of the upright picture.
    reader.setAutoTransform(true);
    reader.setAllocationLimit(mailImageAllocationLimitMb);
    // Only one frame is read below, so a re-encoded animation would stand still; it goes back with
    // its bytes untouched, as a GIF does above.
    if (reader.imageCount() >= 2 || pngFrames(image.bytes) >= 2)
        return image;
    QImage picture = reader.read();
    if (picture.isNull())
        return image;
    const int width = picture.width();
    const int height = picture.height();
    if (std::max(width, height) > mailImageLongestSide) {
        QSize size;
        if (height > width)
            size = QSize(int(std::lround(double(width) * mailImageLongestSide / height)), mailImageLongestSide);
        else
            size = QSize(mailImageLongestSide, int(std::lround(double(height) * mailImageLongestSide / width)));
        // The size already has the right proportions, so the ratio is ignored. The short side of a
        // very thin picture can round to 0, and expandedTo raises it to 1.
        picture = picture.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    MailImageRecord result;
    // JPEG has no transparency, so a single translucent pixel selects PNG; an alpha channel that
    // is opaque throughout is dropped without loss.
    if (hasTranslucentPixel(picture)) {
        result = {encoded(picture, "png", -1), QStringLiteral("png")};
    } else {
        const QImage opaque = picture.hasAlphaChannel() ? picture.convertToFormat(QImage::Format_RGB32) : picture;
        result = {encoded(opaque, "jpeg", 85), QStringLiteral("jpeg")};
    }
    // The input also comes back when encoding failed or saved nothing, so the result never has
    // more bytes than the input; such a picture keeps its original dimensions.
    if (result.bytes.isEmpty() || result.bytes.size() >= image.bytes.size())
        return image;
    return result;
}

QCoro::Task<MailImageRecord> mailShrinkImage(MailImageRecord image)
{
    image.extension = image.extension.toLower();
    // The worker copies the record; a failure there gives the input back.
    QFuture<MailImageRecord> future = QtConcurrent::run([image] {
        // An exception that left the worker would be thrown again at the co_await.
        try {
            return mailShrinkImageNow(image);
        } catch (...) {
            return image;
        }
    });
    const MailImageRecord result = co_await future;
    co_return result;
}

QString mailImageSource(const MailImageRecord& image)
{
    return QStringLiteral("data:image/") + image.extension + QStringLiteral(";base64,")
           + QString::fromLatin1(image.bytes.toBase64());
}

qsizetype mailDocumentJsonLength(const MailDelta& document)
{
    return QString::fromUtf8(QJsonDocument(document.toJson()).toJson(QJsonDocument::Compact)).size();
}

std::pair<qsizetype, qsizetype> mailClampedSelection(qsizetype length, qsizetype start, qsizetype end)
{
    // The last position lies before the closing line end, so a selection does not cover it. With
    // length 10, 4 to 20 becomes 4 to 9, and 12 to 3 becomes 9 to 9.
    const qsizetype last = std::max<qsizetype>(0, length - 1);
    const qsizetype from = std::clamp<qsizetype>(start, 0, last);
    const qsizetype to = std::clamp<qsizetype>(end, from, last);
    return {from, to};
}

std::optional<MailDocumentEdit> mailImageInsertion(const MailDelta& document, qsizetype start, qsizetype end,
                                                   const MailImageRecord& image)
{
    // Base64 makes 4 characters of each started group of 3 bytes: 10 bytes give 16. The check runs
    // before any encoding, and a selection about to be replaced still counts towards the limit.
    const qsizetype base64 = ((image.bytes.size() + 2) / 3) * 4;
    if (mailDocumentJsonLength(document) + base64 > mailImageLimit)
        return std::nullopt;
    const auto [from, to] = mailClampedSelection(document.length(), start, end);
    MailDelta change;
    change.retain(from);
    change.insertEmbed(QJsonObject{{QStringLiteral("image"), mailImageSource(image)}});
    change.remove(to - from);
    return MailDocumentEdit{change, from + 1};
}

MailDocumentEdit mailEmojiInsertion(const MailDelta& document, qsizetype start, qsizetype end, const QString& emoji)
{
    const auto [from, to] = mailClampedSelection(document.length(), start, end);
    MailDelta change;
    change.retain(from);
    change.insert(emoji);
    change.remove(to - from);
    // Positions count UTF-16 units, so an emoji written as a surrogate pair moves the caret by 2.
    return MailDocumentEdit{change, from + emoji.size()};
}

std::optional<MailImageRecord> mailMimeImage(const QMimeData& data)
{
    static const QStringList pictures{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("webp")};
    const QList<QUrl> urls = data.urls();
    // The last listed picture file decides, by its name alone: a.png, b.txt, c.JPG gives c.JPG
    // with the extension "jpg". Image data is considered only when no local file has a picture
    // extension.
    for (auto it = urls.crbegin(); it != urls.crend(); ++it) {
        if (!it->isLocalFile())
            continue;
        const QString path = it->toLocalFile();
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : path.mid(dot + 1).toLower();
        if (!pictures.contains(extension))
            continue;
        QFile file(path);
        // An unreadable file is no picture (the paste goes on without one).
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return MailImageRecord{file.readAll(), extension};
    }
    if (!data.hasImage())
        return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull())
        return std::nullopt;
    // Bare pixels come without encoded bytes, so they are wrapped as BMP, which mailShrinkImageNow
    // can read and re-encode.
    const QByteArray bytes = mail_inline_images_detail::encoded(image, "bmp", -1);
    if (bytes.isEmpty())
        return std::nullopt;
    return MailImageRecord{bytes, QStringLiteral("bmp")};
}

std::optional<MailImageRecord> mailClipboardImage()
{
    // The clipboard owns this object, so it is read at once and not kept.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return std::nullopt;
    return mailMimeImage(*data);
}

} // namespace mervanta
