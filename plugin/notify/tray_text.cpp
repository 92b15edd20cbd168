#include "plugin/notify/tray_text.h"

namespace messaging {

std::u16string_view cutAtCodePoint(std::u16string_view text, std::size_t maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    std::size_t length = maxUnits;
    // A high surrogate as the last unit kept would lose its low half.
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length;
    return text.substr(0, length);
}

} // namespace messaging
