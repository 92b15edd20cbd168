/*
 * Builds the light and dark themes as complete value objects and keeps both ready, so that
 * switching between them only flips a flag. A new text scale rebuilds the pair, because the text
 * styles inside each theme depend on it. Both setters return early on an unchanged value and
 * otherwise store the new state before they emit, so a slot that reads back sees the finished
 * result.
 */
#include "app/theme/app_themes.h"

namespace mervanta {

namespace {

QColor argb(quint32 value)
{
    // The value is 0xAARRGGBB. fromRgba keeps the alpha byte, which the QColor constructor taking
    // a QRgb would ignore.
    return QColor::fromRgba(value);
}

QColor withAlpha(Qt::GlobalColor color, int alpha)
{
    // Alpha runs from 0 to 255 here, unlike the 0 to 1 of withOpacity: 31 is about 12 % opaque,
    // 153 exactly 60 % and 221 about 87 %.
    QColor c(color);
    c.setAlpha(alpha);
    return c;
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// The colours both themes share.
void setSharedColours(AppTheme& t)
{
    t.accent = argb(0xFFEB6212);
    t.destructive = argb(0xFFE53935);
    t.success = argb(0xFF4CAF50);
}

} // namespace

AppThemes::AppThemes(double textScale, QObject* parent)
    : QObject(parent)
    , m_scale(textScale)
    , m_light(lightTheme(textScale))
    , m_dark(darkTheme(textScale))
{
}

AppTheme AppThemes::lightTheme(double textScale)
{
    AppTheme t;
    t.dark = false;
    t.fontFamily = QStringLiteral("Roboto");
    t.primary = argb(0xFFE86110);
    t.onPrimary = Qt::white;
    t.secondary = withAlpha(Qt::black, 31);
    t.onSecondary = Qt::white;
    t.error = QColor(244, 67, 54);
    t.onError = Qt::white;
    t.surface = Qt::white;
    t.onSurface = withAlpha(Qt::black, 221);
    t.onSurfaceVariant = withAlpha(Qt::black, 221);
    t.primaryContainer = argb(0xFFE0E0E0);
    t.secondaryContainer = argb(0xFFE6E6E6);
    t.secondaryFixed = argb(0xFF495057);
    t.surfaceDim = argb(0xFFF9F9F9);
    t.surfaceBright = argb(0xFFB5B5B5);
    t.surfaceContainer = argb(0xFF81807F);
    t.background = Qt::white;
    t.onBackground = Qt::black;
    t.pageBackground = argb(0xFFF9F9F9);
    t.canvas = Qt::white;
    t.hint = withAlpha(Qt::black, 66);
    t.icon = argb(0xFF064D88);
    t.divider = argb(0xFFE0E0E0);
    t.splash = argb(0xFFFFE0B2);
    t.highlight = Qt::transparent;
    t.hover = Qt::transparent;
    t.focus = argb(0xFFF3F3F4);
    t.appBarBackground = Qt::white;
    t.appBarForeground = Qt::black;
    t.appBarIcon = withAlpha(Qt::black, 221);
    setSharedColours(t);
    // Set per theme and not in setSharedColours, since the dark theme uses its primary colour
    // here.
    t.incomingLink = argb(0xFFFF9242);
    t.textStyles = MyTextStylesExtension::buildTextStyles(textScale);
    return t;
}

AppTheme AppThemes::darkTheme(double textScale)
{
    AppTheme t;
    t.dark = true;
    t.fontFamily = QStringLiteral("Roboto");
    t.primary = argb(0xFFEB6212);
    t.onPrimary = Qt::white;
    t.primaryContainer = Qt::black;
    t.secondary = withAlpha(Qt::white, 179);
    t.onSecondary = QColor(23, 23, 23);
    t.secondaryContainer = argb(0xFF212121);
    t.error = argb(0xFFCF6679);
    t.onError = Qt::black;
    t.surface = Qt::black;
    t.onSurface = withOpacity(Qt::white, 0.87);
    t.surfaceDim = argb(0xFF121212);
    t.surfaceContainer = argb(0xFF8D8D8D);
    t.onSurfaceVariant = withAlpha(Qt::white, 153);
    t.background = argb(0xFF121212);
    t.onBackground = Qt::white;
    t.pageBackground = argb(0xFF121212);
    t.canvas = argb(0xFF121212);
    t.hint = withAlpha(Qt::white, 153);
    t.icon = withOpacity(Qt::white, 0.87);
    t.divider = withOpacity(Qt::white, 0.12);
    t.splash = withOpacity(argb(0xFFEB6212), 0.2);
    t.highlight = Qt::transparent;
    t.hover = Qt::transparent;
    t.focus = Qt::transparent;
    t.appBarBackground = argb(0xFF1E1E1E);
    t.appBarForeground = withOpacity(Qt::white, 0.87);
    t.appBarIcon = withOpacity(Qt::white, 0.87);
    t.appBarElevation = 0;
    setSharedColours(t);
    // Copies primary, so it has to come after primary is assigned above.
    t.incomingLink = t.primary;
    t.textStyles = MyTextStylesExtension::buildTextStyles(textScale);
    return t;
}

SystemUiStyle AppThemes::appSystemUiStyle(bool dark)
{
    SystemUiStyle s;
    s.navigationBarColor = Qt::transparent;
    // Light icons go with the dark theme, as the bars are transparent and show the page behind
    // them.
    s.navigationBarIconsLight = dark;
    s.navigationBarContrastEnforced = false;
    s.statusBarColor = Qt::transparent;
    s.statusBarBrightnessDark = dark;
    s.statusBarIconsLight = dark;
    return s;
}

void AppThemes::setTextScale(double scale)
{
    // An exact comparison: any difference, however small, rebuilds both themes, while an equal
    // value costs nothing and emits nothing.
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_light = lightTheme(scale);
    m_dark = darkTheme(scale);
    emit themesChanged();
    // The current property has its own notify signal, so bindings to it would keep the old text
    // sizes if only themesChanged were emitted.
    emit currentChanged();
}

void AppThemes::setDark(bool dark)
{
    if (dark == m_isDark)
        return;
    m_isDark = dark;
    // The two themes themselves are untouched, so themesChanged is not emitted.
    emit currentChanged();
}

QVariant AppThemes::getStyle(const QString& name) const
{
    // The light table serves in dark mode too, because both themes build theirs from the same
    // function and scale. An unknown name falls through to an invalid QVariant.
    if (std::optional<TextStyle> style = m_light.textStyles.getStyle(name))
        return QVariant::fromValue(*style);
    return {};
}

} // namespace mervanta

#include "moc_app_themes.cpp"
