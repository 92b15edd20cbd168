#pragma once

// The contact screens' camera and QR code facilities, which need Qt
// Multimedia, zxing-cpp and libqrencode: they live in a library of their own
// (mervanta_contacts_media) that is opened the first time a QR code is drawn
// or read or the camera is wanted, so that a start that shows none of them
// neither maps nor relocates those libraries and the audio and codec
// libraries they pull in.

#include "app/contacts/engine/profile_camera.h"
#include "app/contacts/engine/qr_code_matrix.h"

#include <QImage>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace mervanta {

class ContactsMedia {
public:
    virtual ~ContactsMedia() = default;

    // The modules of a QR code for `text`; size 0 when it cannot be encoded.
    virtual QrCodeMatrix encodeQrCode(const QString& text) const = 0;
    // The text of the first QR code found in `frame`, if any.
    virtual std::optional<QString> decodeQrCode(const QImage& frame) const = 0;
    // A camera on the system's cameras.
    virtual std::unique_ptr<ProfileCamera> createCamera() const = 0;
    // Each new frame of `videoSink` (a QVideoSink, as VideoOutput.videoSink
    // gives it) reaches `onFrame` as an image while `context` lives; a frame
    // is only converted when `wanted` says so. An invalid connection when
    // `videoSink` is not a video sink.
    virtual QMetaObject::Connection watchFrames(QObject* videoSink, QObject* context, std::function<bool()> wanted,
                                                std::function<void(const QImage&)> onFrame) const = 0;

    // The library's facilities, opened on the first call from the
    // executable's folder; null, with `error` filled, when it cannot be
    // opened (the caller then goes without a camera or QR codes).
    static const ContactsMedia* get(QString* error = nullptr);
    // Whether the library is open, without opening it.
    static bool isLoaded();
};

} // namespace mervanta

// The library's one export: its facilities, owned by the library.
#define MERVANTA_CONTACTS_MEDIA_ENTRY "mervanta_contacts_media"
using MervantaContactsMediaEntry = const mervanta::ContactsMedia* (*)();
