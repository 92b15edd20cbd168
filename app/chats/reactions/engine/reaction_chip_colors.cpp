/*
 * Blends theme colours into a reaction chip's fill and picks a text colour to go on it, in static
 * functions that keep no state.
 */
#include "app/chats/reactions/engine/reaction_chip_colors.h"

#include <algorithm>
#include <cmath>

namespace mervanta {

QColor ReactionChipColors::lighten(const QColor& color, double amount)
{
    // A grey has no hue and toHsl reports -1 for it, which fromHslF accepts, so greys pass through
    // and keep their alpha.
    const QColor hsl = color.toHsl();
    const double lightness = std::clamp(hsl.lightnessF() + amount, 0.0, 1.0);
    QColor lighter = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness), hsl.alphaF());
    return lighter.toRgb();
}

QColor ReactionChipColors::accent(const QColor& primary, const QColor& base, bool dark)
{
    if (!dark)
        return lighten(primary, 0.42);
    const double a = 90.0 / 255.0;
    return QColor::fromRgbF(float(primary.redF() * a + base.redF() * (1 - a)),
                            float(primary.greenF() * a + base.greenF() * (1 - a)),
                            float(primary.blueF() * a + base.blueF() * (1 - a)));
}

QColor ReactionChipColors::onAccent(const QColor& accent, const QColor& onSurface)
{
    // The relative luminance of sRGB; dark below the middle.
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * linear(accent.redF()) + 0.7152 * linear(accent.greenF()) + 0.0722 * linear(accent.blueF());
    // Squared, this puts the limit at a luminance of about 0.337: mid-grey (0.5 per channel) gives
    // about 0.214 and takes white.
    const bool darkAccent = (luminance + 0.05) * (luminance + 0.05) <= 0.15;
    return darkAccent ? QColor(Qt::white) : onSurface;
}

} // namespace mervanta

#include "moc_reaction_chip_colors.cpp"
