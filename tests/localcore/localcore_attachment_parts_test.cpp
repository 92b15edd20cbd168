// The attachment store's parts on their own: the sealed file form, media
// types from content, media facts from headers, pictures between PNG and
// RGBA, and names from elsewhere reduced to a safe last component.

#include "localcore/src/attachment_cipher.h"
#include "localcore/src/media_facts.h"
#include "localcore/src/media_type.h"
#include "localcore/src/picture_codec.h"
#include "localcore/src/safe_file_name.h"
#include "tests/support/test_registry.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace localcore;

namespace {

std::vector<uint8_t> vectorOf(const QByteArray& raw)
{
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

std::vector<uint8_t> pattern(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        // i * 31 alone repeats after 256 bytes in a byte; i / 251 shifts each repeat. Byte 0 is 0,
        // while byte 256 is 7936 + 1, which is 1 in a byte, so a repeated block shows.
        bytes[i] = uint8_t(i * 31 + i / 251);
    }
    return bytes;
}

// The pieces grow as 1, 10, 37, 118 and so on, so writes need not line up with chunks, and the
// last one is cut to what is left. An empty input skips the loop, and finish() alone has to
// produce a file that opens as empty.
void seal(const Crypto::Key& key, const QString& path, const std::vector<uint8_t>& plain)
{
    AttachmentCipher::Writer writer(key, path.toStdString());
    // In uneven pieces, as files arrive.
    size_t at = 0;
    for (size_t piece = 1; at < plain.size(); piece = piece * 3 + 7) {
        const size_t take = std::min(piece, plain.size() - at);
        writer.write(std::span<const uint8_t>(plain.data() + at, take));
        at += take;
    }
    writer.finish();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A QVERIFY that fails here returns from this helper and not from the calling test. The file is
// flushed and closed when it leaves scope, so the next step reads the full content.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class LocalcoreAttachmentPartsTest : public QObject {
    Q_OBJECT

private:
    // Shared by the tests of this class, so each uses file names of its own: the Writer refuses a
    // path that exists.
    QTemporaryDir m_dir;

private slots:
    // The lengths sit around the chunk boundary, where a writer could lose the last chunk or
    // miscount the sealed size.
    void sealedFilesOpenWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("one chunk less one") << int(AttachmentCipher::kChunk - 1);
        QTest::newRow("exactly one chunk") << int(AttachmentCipher::kChunk);
        QTest::newRow("several chunks") << int(3 * AttachmentCipher::kChunk + 123);
    }

    void sealedFilesOpenWhole()
    {
        QFETCH(int, length);
        const Crypto::Key key = Crypto::newKey();
        const QString path = m_dir.filePath(QString("sealed-%1").arg(length));
        const std::vector<uint8_t> plain = pattern(size_t(length));
        seal(key, path, plain);
        QCOMPARE(uint64_t(QFileInfo(path).size()), AttachmentCipher::sealedLength(plain.size()));
        QCOMPARE(AttachmentCipher::readAll(key, path.toStdString()), plain);
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void damagedFilesDoNotOpen_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a flipped byte") << "flip";
        QTest::newRow("cut short at a chunk's end") << "cut-chunk";
        QTest::newRow("cut inside a chunk") << "cut-inside";
        QTest::newRow("bytes appended") << "append";
        QTest::newRow("another key") << "key";
        QTest::newRow("missing") << "missing";
    }

    void damagedFilesDoNotOpen()
    {
        QFETCH(QString, damage);
        Crypto::Key key = Crypto::newKey();
        const QString path = m_dir.filePath("damaged-" + damage);
        // Two full chunks and 10 bytes make three sealed chunks, so there is a first, a middle and
        // a last one to damage.
        seal(key, path, pattern(2 * AttachmentCipher::kChunk + 10));
        QByteArray sealed = readFile(path);
        // End of the first sealed chunk: 24 bytes come before the chunks, and each chunk grows by
        // 17.
        const qsizetype chunkEnd = 24 + qsizetype(AttachmentCipher::kChunk) + 17;
        if (damage == "flip") {
            // The byte lies past the first sealed chunk, so that one is still intact and the
            // failure has to come from further on.
            sealed[chunkEnd + 100] = char(sealed[chunkEnd + 100] ^ 0x20);
        } else if (damage == "cut-chunk") {
            // Doubling chunkEnd counts the leading 24 bytes twice, so one 24 comes off again. The
            // file then ends right after its second sealed chunk: what is left consists of intact
            // chunks, and just the missing last one gives the cut away.
            sealed.truncate(chunkEnd * 2 - 24);
        } else if (damage == "cut-inside") {
            sealed.chop(5);
        } else if (damage == "append") {
            sealed.append("tail");
        } else if (damage == "key") {
            key = Crypto::newKey();
        } else {
            QFile::remove(path);
        }
        // These two rows leave the file alone; writing it would bring the removed file back.
        if (damage != "key" && damage != "missing") {
            writeFile(path, sealed);
        }
        QVERIFY_THROWS_EXCEPTION(AttachmentCipher::Failure, AttachmentCipher::readAll(key, path.toStdString()));
    }

    void sealingNeverOverwrites()
    {
        const QString path = m_dir.filePath("taken");
        writeFile(path, "already here");
        // The constructor itself has to throw, before any write(), and without truncating the
        // file, which the next line checks.
        QVERIFY_THROWS_EXCEPTION(AttachmentCipher::Failure, AttachmentCipher::Writer(Crypto::newKey(), path.toStdString()));
        QCOMPARE(readFile(path), QByteArray("already here"));
    }

    void typesFromContent_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("type");
        QTest::newRow("png") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << "image/png";
        QTest::newRow("jpeg") << QByteArray::fromHex("ffd8ffe000104a464946") << "image/jpeg";
        QTest::newRow("gif") << QByteArray("GIF89a\x01\x00\x01\x00") << "image/gif";
        // WebP and WAV start with the same RIFF bytes and differ from offset 8 on. The length is
        // passed because the zero bytes would otherwise end the string after 4.
        QTest::newRow("webp") << QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16) << "image/webp";
        QTest::newRow("wav") << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) << "audio/wav";
        QTest::newRow("pdf") << QByteArray("%PDF-1.7\n") << "application/pdf";
        // Both Ogg rows share the container's opening bytes; the codec name after them decides
        // between audio and video.
        QTest::newRow("ogg") << QByteArray("OggS\0\2", 6) + QByteArray("OpusHead") << "audio/ogg";
        QTest::newRow("ogg video") << QByteArray("OggS\0\2", 6) + QByteArray("\x80theora") << "video/ogg";
        QTest::newRow("mp3") << QByteArray("ID3\3\0") << "audio/mpeg";
        // The literal is split because \x18 would otherwise take the f of ftyp as another hex
        // digit. The brand after ftyp separates mp4 from m4a.
        QTest::newRow("mp4") << QByteArray("\0\0\0\x18" "ftypisom", 12) << "video/mp4";
        QTest::newRow("m4a") << QByteArray("\0\0\0\x18" "ftypM4A ", 12) << "audio/mp4";
        QTest::newRow("webm") << QByteArray::fromHex("1a45dfa3") + QByteArray("....webm") << "video/webm";
        QTest::newRow("zip") << QByteArray("PK\3\4") << "application/zip";
        QTest::newRow("text") << QByteArray("Gr\xc3\xbc\xc3\x9f" "e, world\n") << "text/plain";
        QTest::newRow("binary") << QByteArray("\x01\x00\x02\xff", 4) << "application/octet-stream";
        QTest::newRow("empty") << QByteArray() << "application/octet-stream";
        // A name says nothing: content that claims to be text but is not UTF-8.
        QTest::newRow("latin-1") << QByteArray("caf\xe9 ok") << "application/octet-stream";
    }

    void typesFromContent()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, type);
        QCOMPARE(QString::fromStdString(MediaType::detect(vectorOf(head))), type);
    }

    // A type maps to a pair of words and back. A type the table does not hold yet is added when
    // its words are asked for, as long as there is room.
    void typeWordsRoundTrip()
    {
        const MediaType::Words png = *MediaType::wordsOf("image/png");
        QCOMPARE(MediaType::typeOf(png), std::optional<std::string>("image/png"));
        QCOMPARE(MediaType::wordsOf("image/png")->word0, png.word0);
        const MediaType::Words custom = *MediaType::wordsOf("application/x-new");
        QVERIFY(custom.word0 != png.word0);
        QCOMPARE(MediaType::typeOf(custom), std::optional<std::string>("application/x-new"));
        // Words that match no entry have to give no type: here a wrong word1, then a word0 of 0,
        // then one far out of range.
        QVERIFY(!MediaType::typeOf({png.word0, png.word1 + 1}).has_value());
        QVERIFY(!MediaType::typeOf({0, png.word1}).has_value());
        QVERIFY(!MediaType::typeOf({1 << 30, png.word1}).has_value());

        // Types from outside fill the table up to its limit, then no more;
        // the types it holds keep their words.
        int added = 0;
        while (MediaType::wordsOf("application/x-filler-" + std::to_string(added)).has_value()) {
            // The bound fails the test if the table turns out to have no limit; without it the
            // loop would run on.
            QVERIFY(++added < 10000);
        }
        QVERIFY(added > 1000);
        QCOMPARE(MediaType::wordsOf("image/png")->word0, png.word0);
        QCOMPARE(MediaType::typeOf(custom), std::optional<std::string>("application/x-new"));
    }

    // kind is 0 for no facts, 1 for an image and 2 for sound; in the rows with 0, the sizes and
    // the duration have to be 0 as well.
    void mediaFacts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<uint>("width");
        QTest::addColumn<uint>("height");
        QTest::addColumn<qulonglong>("durationMs");
        // PNG stores its sizes high byte first: 00000280 is 640 and 000001e0 is 480. fromHex skips
        // the spaces.
        QTest::newRow("png") << "image/png"
                             << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452 00000280 000001e0 0806000000")
                             << 1 << 640u << 480u << 0ull;
        // GIF stores its sizes low byte first: 20 03 is 0x0320 = 800 and 58 02 is 0x0258 = 600.
        QTest::newRow("gif") << "image/gif" << QByteArray("GIF89a\x20\x03\x58\x02", 10) << 1 << 800u << 600u << 0ull;
        // The segment length 0004 includes its own two bytes, so the scan steps over 0000 to the
        // frame at ffc0. There the height comes before the width: 0078 is 120 and 00a0 is 160.
        QTest::newRow("jpeg after an app segment")
            << "image/jpeg"
            << QByteArray::fromHex("ffd8 ffe0 0004 0000 ffc0 0011 08 0078 00a0 03")
            << 1 << 160u << 120u << 0ull;
        QTest::newRow("jpeg without a frame") << "image/jpeg" << QByteArray::fromHex("ffd8 ffe0 0004 0000 ffd9") << 0
                                              << 0u << 0u << 0ull;
        QTest::newRow("png cut short") << "image/png" << QByteArray::fromHex("89504e470d0a1a0a0000000d4948") << 0 << 0u
                                       << 0u << 0ull;
        // 8000 bytes a second, 4000 bytes of samples: half a second.
        QTest::newRow("wav") << "audio/wav"
                             << QByteArray("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x40\x1f\0\0\x40\x1f\0\0\1\0\x08\0data\xa0\x0f\0\0", 44) +
                                    QByteArray(4000, '\x80')
                             << 2 << 0u << 0u << 500ull;
        // A chunk whose size wraps a 32-bit step to 0 must not stall the scan.
        QTest::newRow("wav with a wrapping chunk size")
            << "audio/wav" << QByteArray("RIFF\0\0\0\0WAVEjunk\xf7\xff\xff\xff", 20) + QByteArray(64, 'x') << 0 << 0u
            << 0u << 0ull;
        QTest::newRow("a pdf has none") << "application/pdf" << QByteArray("%PDF-1.7") << 0 << 0u << 0u << 0ull;
    }

    void mediaFacts()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, file);
        QFETCH(int, kind);
        QFETCH(uint, width);
        QFETCH(uint, height);
        QFETCH(qulonglong, durationMs);
        const std::vector<uint8_t> bytes = vectorOf(file);
        const MediaFacts facts = MediaFacts::read(type.toStdString(), bytes, bytes, bytes.size());
        QCOMPARE(int(facts.kind), kind);
        QCOMPARE(facts.width, width);
        QCOMPARE(facts.height, height);
        QCOMPARE(facts.durationMs, durationMs);
    }

    void picturesThroughPng()
    {
        // Six pixels of four bytes each, 24 in all. The last one is half transparent and would
        // come back changed if its colour were left scaled by its alpha.
        const RgbaImage picture{3, 2, vectorOf(QByteArray::fromHex("ff0000ff 00ff00ff 0000ffff ffffffff 000000ff 80808080"))};
        const std::optional<std::vector<uint8_t>> png = PictureCodec::encodePng(picture);
        QVERIFY(png.has_value());
        QCOMPARE(QString::fromStdString(MediaType::detect(*png)), QStringLiteral("image/png"));
        const MediaFacts facts = MediaFacts::read("image/png", *png, *png, png->size());
        QCOMPARE(facts.width, 3u);
        QCOMPARE(facts.height, 2u);
        const std::optional<RgbaImage> back = PictureCodec::decode(*png);
        QVERIFY(back.has_value());
        QCOMPARE(back->pixels, picture.pixels);

        // A 3 by 2 picture needs 24 bytes; a buffer of 20 has to be refused rather than read past
        // its end.
        QVERIFY(!PictureCodec::encodePng(RgbaImage{3, 2, std::vector<uint8_t>(20)}).has_value());
        std::vector<uint8_t> damaged = *png;
        damaged.resize(damaged.size() / 2);
        QVERIFY(!PictureCodec::decode(damaged).has_value());
        QVERIFY(!PictureCodec::decode(vectorOf("not a picture")).has_value());
    }

    // Pictures as other programs write them: the facts and pixels read
    // from a JPEG and a PNG that Qt encoded.
    void picturesFromOtherEncoders_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("type");
        QTest::newRow("jpeg") << QByteArray("JPG") << "image/jpeg";
        QTest::newRow("png") << QByteArray("PNG") << "image/png";
    }

    void picturesFromOtherEncoders()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, type);
        // RGB32 has no transparency, so alpha has to decode as 255. One flat colour lets the first
        // pixel stand for the whole picture.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, format.constData(), 95));
        const std::vector<uint8_t> bytes = vectorOf(file);
        QCOMPARE(QString::fromStdString(MediaType::detect(bytes)), type);
        const MediaFacts facts = MediaFacts::read(type.toStdString(), bytes, bytes, bytes.size());
        QCOMPARE(int(facts.kind), int(MediaFacts::Kind::Image));
        QCOMPARE(facts.width, 40u);
        QCOMPARE(facts.height, 30u);
        const std::optional<RgbaImage> decoded = PictureCodec::decode(bytes);
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->width, 40u);
        QCOMPARE(decoded->height, 30u);
        // Lossy coding keeps the colour close.
        QVERIFY(std::abs(int(decoded->pixels[0]) - 200) < 8);
        QVERIFY(std::abs(int(decoded->pixels[1]) - 40) < 8);
        QCOMPARE(decoded->pixels[3], uint8_t(255));
        // A cut file may decode to nothing or to a partial picture; either is accepted, as long as
        // a returned picture passes isValid().
        std::vector<uint8_t> cut = bytes;
        cut.resize(cut.size() / 3);
        const std::optional<RgbaImage> damaged = PictureCodec::decode(cut);
        QVERIFY(!damaged.has_value() || damaged->isValid());
    }

    // Names with nothing usable after the last separator become "attachment"; the others lose
    // their folders, their control characters and what goes past 255 bytes of UTF-8.
    void safeLastComponents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "photo.jpg" << "photo.jpg";
        QTest::newRow("absolute") << "/etc/passwd" << "passwd";
        QTest::newRow("climbing") << "../../.ssh/authorized_keys" << "authorized_keys";
        QTest::newRow("windows") << "C:\\Users\\x\\evil.exe" << "evil.exe";
        QTest::newRow("trailing slash") << "folder/" << "attachment";
        QTest::newRow("dot") << "." << "attachment";
        QTest::newRow("dot dot") << "a/.." << "attachment";
        QTest::newRow("control characters") << QString("a\x01" "b\x7f" "c") << "abc";
        QTest::newRow("hidden stays") << ".profile" << ".profile";
        QTest::newRow("long") << QString(300, 'x') << QString(255, 'x');
        // After 128 single bytes 127 remain, which hold 63 two-byte letters; a 64th would be cut
        // in half, so the name ends at 254 bytes.
        QTest::newRow("long, not cut inside a character") << QString(128, 'x') + QString(200, QChar(0x00e9))
                                                          << QString(128, 'x') + QString(63, QChar(0x00e9));
        // The extension stays: 125 two-byte letters and ".pdf" fit 255 bytes.
        QTest::newRow("long, extension kept") << QString(200, QChar(0x00e9)) + ".pdf"
                                              << QString(125, QChar(0x00e9)) + ".pdf";
        // The folders go first. Just the part from the last dot counts as the extension, so .gz
        // stays with its 3 bytes and 252 are left for the rest.
        QTest::newRow("long, folders and extension") << "a/b/" + QString(300, 'x') + ".tar.gz"
                                                     << QString(252, 'x') + ".gz";
        // The extension alone is 301 bytes and cannot be kept, so the name is cut plainly at 2 +
        // 253 = 255.
        QTest::newRow("long extension cut with the rest") << "a." + QString(300, 'b') << "a." + QString(253, 'b');
        // A leading dot starts no extension here: it is kept as the first byte, and 254 more
        // follow.
        QTest::newRow("long, leading dot only") << "." + QString(300, 'x') << "." + QString(254, 'x');
    }

    void safeLastComponents()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(QString::fromStdString(SafeFileName::lastComponent(name.toStdString())), safe);
    }
};

MERVANTA_TEST_GUILESS_MAIN(LocalcoreAttachmentPartsTest)
#include "localcore_attachment_parts_test.moc"
