/*
 * Checks how the pane helpers derive text styles, surface colours and menu looks from an AppTheme.
 * Most expectations name a colour of the same theme, taken as it is or with its alpha replaced, so
 * they hold when a theme's palette changes but not when a helper picks another role or strength.
 * Themes are built by value inside each test, which lets a test blank fields of its own copy to
 * reach the fallbacks.
 */
#include "app/theme/app_themes.h"
#include "app/widgets/pane_style.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

namespace {

// Works on a copy, so the theme's own colour is untouched. The value replaces the alpha on a scale
// of 0 to 255 and does not multiply it: 64 is about a quarter opaque.
QColor alpha(QColor color, int value)
{
    color.setAlpha(value);
    return color;
}

} // namespace

class PaneStyleTest : public QObject {
    Q_OBJECT

private slots:
    void textFollowsTheTextScale()
    {
        QCOMPARE(paneText(AppThemes::lightTheme(1.0), 13).style.pixelSize, 13.0);
        // The size asked for is multiplied by the theme's text scale, 13 * 1.2 = 15.6, and
        // compared with a relative tolerance because the product need not be exact in binary.
        QVERIFY(qFuzzyCompare(paneText(AppThemes::lightTheme(1.2), 13).style.pixelSize, 15.6));
        const AppTheme dark = AppThemes::darkTheme(1.0);
        const PaneText plain = paneText(dark, 17);
        QCOMPARE(plain.color, dark.onSurface);
        const PaneText given = paneText(dark, 17, QColor(Qt::red), 1.5, 600);
        QCOMPARE(given.color, QColor(Qt::red));
        QCOMPARE(given.style.fontWeight, 600);
        // The line height argument is a factor of the text size, so 1.5 at size 17 gives 25.5.
        QCOMPARE(given.style.lineHeight, 1.5 * 17);
    }

    // Without named styles the size is the size asked for.
    void textWithoutNamedStyles()
    {
        AppTheme theme = AppThemes::lightTheme(1.2);
        // The scale reaches the text through these styles: with an empty set the 1.2 is lost and
        // 13 stays 13, not 15.6.
        theme.textStyles = MyTextStylesExtension();
        QCOMPARE(paneText(theme, 13).style.pixelSize, 13.0);
    }

    void surfacesOfBothThemes()
    {
        const AppTheme light = AppThemes::lightTheme(1.0);
        const AppTheme dark = AppThemes::darkTheme(1.0);
        QVERIFY(!paneIsDark(light));
        QVERIFY(paneIsDark(dark));

        QCOMPARE(paneSecondaryText(light), alpha(light.onSurface, 160));
        QCOMPARE(paneSecondaryText(dark), alpha(dark.onSurface, 160));
        QCOMPARE(paneBorder(light), light.divider);
        QCOMPARE(paneBorder(dark), alpha(dark.onSurface, 32));
        QCOMPARE(paneActiveSurface(light), alpha(light.primary, 26));
        // The second argument keeps the primary colour and changes only its strength, here from 26
        // down to 17.
        QCOMPARE(paneActiveSurface(light, true), alpha(light.primary, 17));
        QCOMPARE(paneActiveSurface(dark, true), alpha(dark.primary, 77));
        QCOMPARE(paneToolSurface(light), light.surfaceDim);
        QCOMPARE(paneToolSurface(dark), alpha(dark.onSurface, 16));
        QCOMPARE(paneBackgroundSurface(light), light.surface);
        // Only the alpha is checked, since a fully transparent colour draws nothing whatever its
        // other channels hold.
        QCOMPARE(paneBackgroundSurface(dark).alpha(), 0);
        QCOMPARE(paneComposeHeaderSurface(light), light.surface);
        QCOMPARE(paneComposeHeaderSurface(dark), dark.surfaceDim);
        QCOMPARE(paneFolderPaneSurface(light), alpha(light.surfaceContainer, 48));
        QCOMPARE(paneFolderPaneSurface(dark), dark.surfaceDim);
        // The list pane: nearly transparent surface in the dark theme, a
        // light tint of the container colour in the light one.
        QCOMPARE(paneListPaneSurface(dark), alpha(dark.surface, 64));
        QCOMPARE(paneListPaneSurface(light), alpha(light.surfaceContainer, 16));
        QCOMPARE(paneReadingPaneSurface(light), light.surface);
        QCOMPARE(paneReadingPaneSurface(dark), alpha(dark.surface, 96));
        QCOMPARE(paneUnreadRowSurface(light), alpha(light.surfaceContainer, 56));
        QCOMPARE(paneUnreadRowSurface(dark), alpha(dark.surfaceContainer, 56));
    }

    void missingSchemeColoursFallBackToSurface()
    {
        AppTheme dark = AppThemes::darkTheme(1.0);
        // A default-constructed QColor is invalid, which stands for a scheme that lacks the
        // colour.
        dark.surfaceDim = QColor();
        dark.surfaceContainer = QColor();
        QCOMPARE(paneToolSurface(AppThemes::lightTheme(1.0)), AppThemes::lightTheme(1.0).surfaceDim);
        QCOMPARE(paneFolderPaneSurface(dark), dark.surface);
        // The fallback swaps the colour but keeps the strength of 56, whereas the folder pane
        // above takes the plain surface.
        QCOMPARE(paneUnreadRowSurface(dark), alpha(dark.surface, 56));
    }

    void menus()
    {
        const AppTheme light = AppThemes::lightTheme(1.0);
        const AppTheme dark = AppThemes::darkTheme(1.0);
        const PaneMenuStyle lightMenu = paneMenuTheme(light);
        QCOMPARE(lightMenu.menuColor, light.surface);
        QVERIFY(!lightMenu.outline.has_value());
        QCOMPARE(lightMenu.radius, 8.0);
        QVERIFY(!lightMenu.splash);
        const PaneMenuStyle darkMenu = paneMenuTheme(dark);
        QCOMPARE(darkMenu.menuColor, QColor(Qt::black));
        // Tied to paneBorder, so the menu outline has to follow any change to the dark border's
        // strength.
        QCOMPARE(darkMenu.outline, std::optional<QColor>(paneBorder(dark)));
        QCOMPARE(darkMenu.iconColor, dark.onSurface);
    }
};

MERVANTA_TEST_MAIN(PaneStyleTest)
#include "tst_pane_style.moc"
