/*
 * Derives the panes' text styles and colours from the AppTheme passed to each call, keeping no
 * state, so a result does not follow later theme changes. Many surfaces take a theme colour and
 * set its alpha, which lets what lies underneath show through; the dark theme often uses another
 * base colour as well as another alpha. The PaneStyle methods at the end turn QML values into the
 * optionals the free functions take, and an optional outline into a map entry.
 */
#include "app/widgets/pane_style.h"

#include <cmath>

namespace mervanta {

namespace {

QColor paneWithAlpha(QColor color, int alpha)
{
    // Replaces the alpha instead of multiplying it, so a theme colour that is already translucent
    // loses its own.
    color.setAlpha(alpha);
    return color;
}

QColor paneWithOpacity(const QColor& color, double opacity)
{
    // Opacity runs from 0 to 1; rounding makes 0.5 into 128, where truncation would give 127.
    return paneWithAlpha(color, int(std::lround(opacity * 255)));
}

// A scheme without these colours uses its surface colour in their place.
QColor surfaceDim(const AppTheme& theme)
{
    return theme.surfaceDim.isValid() ? theme.surfaceDim : theme.surface;
}

QColor surfaceContainer(const AppTheme& theme)
{
    return theme.surfaceContainer.isValid() ? theme.surfaceContainer : theme.surface;
}

} // namespace

bool paneIsDark(const AppTheme& theme)
{
    return theme.dark;
}

PaneText paneText(const AppTheme& theme, double size, std::optional<QColor> color, std::optional<double> height,
                  std::optional<int> weight)
{
    TextStyle style = theme.textStyles.getStyle(QStringLiteral("h6Regular")).value_or(TextStyle{});
    // With a base of 15 pixels a size of 14 becomes 14 * 15 / 12 = 17.5. The fallback of 12
    // cancels the divisor, so the size then stays 14.
    const double baseSize = style.pixelSize > 0 ? style.pixelSize : 12;
    style.pixelSize = size * baseSize / 12;
    if (weight) {
        style.fontWeight = *weight;
    }
    // Must follow the scaling, as the factor applies to the final size: 1.5 on 17.5 pixels gives
    // 26.25. Without a factor the style's own line height stays, unscaled.
    if (height) {
        style.lineHeight = *height * style.pixelSize;
    }
    return PaneText{style, color.value_or(theme.onSurface)};
}

QColor paneSecondaryText(const AppTheme& theme)
{
    return paneWithAlpha(theme.onSurface, 160);
}

QColor paneBorder(const AppTheme& theme)
{
    return theme.dark ? paneWithAlpha(theme.onSurface, 32) : theme.divider;
}

QColor paneActiveSurface(const AppTheme& theme, bool row)
{
    // `row` matters only in the light theme, where a row gets the fainter tint.
    if (theme.dark) {
        return paneWithOpacity(theme.primary, 0.3);
    }
    return paneWithAlpha(theme.primary, row ? 17 : 26);
}

QColor paneToolSurface(const AppTheme& theme)
{
    return theme.dark ? paneWithAlpha(theme.onSurface, 16) : surfaceDim(theme);
}

QColor paneBackgroundSurface(const AppTheme& theme)
{
    return theme.dark ? QColor(Qt::transparent) : theme.surface;
}

QColor paneComposeHeaderSurface(const AppTheme& theme)
{
    return theme.dark ? surfaceDim(theme) : theme.surface;
}

QColor paneFolderPaneSurface(const AppTheme& theme)
{
    return theme.dark ? surfaceDim(theme) : paneWithAlpha(surfaceContainer(theme), 48);
}

QColor paneListPaneSurface(const AppTheme& theme)
{
    return theme.dark ? paneWithAlpha(theme.surface, 64) : paneWithAlpha(surfaceContainer(theme), 16);
}

QColor paneReadingPaneSurface(const AppTheme& theme)
{
    return theme.dark ? paneWithAlpha(theme.surface, 96) : theme.surface;
}

QColor paneUnreadRowSurface(const AppTheme& theme)
{
    return paneWithAlpha(surfaceContainer(theme), 56);
}

PaneMenuStyle paneMenuTheme(const AppTheme& theme)
{
    PaneMenuStyle menu;
    menu.iconColor = theme.onSurface;
    menu.menuColor = theme.dark ? QColor(Qt::black) : theme.surface;
    if (theme.dark) {
        menu.outline = paneBorder(theme);
    }
    return menu;
}

PaneText PaneStyle::text(const AppTheme& theme, double size, const QVariant& color, const QVariant& height,
                         const QVariant& weight) const
{
    // QML's null arrives as a valid QVariant, hence both tests; otherwise toInt() would turn it
    // into a weight of 0.
    const auto given = [](const QVariant& value) { return value.isValid() && !value.isNull(); };
    return paneText(theme, size, given(color) ? std::optional<QColor>(color.value<QColor>()) : std::nullopt,
                    given(height) ? std::optional<double>(height.toDouble()) : std::nullopt,
                    given(weight) ? std::optional<int>(weight.toInt()) : std::nullopt);
}

QVariantMap PaneStyle::menuTheme(const AppTheme& theme) const
{
    const PaneMenuStyle menu = paneMenuTheme(theme);
    QVariantMap map{{QStringLiteral("iconColor"), menu.iconColor},
                    {QStringLiteral("menuColor"), menu.menuColor},
                    {QStringLiteral("radius"), menu.radius},
                    {QStringLiteral("splash"), menu.splash}};
    // Left out of the map when unset, so that a view reads undefined and not an invalid colour.
    if (menu.outline) {
        map.insert(QStringLiteral("outline"), *menu.outline);
    }
    return map;
}

} // namespace mervanta

#include "moc_pane_style.cpp"
