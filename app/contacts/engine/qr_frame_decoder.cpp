#include "app/contacts/engine/qr_frame_decoder.h"

// The decoded text as UTF-8 (std::string), the form zxing-cpp moves to.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

namespace mervanta {

std::optional<QString> decodeQrCode(const QImage& frame)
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

} // namespace mervanta
