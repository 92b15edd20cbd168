/*
 * Hands the text to the media library; without that library the result is an empty matrix of size
 * 0.
 */
#include "app/contacts/engine/qr_code_matrix.h"

#include "app/contacts/engine/contacts_media.h"

namespace mervanta {

QrCodeMatrix encodeQrCode(const QString& text)
{
    const ContactsMedia* media = ContactsMedia::get();
    return media != nullptr ? media->encodeQrCode(text) : QrCodeMatrix{};
}

} // namespace mervanta
