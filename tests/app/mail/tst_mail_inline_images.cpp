#include "app/core/core_service.h"
#include "app/mail/editor/engine/mail_decoded_images.h"
#include "app/mail/editor/engine/mail_embed_objects.h"
#include "app/mail/editor/engine/mail_text_document.h"
#include "app/mail/engine/mail_html_reader.h"
#include "app/mail/editor/engine/mail_inline_images.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCharFormat>
#include <QUrl>

using namespace mervanta;

namespace mail_inline_images_test {

// A photograph-like picture: smooth gradients with some noise, so that
// JPEG is much smaller than PNG.
QImage photo(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = random.bounded(24);
            line[x] = qRgba((x * 255 / width + noise) & 0xff, (y * 255 / height + noise) & 0xff, (x + y + noise) & 0xff,
                            255);
        }
    }
    return image;
}

QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot encode %s", format);
    return bytes;
}

QSize sizeOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

// The PNG with its header chunk replaced by `header` and `extra` chunks
// put right after it.
QByteArray withChunks(const QByteArray& png, const QByteArray& header, const QByteArray& extra)
{
    const qsizetype headerEnd = 8 + 8 + 13 + 4;
    return png.left(8) + header + extra + png.mid(headerEnd);
}

// Pictures made smaller before they enter a mail, the limit on a draft's
// image data, the clipboard's picture and the cache of decoded data URIs.
class MailInlineImagesTest : public QObject {
    Q_OBJECT

private slots:
    void largePicturesShrinkToTheLongerSide_data()
    {
        QTest::addColumn<QSize>("input");
        QTest::addColumn<QSize>("output");
        QTest::newRow("landscape") << QSize(4000, 3000) << QSize(2000, 1500);
        QTest::newRow("portrait") << QSize(1500, 2400) << QSize(1250, 2000);
        QTest::newRow("square") << QSize(3000, 3000) << QSize(2000, 2000);
        QTest::newRow("small keeps its size") << QSize(1200, 900) << QSize(1200, 900);
    }
    void largePicturesShrinkToTheLongerSide()
    {
        QFETCH(QSize, input);
        QFETCH(QSize, output);
        const QByteArray png = encode(photo(input.width(), input.height()), "png");
        const MailImageRecord shrunk = test::awaitTask(mailShrinkImage({png, QStringLiteral("PNG")}));
        QCOMPARE(shrunk.extension, QStringLiteral("jpeg"));
        QVERIFY(shrunk.bytes.size() < png.size());
        QCOMPARE(sizeOf(shrunk.bytes), output);
    }

    void translucentPicturesStayPng()
    {
        QImage image = photo(2400, 600, QImage::Format_ARGB32);
        image.setPixel(5, 5, qRgba(1, 2, 3, 128));
        const MailImageRecord shrunk = mailShrinkImageNow({encode(image, "png"), QStringLiteral("png")});
        QCOMPARE(shrunk.extension, QStringLiteral("png"));
        QCOMPARE(sizeOf(shrunk.bytes), QSize(2000, 500));
        // Opaque pixels in a picture with an alpha channel make a JPEG.
        const QImage opaque = photo(300, 200, QImage::Format_ARGB32);
        QCOMPARE(mailShrinkImageNow({encode(opaque, "png"), QStringLiteral("png")}).extension, QStringLiteral("jpeg"));
    }

    void picturesThatMustNotChangeKeepTheirBytes()
    {
        // A still GIF, by its extension (a 1 × 1 picture).
        const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
        QCOMPARE(mailShrinkImageNow({gif, QStringLiteral("GIF")}), (MailImageRecord{gif, QStringLiteral("gif")}));

        // A PNG that declares two frames (an animated PNG), however large.
        const QByteArray png = encode(photo(2400, 100), "png");
        const QByteArray animated = withChunks(png, png.mid(8, 25), chunk("acTL", bigEndian(2) + bigEndian(0)));
        QVERIFY(!mailDecodeImage(animated).isNull());
        QCOMPARE(mailShrinkImageNow({animated, QStringLiteral("png")}).bytes, animated);

        // Bytes that are no picture.
        const QByteArray junk("not a picture at all");
        QCOMPARE(mailShrinkImageNow({junk, QStringLiteral("Jpg")}), (MailImageRecord{junk, QStringLiteral("jpg")}));

        // A small, strongly compressed JPEG whose re-encoding is larger keeps
        // its bytes and the extension it came with.
        const QByteArray small = encode(photo(64, 64), "jpeg", 5);
        QCOMPARE(mailShrinkImageNow({small, QStringLiteral("jpg")}), (MailImageRecord{small, QStringLiteral("jpg")}));
    }

    // A header that claims a huge picture is refused before any memory is
    // taken for its pixels.
    void decodingIsBounded()
    {
        const QByteArray png = encode(photo(4, 4), "png");
        QByteArray header = png.mid(16, 13);
        const QByteArray side = bigEndian(60000);
        header.replace(0, 4, side);
        header.replace(4, 4, side);
        const QByteArray bomb = withChunks(png, chunk("IHDR", header), {});
        QVERIFY(mailDecodeImage(png).size() == QSize(4, 4));
        QVERIFY(mailDecodeImage(bomb).isNull());
        const MailImageRecord kept = mailShrinkImageNow({bomb, QStringLiteral("png")});
        QCOMPARE(kept.bytes, bomb);
    }

    // The document's JSON length plus the picture's Base64 length may reach
    // the limit but not pass it; a refused picture leaves the document alone.
    void imageLimit()
    {
        const MailImageRecord image{QByteArray(300000, 'x'), QStringLiteral("png")};
        const qsizetype base64 = image.bytes.toBase64().size();
        MailDelta document;
        document.insert(QString(10, u'a') + u'\n');
        const qsizetype rest = mailImageLimit - base64 - mailDocumentJsonLength(document);
        QVERIFY(rest > 0);
        document = MailDelta().insert(QString(10 + rest, u'a') + u'\n');
        QCOMPARE(mailDocumentJsonLength(document) + base64, mailImageLimit);

        const std::optional<MailDocumentEdit> fits = mailImageInsertion(document, 3, 3, image);
        QVERIFY(fits);
        const MailDelta after = document.compose(fits->change);
        QCOMPARE(after.length(), document.length() + 1);
        QCOMPARE(after.ops().at(1).embed.value(QStringLiteral("image")).toString(),
                 QStringLiteral("data:image/png;base64,") + QString::fromLatin1(image.bytes.toBase64()));
        QCOMPARE(fits->caret, 4);

        const MailDelta oneMore = MailDelta().insert(QString(11 + rest, u'a') + u'\n');
        QVERIFY(!mailImageInsertion(oneMore, 3, 3, image));
    }

    void imageReplacesTheClampedSelection()
    {
        MailDelta document;
        document.insert(QStringLiteral("abc\n"));
        const MailImageRecord image{"x", QStringLiteral("png")};
        const std::optional<MailDocumentEdit> edit = mailImageInsertion(document, 1, 99, image);
        QVERIFY(edit);
        MailDelta expected;
        expected.insert(QStringLiteral("a")).insertEmbed({{"image", mailImageSource(image)}}).insert("\n");
        QCOMPARE(document.compose(edit->change), expected);
        QCOMPARE(edit->caret, 2);
    }

    void clipboardPicture()
    {
        QTemporaryDir folder;
        const auto file = [&](const QString& name, const QByteArray& bytes) {
            QFile out(folder.filePath(name));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        };
        file(QStringLiteral("a.png"), "A");
        file(QStringLiteral("notes.txt"), "N");
        file(QStringLiteral("b.JPG"), "B");
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(folder.filePath("a.png")), QUrl::fromLocalFile(folder.filePath("b.JPG")),
                       QUrl::fromLocalFile(folder.filePath("notes.txt"))});
        QCOMPARE(mailMimeImage(files), (MailImageRecord{"B", QStringLiteral("jpg")}));

        QMimeData bitmap;
        bitmap.setImageData(photo(3, 2));
        const std::optional<MailImageRecord> pasted = mailMimeImage(bitmap);
        QVERIFY(pasted);
        QCOMPARE(pasted->extension, QStringLiteral("bmp"));
        QVERIFY(pasted->bytes.startsWith("BM"));
        QCOMPARE(sizeOf(pasted->bytes), QSize(3, 2));

        QMimeData text;
        text.setText(QStringLiteral("just text"));
        QCOMPARE(mailMimeImage(text), std::nullopt);
        // A picture file that cannot be read is no picture.
        QMimeData missing;
        missing.setUrls({QUrl::fromLocalFile(folder.filePath("gone.png"))});
        QCOMPARE(mailMimeImage(missing), std::nullopt);
    }

    void decodedImageCache()
    {
        MailDecodedImages cache;
        const auto uri = [](int i) {
            return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray::number(i).toBase64());
        };
        for (int i = 0; i < 65; ++i)
            QCOMPARE(cache.decoded(uri(i)), std::optional<QByteArray>(QByteArray::number(i)));
        QCOMPARE(cache.size(), MailDecodedImages::capacity);
        QCOMPARE(cache.decodeCount(), 65);
        // The second is still there, and using it makes it the newest.
        QVERIFY(cache.decoded(uri(1)));
        QCOMPARE(cache.decodeCount(), 65);
        // The first was pushed out: it decodes again, which pushes out the
        // oldest (the third), not the second.
        QVERIFY(cache.decoded(uri(0)));
        QCOMPARE(cache.decodeCount(), 66);
        QVERIFY(cache.decoded(uri(1)));
        QCOMPARE(cache.decodeCount(), 66);
        QVERIFY(cache.decoded(uri(2)));
        QCOMPARE(cache.decodeCount(), 67);

        // Malformed Base64 gives nothing and is not kept.
        QCOMPARE(cache.decoded(QStringLiteral("data:image/png;base64,@@@=")), std::nullopt);
        QCOMPARE(cache.decoded(QStringLiteral("data:image/png;base64,\u00e9AAA")), std::nullopt);
        QCOMPARE(cache.size(), MailDecodedImages::capacity);
    }

    // The Base64 of a data URI decodes as Qt's strict decoder reads it:
    // the same bytes for every length with and without its padding, and
    // nothing for what that decoder refuses (stray or misplaced "=",
    // characters outside the alphabet, line breaks, non-Latin letters).
    void base64AsQtReadsIt_data()
    {
        QTest::addColumn<QString>("text");
        QByteArray data;
        for (int length = 0; length <= 13; ++length) {
            const QString padded = QString::fromLatin1(data.toBase64());
            QTest::addRow("%d bytes", length) << padded;
            QTest::addRow("%d bytes, no padding", length)
                << QString::fromLatin1(data.toBase64(QByteArray::OmitTrailingEquals));
            data.append(char(0x9d * (length + 1) + 0x3b));
        }
        QTest::newRow("every digit")
            << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        const QStringList odd{"QQ=", "QQ=A", "Q===", "====", "=", "QUJD=QUJD", "QUJ=QUJD", "QU JD", "QUJD\nQUJD",
                              "QUJD@", "QUJ-", "QUJ_", "\u00e9AAA", "AA\u0100A", "Q", "QUJD====", "QUJDQ=="};
        for (int i = 0; i < odd.size(); ++i)
            QTest::addRow("odd %d", i) << odd.at(i);
    }
    void base64AsQtReadsIt()
    {
        QFETCH(QString, text);
        const auto expected = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        MailDecodedImages cache;
        const std::optional<QByteArray> bytes = cache.decoded(QStringLiteral("data:image/png;base64,") + text);
        QCOMPARE(bytes.has_value(), bool(expected));
        if (bytes)
            QCOMPARE(*bytes, expected.decoded);
    }

    // What an image embed shows: a picture, or "unavailable" for a source
    // over the inline image limit (never decoded), bytes that are no
    // picture and malformed Base64; a source found unavailable is not
    // decoded again at the next layout or paint.
    void embedKinds_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("decodes");
        const QString head = QStringLiteral("data:image/png;base64,");
        const QString small = head + QString::fromLatin1(encode(photo(4, 4), "png").toBase64());
        QTest::newRow("a picture") << small << int(MailEmbedObjects::Kind::image) << 1;
        QTest::newRow("over the limit")
            << head + QString(mailInlineImageLimit + 1 - head.size(), QLatin1Char('A'))
            << int(MailEmbedObjects::Kind::unavailable) << 0;
        QTest::newRow("no picture") << head + QStringLiteral("bm9pc2Ugbm9pc2Ugbm9pc2U=")
                                    << int(MailEmbedObjects::Kind::unavailable) << 1;
        QTest::newRow("malformed Base64") << head + QStringLiteral("@@@=") << int(MailEmbedObjects::Kind::unavailable)
                                          << 1;
        QTest::newRow("cut to its head") << head << int(MailEmbedObjects::Kind::unavailable) << 1;
        QTest::newRow("remote") << QStringLiteral("https://example.org/a.png") << int(MailEmbedObjects::Kind::blocked)
                                << 0;
    }

    void embedKinds()
    {
        QFETCH(QString, source);
        QFETCH(int, kind);
        QFETCH(int, decodes);
        MailDecodedImages& cache = MailDecodedImages::instance();
        cache.clear();
        const int before = cache.decodeCount();
        MailEmbedObjects embeds;
        QTextCharFormat format;
        format.setProperty(MailTextProperty::embed, QVariantMap{{QStringLiteral("image"), source}});
        QCOMPARE(int(embeds.kindOf(format)), kind);
        QCOMPARE(int(embeds.kindOf(format)), kind);
        QCOMPARE(cache.decodeCount() - before, decodes);
    }

    // The process's cache empties when the signed-in services stop.
    void cacheEmptiesAtSignOut()
    {
        MailDecodedImages& shared = MailDecodedImages::instance();
        QVERIFY(shared.decoded(QStringLiteral("data:image/png;base64,QUJD")));
        QCOMPARE(shared.size(), 1);
        QVERIFY(!CoreService::instance().servicesReady());
        emit CoreService::instance().servicesReadyChanged();
        QCOMPARE(shared.size(), 0);
    }
};

} // namespace mail_inline_images_test

using mail_inline_images_test::MailInlineImagesTest;
MERVANTA_TEST_MAIN(MailInlineImagesTest)
#include "tst_mail_inline_images.moc"
