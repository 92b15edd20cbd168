#include "app/mail/editor/engine/mail_decoded_images.h"

#include "app/core/core_service.h"

#include <QBuffer>
#include <QImageReader>

#include <array>

namespace mervanta {

namespace mail_decoded_images_detail {

// The bytes of Base64 text in the standard alphabet, with at most two
// closing "=" on a length that is a multiple of four (bits left over at the
// end are dropped, as Qt's decoder drops them); none for any other text,
// which the caller hands to Qt's decoder to judge. It reads the text where
// it is, four characters at a time: a picture of a few MB is neither
// copied nor decoded one character at a time.
std::optional<QByteArray> quickBase64(QStringView text)
{
    static constexpr std::array<qint8, 128> digits = [] {
        std::array<qint8, 128> table{};
        table.fill(-1);
        for (int i = 0; i < 26; ++i) {
            table[size_t('A' + i)] = qint8(i);
            table[size_t('a' + i)] = qint8(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            table[size_t('0' + i)] = qint8(52 + i);
        table[size_t('+')] = 62;
        table[size_t('/')] = 63;
        return table;
    }();
    const auto digit = [](char16_t c) { return c < 128 ? int(digits[c]) : -1; };

    qsizetype size = text.size();
    if (size % 4 == 0) {
        for (int padding = 0; padding < 2 && size > 0 && text[size - 1] == u'='; ++padding)
            --size;
    }
    QByteArray bytes(size / 4 * 3 + (size % 4) * 3 / 4, Qt::Uninitialized);
    char* out = bytes.data();
    const char16_t* in = text.utf16();
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        const int d0 = digit(in[i]);
        const int d1 = digit(in[i + 1]);
        const int d2 = digit(in[i + 2]);
        const int d3 = digit(in[i + 3]);
        if ((d0 | d1 | d2 | d3) < 0)
            return std::nullopt;
        const quint32 group = quint32(d0) << 18 | quint32(d1) << 12 | quint32(d2) << 6 | quint32(d3);
        *out++ = char(group >> 16);
        *out++ = char(group >> 8);
        *out++ = char(group);
    }
    quint32 buffer = 0;
    int bits = 0;
    for (; i < size; ++i) {
        const int d = digit(in[i]);
        if (d < 0)
            return std::nullopt;
        buffer = buffer << 6 | quint32(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *out++ = char(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

} // namespace mail_decoded_images_detail

bool mailIsInlineImage(const QString& source)
{
    return source.startsWith(QLatin1String("data:image/"));
}

QImage mailDecodeImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(mailImageAllocationLimitMb);
    return reader.read();
}

MailDecodedImages& MailDecodedImages::instance()
{
    static MailDecodedImages* images = [] {
        auto* made = new MailDecodedImages;
        CoreService& core = CoreService::instance();
        QObject::connect(&core, &CoreService::servicesReadyChanged, made, [made, &core] {
            if (!core.servicesReady())
                made->clear();
        });
        return made;
    }();
    return *images;
}

MailDecodedImages::MailDecodedImages(QObject* parent)
    : QObject(parent)
{
}

std::optional<QByteArray> MailDecodedImages::decoded(const QString& dataUri)
{
    std::optional<QByteArray> bytes;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == dataUri) {
            bytes = m_entries.takeAt(i).second;
            break;
        }
    }
    if (!bytes) {
        const qsizetype comma = dataUri.lastIndexOf(QLatin1Char(','));
        const QStringView base64 = QStringView(dataUri).sliced(comma + 1);
        ++m_decodes;
        bytes = mail_decoded_images_detail::quickBase64(base64);
        if (!bytes) {
            auto result =
                QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!result)
                return std::nullopt;
            bytes = std::move(result.decoded);
        }
    }
    m_entries.append({dataUri, *bytes});
    if (m_entries.size() > capacity)
        m_entries.removeFirst();
    return bytes;
}

void MailDecodedImages::clear()
{
    m_entries.clear();
}

} // namespace mervanta

#include "moc_mail_decoded_images.cpp"
