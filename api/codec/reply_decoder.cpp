/*
 * Raises the failures for replies that carry neither a value nor a decodable error; decodeFrom
 * reads the action byte, then picks the function to call.
 */
#include "api/codec/reply_decoder.h"

#include "api/errors/generic_error.h"
#include "api/errors/panic_error.h"
#include "api/errors/stream_closed_signal.h"
#include "api/errors/unsupported_message_error.h"

namespace mervanta {

QString ReplyDecoder::bytesText(std::span<const uint8_t> bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()) * 4 + 2);
    text += QLatin1Char('[');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += QLatin1String(", ");
        }
        text += QString::number(bytes[i]);
    }
    text += QLatin1Char(']');
    return text;
}

void ReplyDecoder::throwGenericError(std::span<const uint8_t> reply)
{
    // decodeFrom captures the reply before reading the action, so the printed list starts with
    // that byte: 01 05 gives "[1, 5]".
    throw GenericError(QStringLiteral("Error reply for an operation that has no error decoder: ") + bytesText(reply));
}

void ReplyDecoder::throwFailure(uint8_t action, ByteReader& reader)
{
    switch (action) {
    case 2:
        throw StreamClosedSignal(QStringLiteral("Stream closed"));
    case 3:
        // The reader must stand just after the action byte. Malformed text raises DecodeError from
        // readText before a PanicError exists.
        throw PanicError(reader.readText());
    default:
        throw UnsupportedMessageError(QStringLiteral("Unsupported message (action=%1)").arg(action));
    }
}

} // namespace mervanta
