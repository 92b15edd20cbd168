#pragma once

// The look of the mail and calendar panes (and of two settings dialogs):
// text in the pane's scale, one surface or text colour per function for the
// light and the dark theme, and the panes' popup menus.

#include "app/theme/app_theme.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mervanta {

// A text of the panes: the style and its colour (`paneText` in views).
struct PaneText {
    Q_GADGET
    QML_VALUE_TYPE(paneText)
    Q_PROPERTY(mervanta::TextStyle style MEMBER style)
    Q_PROPERTY(QColor color MEMBER color)

public:
    TextStyle style;
    QColor color;
};

// The panes' popup menus: icon colour, menu colour, corner radius and the
// outline (none in the light theme); ink splashes are off.
struct PaneMenuStyle {
    QColor iconColor;
    QColor menuColor;
    double radius = 8;
    std::optional<QColor> outline;
    bool splash = false;
};

bool paneIsDark(const AppTheme& theme);
// The theme's "h6Regular" (12 pixels at the medium text scale) scaled so
// that `size` means that many pixels at the medium scale; without that style
// a plain one of font size `size`. Colour, weight and line height (a factor
// of the font size) where given; the colour is on-surface otherwise.
PaneText paneText(const AppTheme& theme, double size, std::optional<QColor> color = std::nullopt,
                  std::optional<double> height = std::nullopt, std::optional<int> weight = std::nullopt);
QColor paneSecondaryText(const AppTheme& theme);
QColor paneBorder(const AppTheme& theme);
QColor paneActiveSurface(const AppTheme& theme, bool row = false);
QColor paneToolSurface(const AppTheme& theme);
QColor paneBackgroundSurface(const AppTheme& theme);
QColor paneComposeHeaderSurface(const AppTheme& theme);
QColor paneFolderPaneSurface(const AppTheme& theme);
QColor paneListPaneSurface(const AppTheme& theme);
QColor paneReadingPaneSurface(const AppTheme& theme);
QColor paneUnreadRowSurface(const AppTheme& theme);
PaneMenuStyle paneMenuTheme(const AppTheme& theme);

// The same for views, as the singleton PaneStyle; every function takes the
// current theme.
class PaneStyle : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PaneStyle)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE bool isDark(const mervanta::AppTheme& theme) const { return paneIsDark(theme); }
    // A colour, height or weight of undefined is not given.
    Q_INVOKABLE mervanta::PaneText text(const mervanta::AppTheme& theme, double size, const QVariant& color = {},
                                 const QVariant& height = {}, const QVariant& weight = {}) const;
    Q_INVOKABLE QColor secondaryText(const mervanta::AppTheme& theme) const { return paneSecondaryText(theme); }
    Q_INVOKABLE QColor border(const mervanta::AppTheme& theme) const { return paneBorder(theme); }
    Q_INVOKABLE QColor activeSurface(const mervanta::AppTheme& theme, bool row = false) const
    {
        return paneActiveSurface(theme, row);
    }
    Q_INVOKABLE QColor toolSurface(const mervanta::AppTheme& theme) const { return paneToolSurface(theme); }
    Q_INVOKABLE QColor paneSurface(const mervanta::AppTheme& theme) const { return paneBackgroundSurface(theme); }
    Q_INVOKABLE QColor composeHeaderSurface(const mervanta::AppTheme& theme) const
    {
        return paneComposeHeaderSurface(theme);
    }
    Q_INVOKABLE QColor folderPaneSurface(const mervanta::AppTheme& theme) const { return paneFolderPaneSurface(theme); }
    Q_INVOKABLE QColor listPaneSurface(const mervanta::AppTheme& theme) const { return paneListPaneSurface(theme); }
    Q_INVOKABLE QColor readingPaneSurface(const mervanta::AppTheme& theme) const
    {
        return paneReadingPaneSurface(theme);
    }
    Q_INVOKABLE QColor unreadRowSurface(const mervanta::AppTheme& theme) const { return paneUnreadRowSurface(theme); }
    // {"iconColor", "menuColor", "radius", "outline" (undefined for none), "splash"}.
    Q_INVOKABLE QVariantMap menuTheme(const mervanta::AppTheme& theme) const;
};

} // namespace mervanta
