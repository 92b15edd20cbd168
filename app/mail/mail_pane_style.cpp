/*
 * Derives the mail panes' colours, text styles and menu look from the application theme. Each
 * function computes its result afresh from the theme it is given and keeps no state, so a theme
 * change needs nothing more than calling again. Dark themes mostly lay translucent tints over what
 * is behind, light ones mostly use surface colours. The MailPaneStyle methods wrap two of these
 * functions in variant maps for callers that work with QVariant.
 */
#include "app/mail/mail_pane_style.h"

#include <cmath>

namespace mervanta {

namespace {

QColor paneWithAlpha(QColor color, int alpha)
{
    // The colour is taken by value, so the theme's own stays as it was. The alpha replaces the one
    // the colour had; the two are not multiplied.
    color.setAlpha(alpha);
    return color;
}

QColor paneWithOpacity(const QColor& color, double opacity)
{
    // Turns a fraction into the 0 to 255 scale: 0.3 gives 76.5, rounded to 77.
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

bool mailIsDark(const AppTheme& theme)
{
    return theme.dark;
}

MailText mailText(const AppTheme& theme, double size, std::optional<QColor> color, std::optional<double> height,
                  std::optional<int> weight)
{
    // A theme without this style yields a default one, and a style without a positive pixel size
    // counts as 12 pixels, so the scaling below has a usable base.
    TextStyle style = theme.textStyles.getStyle(QStringLiteral("h6Regular")).value_or(TextStyle{});
    const double baseSize = style.pixelSize > 0 ? style.pixelSize : 12;
    // Sizes are given on a scale where 12 means the theme's base size: with a base of 14, a size
    // of 18 becomes 21 pixels.
    style.pixelSize = size * baseSize / 12;
    if (weight) {
        style.fontWeight = *weight;
    }
    if (height) {
        // The height is a multiple of the text size, so it has to be applied after scaling: 1.5 at
        // 21 pixels gives 31.5. Without it the theme style's line height stays.
        style.lineHeight = *height * style.pixelSize;
    }
    return MailText{style, color.value_or(theme.onSurface)};
}

QColor mailSecondaryText(const AppTheme& theme)
{
    return paneWithAlpha(theme.onSurface, 160);
}

QColor mailBorder(const AppTheme& theme)
{
    return theme.dark ? paneWithAlpha(theme.onSurface, 32) : theme.divider;
}

QColor mailActiveSurface(const AppTheme& theme, bool row)
{
    if (theme.dark) {
        return paneWithOpacity(theme.primary, 0.3);
    }
    // A row gets a fainter tint than other active surfaces; in dark themes both look the same.
    return paneWithAlpha(theme.primary, row ? 17 : 26);
}

QColor mailToolSurface(const AppTheme& theme)
{
    return theme.dark ? paneWithAlpha(theme.onSurface, 16) : surfaceDim(theme);
}

QColor mailPaneSurface(const AppTheme& theme)
{
    // In dark themes the pane paints nothing itself, so what lies behind it shows through.
    return theme.dark ? QColor(Qt::transparent) : theme.surface;
}

QColor mailComposeHeaderSurface(const AppTheme& theme)
{
    return theme.dark ? surfaceDim(theme) : theme.surface;
}

QColor mailFolderPaneSurface(const AppTheme& theme)
{
    return theme.dark ? surfaceDim(theme) : paneWithAlpha(surfaceContainer(theme), 48);
}

QColor mailListPaneSurface(const AppTheme& theme)
{
    return theme.dark ? paneWithAlpha(theme.surface, 64) : paneWithAlpha(surfaceContainer(theme), 16);
}

QColor mailReadingPaneSurface(const AppTheme& theme)
{
    return theme.dark ? paneWithAlpha(theme.surface, 96) : theme.surface;
}

QColor mailUnreadRowSurface(const AppTheme& theme)
{
    return paneWithAlpha(surfaceContainer(theme), 56);
}

MailMenuStyle mailMenuTheme(const AppTheme& theme)
{
    MailMenuStyle menu;
    menu.iconColor = theme.onSurface;
    menu.menuColor = theme.dark ? QColor(Qt::black) : theme.surface;
    // Light themes leave the outline unset, which also keeps its key out of the map that menuTheme
    // returns.
    if (theme.dark) {
        menu.outline = mailBorder(theme);
    }
    return menu;
}

QVariantMap MailPaneStyle::text(const AppTheme& theme, double size, const QVariant& color, const QVariant& height,
                                const QVariant& weight) const
{
    // An invalid or null variant means the argument was left out and the theme's value applies.
    // Zero counts as given.
    const auto given = [](const QVariant& value) { return value.isValid() && !value.isNull(); };
    const MailText result =
        mailText(theme, size, given(color) ? std::optional<QColor>(color.value<QColor>()) : std::nullopt,
                 given(height) ? std::optional<double>(height.toDouble()) : std::nullopt,
                 given(weight) ? std::optional<int>(weight.toInt()) : std::nullopt);
    return {{QStringLiteral("style"), QVariant::fromValue(result.style)},
            {QStringLiteral("color"), result.color}};
}

QVariantMap MailPaneStyle::menuTheme(const AppTheme& theme) const
{
    const MailMenuStyle menu = mailMenuTheme(theme);
    QVariantMap map{{QStringLiteral("iconColor"), menu.iconColor},
                    {QStringLiteral("menuColor"), menu.menuColor},
                    {QStringLiteral("radius"), menu.radius},
                    {QStringLiteral("splash"), menu.splash}};
    // The key is absent when there is no outline, so readers must test for it.
    if (menu.outline) {
        map.insert(QStringLiteral("outline"), *menu.outline);
    }
    return map;
}

} // namespace mervanta

#include "moc_mail_pane_style.cpp"
