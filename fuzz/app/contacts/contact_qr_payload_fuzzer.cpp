// Fuzzes the reading of a scanned contact card: any text, valid UTF-8 or
// not, is read without a crash, and a card that is read keeps its fields
// non-empty where the reader promises it and reads back the same once it
// is written again.

#include "app/contacts/engine/contact_qr_payload.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace mervanta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QrCodeData> card = extractQrCodeData(text);
    if (!card)
        return 0;
    if (card->uid.isEmpty() || (card->name.isEmpty() && card->username.isEmpty() && card->email.isEmpty()))
        std::abort();
    // Values without "&" survive writing and reading again.
    if (card->uid.contains(QLatin1Char('&')) || card->name.contains(QLatin1Char('&'))
        || card->username.contains(QLatin1Char('&')) || card->email.contains(QLatin1Char('&')))
        std::abort();
    const auto nonEmpty = [](const QString& value) { return value.isEmpty() ? std::nullopt : std::optional(value); };
    const std::optional<QrCodeData> again = extractQrCodeData(
        generateQrCodeData(card->uid, nonEmpty(card->name), nonEmpty(card->username), nonEmpty(card->email)));
    if (!again || !(*again == *card))
        std::abort();
    return 0;
}
