#pragma once

#include <cstddef>
#include <string_view>

namespace messaging {

// The longest texts the notification area keeps, in UTF-16 units without the
// closing NUL: the icon's tooltip, a balloon's title and a balloon's body.
inline constexpr std::size_t trayTooltipUnits = 127;
inline constexpr std::size_t balloonTitleUnits = 63;
inline constexpr std::size_t balloonBodyUnits = 255;

// `text` cut to at most `maxUnits` UTF-16 units at a code-point boundary: a
// surrogate pair that the limit would split is left out whole, so the cut
// text never ends in half a character. Plain C++: the Windows files use it
// too.
std::u16string_view cutAtCodePoint(std::u16string_view text, std::size_t maxUnits);

} // namespace messaging
