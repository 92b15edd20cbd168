#pragma once

#include "app/theme/my_text_styles_extension.h"

#include <QColor>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// One theme: its brightness, font family, colour scheme, the colours of the
// page elements and the named text styles.
class AppTheme {
    Q_GADGET
    QML_VALUE_TYPE(appTheme)
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
    Q_PROPERTY(QColor secondaryFixed MEMBER secondaryFixed)
    Q_PROPERTY(QColor surfaceDim MEMBER surfaceDim)
    Q_PROPERTY(QColor surfaceBright MEMBER surfaceBright)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor onBackground MEMBER onBackground)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground)
    Q_PROPERTY(QColor canvas MEMBER canvas)
    Q_PROPERTY(QColor hint MEMBER hint)
    Q_PROPERTY(QColor icon MEMBER icon)
    Q_PROPERTY(QColor divider MEMBER divider)
    Q_PROPERTY(QColor splash MEMBER splash)
    Q_PROPERTY(QColor highlight MEMBER highlight)
    Q_PROPERTY(QColor hover MEMBER hover)
    Q_PROPERTY(QColor focus MEMBER focus)
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground)
    Q_PROPERTY(QColor appBarIcon MEMBER appBarIcon)
    Q_PROPERTY(double appBarElevation MEMBER appBarElevation)
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QColor destructive MEMBER destructive)
    Q_PROPERTY(QColor success MEMBER success)
    Q_PROPERTY(QColor incomingLink MEMBER incomingLink)

public:
    bool dark = false;
    QString fontFamily;
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, onSurfaceVariant;
    QColor primaryContainer, secondaryContainer, secondaryFixed, surfaceDim, surfaceBright, surfaceContainer;
    QColor background, onBackground, pageBackground, canvas, hint, icon, divider, splash, highlight, hover, focus;
    QColor appBarBackground, appBarForeground, appBarIcon;
    double appBarElevation = 0;
    // The same in both themes: the brand orange of the pages over the start
    // picture (onboarding, PIN) and of their buttons, the red of actions that
    // remove or block, and the green of a granted or finished step.
    QColor accent, destructive, success;
    // Links in a message bubble from the partner (white text on dark grey in
    // the light theme, so lighter than primary there).
    QColor incomingLink;
    // The named text styles; both themes carry exactly one table.
    MyTextStylesExtension textStyles;
};

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::AppTheme)
