/*
 * Checks the text sizes and colours that the mail style functions derive from an AppTheme. Each
 * test builds light or dark themes, passes them to those functions and compares the results with
 * the theme's own colours, often at a fixed alpha set by a local helper. The test class holds no
 * state, so its tests don't depend on order, and a test that needs an incomplete theme blanks
 * fields in its own copy.
 */
#include "app/theme/app_themes.h"
#include "app/mail/mail_pane_style.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

namespace {

// Replaces the alpha (0 to 255) rather than scaling it. The colour is taken by value, so the
// theme's own colour stays as it was.
QColor alpha(QColor color, int value)
{
    color.setAlpha(value);
    return color;
}

} // namespace

class MailPaneStyleTest : public QObject {
    Q_OBJECT

private slots:
    void textFollowsTheTextScale()
    {
        QCOMPARE(mailText(AppThemes::lightTheme(1.0), 13).style.pixelSize, 13.0);
        // The text scale multiplies the size asked for: 13 * 1.2 = 15.6.
        QVERIFY(qFuzzyCompare(mailText(AppThemes::lightTheme(1.2), 13).style.pixelSize, 15.6));
        const AppTheme dark = AppThemes::darkTheme(1.0);
        const MailText plain = mailText(dark, 17);
        QCOMPARE(plain.color, dark.onSurface);
        const MailText given = mailText(dark, 17, QColor(Qt::red), 1.5, 600);
        QCOMPARE(given.color, QColor(Qt::red));
        QCOMPARE(given.style.fontWeight, 600);
        // The line height goes in as a factor and comes out in pixels: 1.5 * 17 = 25.5 at scale
        // 1.0.
        QCOMPARE(given.style.lineHeight, 1.5 * 17);
    }

    // Without named styles the size is the size asked for.
    void textWithoutNamedStyles()
    {
        AppTheme theme = AppThemes::lightTheme(1.2);
        theme.textStyles = MyTextStylesExtension();
        // The scale of 1.2 has no effect here: the result is 13, not 15.6.
        QCOMPARE(mailText(theme, 13).style.pixelSize, 13.0);
    }

    void surfacesOfBothThemes()
    {
        const AppTheme light = AppThemes::lightTheme(1.0);
        const AppTheme dark = AppThemes::darkTheme(1.0);
        QVERIFY(!mailIsDark(light));
        QVERIFY(mailIsDark(dark));

        QCOMPARE(mailSecondaryText(light), alpha(light.onSurface, 160));
        QCOMPARE(mailSecondaryText(dark), alpha(dark.onSurface, 160));
        QCOMPARE(mailBorder(light), light.divider);
        QCOMPARE(mailBorder(dark), alpha(dark.onSurface, 32));
        QCOMPARE(mailActiveSurface(light), alpha(light.primary, 26));
        // The flag weakens the light tint from alpha 26 to 17.
        QCOMPARE(mailActiveSurface(light, true), alpha(light.primary, 17));
        QCOMPARE(mailActiveSurface(dark, true), alpha(dark.primary, 77));
        QCOMPARE(mailToolSurface(light), light.surfaceDim);
        QCOMPARE(mailToolSurface(dark), alpha(dark.onSurface, 16));
        QCOMPARE(mailPaneSurface(light), light.surface);
        // Only the alpha is compared, so the pane must be fully transparent whatever its RGB
        // values.
        QCOMPARE(mailPaneSurface(dark).alpha(), 0);
        QCOMPARE(mailComposeHeaderSurface(light), light.surface);
        QCOMPARE(mailComposeHeaderSurface(dark), dark.surfaceDim);
        QCOMPARE(mailFolderPaneSurface(light), alpha(light.surfaceContainer, 48));
        QCOMPARE(mailFolderPaneSurface(dark), dark.surfaceDim);
        // The list pane: nearly transparent surface in the dark theme, a
        // light tint of the container colour in the light one.
        QCOMPARE(mailListPaneSurface(dark), alpha(dark.surface, 64));
        QCOMPARE(mailListPaneSurface(light), alpha(light.surfaceContainer, 16));
        QCOMPARE(mailReadingPaneSurface(light), light.surface);
        QCOMPARE(mailReadingPaneSurface(dark), alpha(dark.surface, 96));
        QCOMPARE(mailUnreadRowSurface(light), alpha(light.surfaceContainer, 56));
        QCOMPARE(mailUnreadRowSurface(dark), alpha(dark.surfaceContainer, 56));
    }

    void missingSchemeColoursFallBackToSurface()
    {
        AppTheme dark = AppThemes::darkTheme(1.0);
        // A default QColor is invalid, which is how a theme marks a colour as missing.
        dark.surfaceDim = QColor();
        dark.surfaceContainer = QColor();
        QCOMPARE(mailToolSurface(AppThemes::lightTheme(1.0)), AppThemes::lightTheme(1.0).surfaceDim);
        QCOMPARE(mailFolderPaneSurface(dark), dark.surface);
        // The fallback replaces only the base colour; the row's alpha of 56 still applies.
        QCOMPARE(mailUnreadRowSurface(dark), alpha(dark.surface, 56));
    }

    void menus()
    {
        const AppTheme light = AppThemes::lightTheme(1.0);
        const AppTheme dark = AppThemes::darkTheme(1.0);
        const MailMenuStyle lightMenu = mailMenuTheme(light);
        QCOMPARE(lightMenu.menuColor, light.surface);
        QVERIFY(!lightMenu.outline.has_value());
        QCOMPARE(lightMenu.radius, 8.0);
        QVERIFY(!lightMenu.splash);
        const MailMenuStyle darkMenu = mailMenuTheme(dark);
        QCOMPARE(darkMenu.menuColor, QColor(Qt::black));
        // The dark outline is the mail border, onSurface at alpha 32; an empty optional would fail
        // here.
        QCOMPARE(darkMenu.outline, std::optional<QColor>(mailBorder(dark)));
        QCOMPARE(darkMenu.iconColor, dark.onSurface);
    }
};

MERVANTA_TEST_MAIN(MailPaneStyleTest)
#include "tst_mail_pane_style.moc"
