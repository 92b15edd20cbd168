#pragma once

// The modules of a QR code for a text (libqrencode, 8-bit mode, so any
// UTF-8 text is kept byte for byte).

#include <QList>
#include <QString>

namespace mervanta {

struct QrCodeMatrix {
    int size = 0;          // modules per side; 0 when the text cannot be encoded
    QList<bool> dark;      // row by row

    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size && dark[y * size + x]; }
};

QrCodeMatrix encodeQrCode(const QString& text);

} // namespace mervanta
