/*
 * Works out how a text style is rendered, blended and compared. The unset markers (0 for weight
 * and line height, NaN for spacing) shape each function: they must not enter the arithmetic as if
 * they were real values.
 */
#include "app/theme/text_style.h"

namespace mervanta {

namespace {

double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

} // namespace

std::optional<double> TextStyle::heightFactor() const
{
    if (lineHeight <= 0 || pixelSize <= 0)
        return std::nullopt;
    return lineHeight / pixelSize;
}

QString TextStyle::renderFamily() const
{
    // The weight of this family is not lost: renderWeight() tests the same name and answers 700.
    return fontFamily == QLatin1String("Roboto Bold") ? QStringLiteral("Roboto") : fontFamily;
}

int TextStyle::renderWeight() const
{
    if (fontFamily == QLatin1String("Roboto Bold"))
        return 700;
    return fontWeight > 0 ? fontWeight : 400;
}

std::optional<TextStyle> TextStyle::lerp(const TextStyle& a, const std::optional<TextStyle>& b, double t)
{
    if (!b)
        return t < 0.5 ? std::optional<TextStyle>(a) : std::nullopt;
    // Values that cannot be mixed, such as the family or one set on one side only, come from the
    // nearer style.
    TextStyle out = t < 0.5 ? a : *b;
    out.pixelSize = mix(a.pixelSize, b->pixelSize, t);
    if (a.hasLetterSpacing() && b->hasLetterSpacing())
        out.letterSpacing = mix(a.letterSpacing, b->letterSpacing, t);
    if (a.lineHeight > 0 && b->lineHeight > 0)
        out.lineHeight = mix(a.lineHeight, b->lineHeight, t);
    // Rounds to whole hundreds: 500 and 700 at t = 0.25 give 550, which becomes 600.
    if (a.fontWeight > 0 && b->fontWeight > 0)
        out.fontWeight = int(std::lround(mix(a.fontWeight, b->fontWeight, t) / 100.0) * 100);
    return out;
}

bool operator==(const TextStyle& a, const TextStyle& b)
{
    // Two unset spacings are both NaN and would compare unequal, so they are matched by being
    // unset.
    const bool sameSpacing = a.hasLetterSpacing() == b.hasLetterSpacing()
                             && (!a.hasLetterSpacing() || a.letterSpacing == b.letterSpacing);
    return a.pixelSize == b.pixelSize && a.fontWeight == b.fontWeight && sameSpacing && a.lineHeight == b.lineHeight
           && a.fontFamily == b.fontFamily;
}

} // namespace mervanta

#include "moc_text_style.cpp"
