// The contact screens' camera and QR code facilities on Qt Multimedia,
// zxing-cpp and libqrencode, built as a library of its own that the
// application opens on first use (see ContactsMedia).

#include "app/contacts/engine/contacts_media.h"
#include "app/contacts/media/qt_profile_camera.h"

#include <QVideoFrame>
#include <QVideoSink>
#include <QtGlobal>

#include <qrencode.h>

// The decoded text as UTF-8 (std::string), the form zxing-cpp moves to.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

namespace mervanta {

namespace {

class LibraryContactsMedia final : public ContactsMedia {
public:
    QrCodeMatrix encodeQrCode(const QString& text) const override
    {
        // 8-bit mode, so any UTF-8 text is kept byte for byte.
        QrCodeMatrix matrix;
        const QByteArray bytes = text.toUtf8();
        QRcode* code = QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M);
        if (!code)
            return matrix;
        matrix.size = code->width;
        matrix.dark.resize(qsizetype(code->width) * code->width);
        for (qsizetype i = 0; i < matrix.dark.size(); ++i)
            matrix.dark[i] = (code->data[i] & 1) != 0;
        QRcode_free(code);
        return matrix;
    }

    std::optional<QString> decodeQrCode(const QImage& frame) const override
    {
        if (frame.isNull())
            return std::nullopt;
        const QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
        const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                    int(gray.bytesPerLine()));
        const ZXing::Result result =
            ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        if (!result.isValid())
            return std::nullopt;
        return QString::fromStdString(result.text());
    }

    std::unique_ptr<ProfileCamera> createCamera() const override { return std::make_unique<QtProfileCamera>(); }

    QMetaObject::Connection watchFrames(QObject* videoSink, QObject* context, std::function<bool()> wanted,
                                        std::function<void(const QImage&)> onFrame) const override
    {
        auto* sink = qobject_cast<QVideoSink*>(videoSink);
        if (sink == nullptr || context == nullptr)
            return {};
        return QObject::connect(sink, &QVideoSink::videoFrameChanged, context,
                                [wanted = std::move(wanted), onFrame = std::move(onFrame)](const QVideoFrame& frame) {
                                    if (wanted && !wanted())
                                        return;
                                    onFrame(frame.toImage());
                                });
    }
};

} // namespace

} // namespace mervanta

extern "C" Q_DECL_EXPORT const mervanta::ContactsMedia* mervanta_contacts_media()
{
    static const mervanta::LibraryContactsMedia media;
    return &media;
}
