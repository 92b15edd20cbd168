/*
 * Reads QR codes through the media library, and finds none without it.
 */
#include "app/contacts/engine/qr_frame_decoder.h"

#include "app/contacts/engine/contacts_media.h"

namespace mervanta {

std::optional<QString> decodeQrCode(const QImage& frame)
{
    // Checked first, so a null frame does not open the library.
    if (frame.isNull())
        return std::nullopt;
    const ContactsMedia* media = ContactsMedia::get();
    return media != nullptr ? media->decodeQrCode(frame) : std::nullopt;
}

} // namespace mervanta

#include "moc_qr_frame_decoder.cpp"
