#pragma once

// Reads the text of a QR code in a camera frame (zxing-cpp), and the source
// of frames the scanner screen reads: the camera's video sink, or a fake in
// tests.

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace mervanta {

// The text of the first QR code found in `frame`, if any.
std::optional<QString> decodeQrCode(const QImage& frame);

// Frames for the scanner, as images.
class QrFrameSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void frame(const QImage& image);
};

} // namespace mervanta
