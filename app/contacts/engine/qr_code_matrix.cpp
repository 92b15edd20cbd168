#include "app/contacts/engine/qr_code_matrix.h"

#include <qrencode.h>

namespace mervanta {

QrCodeMatrix encodeQrCode(const QString& text)
{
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

} // namespace mervanta
