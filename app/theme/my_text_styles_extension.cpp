/*
 * Builds, searches and blends the list of named text styles. buildTextStyles() turns the constant
 * rows into TextStyle values for one text-size factor, and lerp() makes a new table from two
 * existing ones by asking the other for each name through getStyle(). The row order carries
 * through to names() and to a blended table.
 */
#include "app/theme/my_text_styles_extension.h"

namespace mervanta {

namespace {

struct Row {
    const char* name;
    double size;
    int weight;         // 0: normal (not set)
    double spacing;     // NaN: none
    double lineHeight;  // pixels; 0: the font's own
    const char* family;
};

// NaN marks a missing spacing because 0 is a valid one. It compares unequal even to itself, so
// test it with hasLetterSpacing(), not with ==.
const double kNone = std::nan("");

// Base sizes at a factor of 1; every line height is in logical pixels.
const Row kRows[] = {
    {"linkButtonMediumStrong", 16, 500, -0.05, 16, "Roboto Bold"},
    {"linkButtonMediumMedium", 14, 0, -0.05, 24, "Roboto"},
    {"linkButtonSmallRegular", 14, 0, -0.05, 14, "Roboto"},
    {"tabBarText", 10, 0, kNone, 16, "Roboto"},
    {"tabBarTextSelected", 10, 0, kNone, 16, "Roboto"},
    {"navBarText", 10, 0, -0.05, 16, "Roboto"},
    {"navBarTextSelected", 10, 0, kNone, 16, "Roboto"},
    {"h4Regular", 20, 0, -0.05, 0, "Roboto"},
    {"h4Medium", 20, 500, kNone, 28, "Roboto Bold"},
    {"h5Regular", 16, 0, kNone, 0, "Roboto"},
    {"h6Regular", 12, 0, kNone, 0, "Roboto"},
    {"h2Light", 28, 0, kNone, 36, "Roboto"},
    {"h3Light", 24, 0, kNone, 0, "Roboto"},
    {"bodyRegular", 18, 0, kNone, 23.4, "Roboto"},
};

} // namespace

// Linear search with an exact, case-sensitive match; the first entry wins if a name occurs twice.
std::optional<TextStyle> MyTextStylesExtension::getStyle(const QString& name) const
{
    for (const auto& [key, style] : m_styles) {
        if (key == name)
            return style;
    }
    return std::nullopt;
}

MyTextStylesExtension MyTextStylesExtension::lerp(const MyTextStylesExtension& other, double t) const
{
    MyTextStylesExtension out;
    for (const auto& [name, style] : m_styles) {
        // A name the other table lacks arrives as an empty optional: this side's style is then
        // kept below t = 0.5 and left out from 0.5 on.
        if (std::optional<TextStyle> blended = TextStyle::lerp(style, other.getStyle(name), t))
            out.m_styles.append({name, *blended});
    }
    return out;
}

QStringList MyTextStylesExtension::names() const
{
    QStringList out;
    for (const auto& entry : m_styles)
        out << entry.first;
    return out;
}

MyTextStylesExtension MyTextStylesExtension::buildTextStyles(double scale)
{
    MyTextStylesExtension out;
    for (const Row& row : kRows) {
        TextStyle style;
        // Only the size takes the factor: 16 at a scale of 1.25 gives 20.
        style.pixelSize = row.size * scale;
        style.fontWeight = row.weight;
        style.letterSpacing = row.spacing;
        style.lineHeight = row.lineHeight;
        style.fontFamily = QString::fromLatin1(row.family);
        out.m_styles.append({QString::fromLatin1(row.name), style});
    }
    return out;
}

} // namespace mervanta
