/*
 * Checks how text styles scale and blend, which colours the light and dark themes hold, and how
 * the QML singletons pass both on to the views. Qt Test runs the private slots in order and calls
 * a slot once per row where a function of the same name ending in _data fills a table. Tests of
 * colours and styles call static builders and share no state. Those with a QQmlEngine read the
 * singletons through a small QML object bound to them, and the first also writes to the
 * process-wide preferences.
 */
#include "app/core/core_service.h"
#include "app/core/preferences.h"
#include "app/theme/app_themes.h"
#include "app/theme/my_text_styles_extension.h"
#include "tests/support/test_registry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <cmath>

using namespace mervanta;

class TestAppThemes : public QObject {
    Q_OBJECT

private slots:
    // The views' themes start at the text size the user chose, before any
    // change of it (the singleton reads the preference when it is made).
    void singletonStartsAtThePreferredTextSize()
    {
        CoreService::instance().preferences().setTextScaleValue(1.2);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Mervanta\nQtObject {\n"
                          "    readonly property real scale: AppThemes.textScale\n"
                          "    readonly property real h5: AppThemes.getStyle(\"h5Regular\").pixelSize\n}\n",
                          QUrl());
        const std::unique_ptr<QObject> object(component.create());
        // Put back before the first check, because a failed QVERIFY2 or QCOMPARE returns from the
        // slot at once and would leave 1.2 for the tests that follow.
        CoreService::instance().preferences().setTextScaleValue(1.0);
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("scale").toDouble(), 1.2);
        QVERIFY(qFuzzyCompare(object->property("h5").toDouble(), 19.2));
    }

    void scaledStyles_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("lineHeight");
        // The sizes are base times scale, 16 x 1.2 = 19.2 here, while the line heights are fixed
        // pixels that the scale leaves alone. A line height of 0.0 stands for a style without one.
        QTest::newRow("h5Regular 1.2") << 1.2 << "h5Regular" << 19.2 << 0.0;
        QTest::newRow("h4Medium 1.2") << 1.2 << "h4Medium" << 24.0 << 28.0;
        QTest::newRow("bodyRegular 1.2 keeps its line") << 1.2 << "bodyRegular" << 21.6 << 23.4;
        QTest::newRow("linkButtonMediumMedium 0.8") << 0.8 << "linkButtonMediumMedium" << 11.2 << 24.0;
        QTest::newRow("linkButtonSmallRegular is 14 not 12") << 1.0 << "linkButtonSmallRegular" << 14.0 << 14.0;
        QTest::newRow("linkButtonMediumStrong 1.2") << 1.2 << "linkButtonMediumStrong" << 19.2 << 16.0;
    }
    void scaledStyles()
    {
        QFETCH(double, scale);
        QFETCH(QString, name);
        QFETCH(double, size);
        QFETCH(double, lineHeight);
        const std::optional<TextStyle> style = MyTextStylesExtension::buildTextStyles(scale).getStyle(name);
        QVERIFY(style);
        QVERIFY(qFuzzyCompare(style->pixelSize, size));
        // The tolerance of qFuzzyCompare is relative and shrinks to nothing at zero; adding 1 to
        // both sides lets the h5Regular row compare 0.0.
        QVERIFY(qFuzzyCompare(1 + style->lineHeight, 1 + lineHeight));
        // The factor is the fixed line height over the scaled size, so it falls as the text grows:
        // h4Medium at 1.2 gives 28 / 24, about 1.17. Without a line height there is no factor and
        // the optional is empty.
        if (lineHeight > 0)
            QVERIFY(qFuzzyCompare(*style->heightFactor(), lineHeight / size));
        else
            QVERIFY(!style->heightFactor());
    }

    void weightsSpacingAndFamilies()
    {
        const MyTextStylesExtension styles = MyTextStylesExtension::buildTextStyles(1.0);
        const TextStyle strong = *styles.getStyle(QStringLiteral("linkButtonMediumStrong"));
        // The stored values are the raw ones; the render methods checked below turn them into a
        // real family and weight. The family name wins over the weight here: 500 is stored, but
        // the bold face makes it 700.
        QCOMPARE(strong.fontWeight, 500);
        QCOMPARE(strong.letterSpacing, -0.05);
        QCOMPARE(strong.fontFamily, QStringLiteral("Roboto Bold"));
        // "Roboto Bold" is Roboto's bold face.
        QCOMPARE(strong.renderFamily(), QStringLiteral("Roboto"));
        QCOMPARE(strong.renderWeight(), 700);
        const TextStyle regular = *styles.getStyle(QStringLiteral("h5Regular"));
        // Zero means no weight was given, and renderWeight() then falls back to 400, the normal
        // weight.
        QCOMPARE(regular.fontWeight, 0);
        QVERIFY(!regular.hasLetterSpacing());
        QCOMPARE(regular.renderWeight(), 400);
        QCOMPARE(styles.getStyle(QStringLiteral("tabBarText")), styles.getStyle(QStringLiteral("tabBarTextSelected")));
        QCOMPARE(styles.getStyle(QStringLiteral("h1Regular")), std::nullopt);
        QCOMPARE(styles.names().size(), 14);
    }

    void lerpBlendsAndDrops()
    {
        const MyTextStylesExtension small = MyTextStylesExtension::buildTextStyles(0.8);
        const MyTextStylesExtension large = MyTextStylesExtension::buildTextStyles(1.2);
        // Sizes blend linearly: h5Regular is 12.8 at 0.8 and 19.2 at 1.2, so halfway it is 16.0.
        // The line height is 23.4 at both ends and so stays there.
        const MyTextStylesExtension half = small.lerp(large, 0.5);
        QVERIFY(qFuzzyCompare(half.getStyle(QStringLiteral("h5Regular"))->pixelSize, 16.0));
        QCOMPARE(half.getStyle(QStringLiteral("bodyRegular"))->lineHeight, 23.4);
        QCOMPARE(small.lerp(large, 0.0).getStyle(QStringLiteral("h4Medium")), small.getStyle(QStringLiteral("h4Medium")));
        QCOMPARE(small.lerp(large, 1.0).getStyle(QStringLiteral("h4Medium")), large.getStyle(QStringLiteral("h4Medium")));
        // Against an empty table a style stays until halfway, then goes.
        const MyTextStylesExtension none;
        QVERIFY(large.lerp(none, 0.4).getStyle(QStringLiteral("h5Regular")));
        QVERIFY(!large.lerp(none, 0.6).getStyle(QStringLiteral("h5Regular")));
        // The names come from the table the blend starts from: a style found in the target alone
        // is not brought in, even at 0.9.
        QVERIFY(none.lerp(large, 0.9).names().isEmpty());
    }

    void themesCarryTheirColoursAndStyles()
    {
        const AppTheme light = AppThemes::lightTheme(1.2);
        const AppTheme dark = AppThemes::darkTheme(1.2);
        QVERIFY(!light.dark);
        QVERIFY(dark.dark);
        QCOMPARE(light.primary, QColor::fromRgba(0xFFE86110));
        QCOMPARE(dark.primary, QColor::fromRgba(0xFFEB6212));
        // Alpha runs from 0 to 255: 31 is about 12 percent, 221 about 87 and the dark hint's 153
        // exactly 60.
        QCOMPARE(light.secondary.alpha(), 31);
        QCOMPARE(light.onSurface.alpha(), 221);
        QCOMPARE(light.pageBackground, QColor::fromRgba(0xFFF9F9F9));
        QCOMPARE(dark.pageBackground, QColor::fromRgba(0xFF121212));
        QCOMPARE(dark.onSecondary, QColor(23, 23, 23));
        QCOMPARE(dark.hint.alpha(), 153);
        QCOMPARE(light.highlight.alpha(), 0);
        QVERIFY(qFuzzyCompare(light.textStyles.getStyle(QStringLiteral("h5Regular"))->pixelSize, 19.2));
        QVERIFY(qFuzzyCompare(dark.textStyles.getStyle(QStringLiteral("h5Regular"))->pixelSize, 19.2));
    }

    // The focus ring (two pixels of the theme's on-surface colour laid over
    // whatever is behind the control) stands out from every background a
    // control sits on by at least 3:1, the least contrast a sign of the
    // focus needs, in the light theme and in the dark.
    void focusRingContrast_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("background");
        // Two themes times five backgrounds give ten rows, named like "dark surface". The
        // background travels as a name, and the test looks the colour up once it has built the
        // theme.
        for (const bool dark : {false, true}) {
            for (const char* background : {"pageBackground", "surface", "background", "appBarBackground", "surfaceDim"})
                QTest::addRow("%s %s", dark ? "dark" : "light", background) << dark << QString::fromLatin1(background);
        }
    }
    void focusRingContrast()
    {
        QFETCH(bool, dark);
        QFETCH(QString, background);
        const AppTheme theme = dark ? AppThemes::darkTheme(1.0) : AppThemes::lightTheme(1.0);
        const QHash<QString, QColor> backgrounds{{"pageBackground", theme.pageBackground},
                                                 {"surface", theme.surface},
                                                 {"background", theme.background},
                                                 {"appBarBackground", theme.appBarBackground},
                                                 {"surfaceDim", theme.surfaceDim}};
        const QColor behind = backgrounds.value(background);
        // The blend below holds for an opaque backdrop; a see-through one would itself need
        // something behind it.
        QCOMPARE(behind.alpha(), 255);
        // The ring's colour as the screen shows it: blended over what is behind.
        const QColor ring = theme.onSurface;
        // Share of the ring's own colour in the result. The light theme's alpha of 221 gives 221 /
        // 255, about 0.87, so some 13 percent of the background shows through.
        const double alpha = ring.alphaF();
        const QColor shown = QColor::fromRgbF(float(ring.redF() * alpha + behind.redF() * (1 - alpha)),
                                              float(ring.greenF() * alpha + behind.greenF() * (1 - alpha)),
                                              float(ring.blueF() * alpha + behind.blueF() * (1 - alpha)));
        // Relative luminance and contrast ratio as the web's accessibility
        // guidelines define them.
        const auto luminance = [](const QColor& colour) {
            // Undoes the sRGB curve, which is linear near black and a power above it. The three
            // weights below add up to 1, so black comes out as 0 and white as 1.
            const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
        };
        const double a = luminance(shown);
        const double b = luminance(behind);
        // The lighter colour goes on top, so the ratio is at least 1 in both themes; 0.05 keeps a
        // black background from dividing by zero. The dark page colour 0x121212 has a luminance of
        // about 0.006, so the ring has to reach about 0.118.
        const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
    }

    void sharedColoursMatchInBothThemes()
    {
        const AppTheme light = AppThemes::lightTheme(1.0);
        const AppTheme dark = AppThemes::darkTheme(1.0);
        QCOMPARE(light.accent, dark.accent);
        QCOMPARE(light.destructive, dark.destructive);
        QCOMPARE(light.success, dark.success);
        // The pages over the start picture keep the dark theme's orange.
        QCOMPARE(light.accent, dark.primary);
        // An incoming bubble's link: primary over the dark theme's bubble, a
        // lighter orange over the light theme's dark grey one.
        QCOMPARE(dark.incomingLink, dark.primary);
        // lightness() is the HSL value from 0 to 255. For the light primary E86110 it is (232 +
        // 16) / 2 = 124, which the link has to exceed.
        QVERIFY(light.incomingLink.lightness() > light.primary.lightness());
    }

    void systemUiStyles()
    {
        const SystemUiStyle dark = AppThemes::appSystemUiStyle(true);
        const SystemUiStyle light = AppThemes::appSystemUiStyle(false);
        // The argument says whether the theme is dark. A dark theme needs light icons, a light
        // theme dark ones, so the three flags flip together.
        QVERIFY(dark.statusBarIconsLight && dark.navigationBarIconsLight && dark.statusBarBrightnessDark);
        QVERIFY(!light.statusBarIconsLight && !light.navigationBarIconsLight && !light.statusBarBrightnessDark);
        QCOMPARE(dark.navigationBarColor.alpha(), 0);
        QVERIFY(!dark.navigationBarContrastEnforced && !light.navigationBarContrastEnforced);
    }

    void singletonFollowsTheScale()
    {
        AppThemes themes(1.0, nullptr);
        QSignalSpy changed(&themes, &AppThemes::themesChanged);
        themes.setTextScale(1.2);
        QCOMPARE(changed.size(), 1);
        const TextStyle style = themes.getStyle(QStringLiteral("h5Regular")).value<TextStyle>();
        QVERIFY(qFuzzyCompare(style.pixelSize, 19.2));
        QVERIFY(!themes.getStyle(QStringLiteral("missing")).isValid());
    }

    // The views' Theme reads the engine's AppThemes: its colours follow the
    // theme that applies, its text styles the text size, and bindings on
    // either re-evaluate.
    void themeSingletonFollowsTheCurrentThemeAndTheScale()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Mervanta\nQtObject {\n"
                          "    readonly property bool dark: Theme.dark\n"
                          "    readonly property var page: Theme.pageBackground\n"
                          "    readonly property real h5: Theme.h5Regular.pixelSize\n"
                          "    readonly property real h4: Theme.h4Medium.lineHeight\n}\n",
                          QUrl());
        const std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // Fetches the very instance the QML object is bound to, since a singleton exists once per
        // engine; a separately built AppThemes would change nothing here.
        auto* themes = engine.singletonInstance<AppThemes*>(qmlTypeId("Mervanta", 1, 0, "AppThemes"));
        QVERIFY(themes);
        themes->setTextScale(1.0);
        themes->setDark(false);
        QCOMPARE(object->property("dark").toBool(), false);
        QCOMPARE(object->property("page").value<QColor>(), AppThemes::lightTheme(1.0).pageBackground);

        themes->setDark(true);
        QCOMPARE(object->property("dark").toBool(), true);
        QCOMPARE(object->property("page").value<QColor>(), AppThemes::darkTheme(1.0).pageBackground);

        themes->setTextScale(1.2);
        QVERIFY(qFuzzyCompare(object->property("h5").toDouble(), 19.2));
        // Line heights stay in pixels.
        QCOMPARE(object->property("h4").toDouble(), 28.0);
        QCOMPARE(object->property("page").value<QColor>(), AppThemes::darkTheme(1.2).pageBackground);
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestAppThemes)
#include "tst_app_themes.moc"
