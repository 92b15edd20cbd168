#include "app/mail/editor/engine/mail_decoded_images.h"

#include "app/core/core_service.h"

#include <QBuffer>
#include <QImageReader>

namespace mervanta {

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
        const QByteArray base64 = dataUri.mid(comma + 1).toLatin1();
        ++m_decodes;
        auto result = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        bytes = std::move(result.decoded);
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
