/*
 * Feeds QML bindings from the theme in force. A binding reads a property, its getter asks theme()
 * for a fresh AppTheme and picks one field, or passes a style name to style(), and the value goes
 * back to the view. The object holds no copy of a colour or style, only a pointer to the AppThemes
 * it was built over, so nothing here has to be refreshed when the theme switches. What has to
 * happen is the changed() signal: it is what sends the bindings through the getters again.
 */
#pragma once

#include "app/theme/app_theme.h"
#include "app/theme/text_style.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Forward declarations are enough for the two engine classes, as create() takes them by pointer
// only; files that include this header do not pull in the QML engine headers through these two
// names.
class QQmlEngine;
class QJSEngine;

namespace mervanta {

// Declared, not included: the header names AppThemes only as a pointer and as the target of a
// QPointer, so code that calls into it needs its full header.
class AppThemes;

// QML's singleton "Theme": the colours and named text styles of the theme
// that applies now (the engine's AppThemes decide which one, and at which
// text size). Every property notifies through changed() when the other theme
// applies or the text size changes, so a view binds `Theme.primary` or
// `Theme.h4Medium.pixelSize` and follows both.
class CurrentTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(double appBarElevation READ appBarElevation NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor secondaryFixed READ secondaryFixed NOTIFY changed)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY changed)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changed)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
    Q_PROPERTY(QColor canvas READ canvas NOTIFY changed)
    Q_PROPERTY(QColor hint READ hint NOTIFY changed)
    Q_PROPERTY(QColor icon READ icon NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor splash READ splash NOTIFY changed)
    Q_PROPERTY(QColor highlight READ highlight NOTIFY changed)
    Q_PROPERTY(QColor hover READ hover NOTIFY changed)
    Q_PROPERTY(QColor focus READ focus NOTIFY changed)
    Q_PROPERTY(QColor appBarBackground READ appBarBackground NOTIFY changed)
    Q_PROPERTY(QColor appBarForeground READ appBarForeground NOTIFY changed)
    Q_PROPERTY(QColor appBarIcon READ appBarIcon NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor destructive READ destructive NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor incomingLink READ incomingLink NOTIFY changed)
    // The named text styles (sizes follow the user's text size).
    Q_PROPERTY(mervanta::TextStyle linkButtonMediumStrong READ linkButtonMediumStrong NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle linkButtonMediumMedium READ linkButtonMediumMedium NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle linkButtonSmallRegular READ linkButtonSmallRegular NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle tabBarText READ tabBarText NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle tabBarTextSelected READ tabBarTextSelected NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle navBarText READ navBarText NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle navBarTextSelected READ navBarTextSelected NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle h4Regular READ h4Regular NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle h4Medium READ h4Medium NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle h5Regular READ h5Regular NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle h6Regular READ h6Regular NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle h2Light READ h2Light NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle h3Light READ h3Light NOTIFY changed)
    Q_PROPERTY(mervanta::TextStyle bodyRegular READ bodyRegular NOTIFY changed)

public:
    // Follows `themes`, which must outlive it.
    explicit CurrentTheme(AppThemes* themes, QObject* parent = nullptr);

    // The engine's instance, over the engine's singleton AppThemes.
    static CurrentTheme* create(QQmlEngine* engine, QJSEngine*);

    // Hands out a whole AppTheme by value, so a caller holds a snapshot that does not follow a
    // later switch. The getters below call it again on each read, which means its cost is paid
    // once per property read, not once per theme change.
    AppTheme theme() const;
    // Like the colour getters, this reads one field of a temporary AppTheme and returns it by
    // value, so no reference into the temporary outlives the call.
    bool dark() const { return theme().dark; }
    QString fontFamily() const { return theme().fontFamily; }
    double appBarElevation() const { return theme().appBarElevation; }
    // The getter names from here on match both the Q_PROPERTY entries above and the AppTheme
    // fields. A new colour needs all three: without the property QML cannot see it, and without
    // the field the getter does not compile.
    QColor primary() const { return theme().primary; }
    QColor onPrimary() const { return theme().onPrimary; }
    QColor secondary() const { return theme().secondary; }
    QColor onSecondary() const { return theme().onSecondary; }
    QColor error() const { return theme().error; }
    QColor onError() const { return theme().onError; }
    QColor surface() const { return theme().surface; }
    QColor onSurface() const { return theme().onSurface; }
    QColor onSurfaceVariant() const { return theme().onSurfaceVariant; }
    QColor primaryContainer() const { return theme().primaryContainer; }
    QColor secondaryContainer() const { return theme().secondaryContainer; }
    QColor secondaryFixed() const { return theme().secondaryFixed; }
    QColor surfaceDim() const { return theme().surfaceDim; }
    QColor surfaceBright() const { return theme().surfaceBright; }
    QColor surfaceContainer() const { return theme().surfaceContainer; }
    QColor background() const { return theme().background; }
    QColor onBackground() const { return theme().onBackground; }
    QColor pageBackground() const { return theme().pageBackground; }
    QColor canvas() const { return theme().canvas; }
    QColor hint() const { return theme().hint; }
    QColor icon() const { return theme().icon; }
    QColor divider() const { return theme().divider; }
    QColor splash() const { return theme().splash; }
    QColor highlight() const { return theme().highlight; }
    QColor hover() const { return theme().hover; }
    QColor focus() const { return theme().focus; }
    QColor appBarBackground() const { return theme().appBarBackground; }
    QColor appBarForeground() const { return theme().appBarForeground; }
    QColor appBarIcon() const { return theme().appBarIcon; }
    QColor accent() const { return theme().accent; }
    QColor destructive() const { return theme().destructive; }
    QColor success() const { return theme().success; }
    QColor incomingLink() const { return theme().incomingLink; }
    // The text passed to style() has to be spelled exactly like a row name in
    // MyTextStylesExtension's table, whose getStyle() compares whole strings, case included. The
    // compiler cannot check this: after renaming a row, the literal here must be changed by hand,
    // or that table no longer finds the name.
    TextStyle linkButtonMediumStrong() const { return style(QStringLiteral("linkButtonMediumStrong")); }
    TextStyle linkButtonMediumMedium() const { return style(QStringLiteral("linkButtonMediumMedium")); }
    TextStyle linkButtonSmallRegular() const { return style(QStringLiteral("linkButtonSmallRegular")); }
    TextStyle tabBarText() const { return style(QStringLiteral("tabBarText")); }
    // Its table row holds the same values as the tabBarText row, so a tab's text keeps its size
    // and line height when the tab is selected; a view has to mark the selection by other means,
    // such as colour.
    TextStyle tabBarTextSelected() const { return style(QStringLiteral("tabBarTextSelected")); }
    TextStyle navBarText() const { return style(QStringLiteral("navBarText")); }
    TextStyle navBarTextSelected() const { return style(QStringLiteral("navBarTextSelected")); }
    TextStyle h4Regular() const { return style(QStringLiteral("h4Regular")); }
    // Worked example from the table: h4Medium has a base size of 20 and a line height of 28. Built
    // at a factor of 1.5 its size becomes 30 while the line height stays 28, so a view that uses
    // both should not assume the line is taller than the text.
    TextStyle h4Medium() const { return style(QStringLiteral("h4Medium")); }
    TextStyle h5Regular() const { return style(QStringLiteral("h5Regular")); }
    TextStyle h6Regular() const { return style(QStringLiteral("h6Regular")); }
    TextStyle h2Light() const { return style(QStringLiteral("h2Light")); }
    TextStyle h3Light() const { return style(QStringLiteral("h3Light")); }
    TextStyle bodyRegular() const { return style(QStringLiteral("bodyRegular")); }

signals:
    // The one notifier shared by the properties above, so a single emission makes QML evaluate
    // again the bindings that read any of them, colours and text styles alike. It carries no
    // values; the bindings fetch them through the getters, so the new theme must already be
    // readable when it is emitted.
    void changed();

private:
    // Common path of the named style getters. It returns a plain TextStyle, unlike
    // MyTextStylesExtension::getStyle(), whose optional can be empty, so QML receives a style
    // object whichever name is asked for.
    TextStyle style(const QString& name) const;

    // Not owned. A QPointer turns null when the AppThemes object is destroyed, so a late read can
    // be told apart from a valid one by a null test instead of following a dangling pointer.
    QPointer<AppThemes> m_themes;
};

} // namespace mervanta
