/*
 * Checks that the names used for pictures lead to real resources. The icon table is walked whole
 * and each file in it is parsed; the other tests map single names, file extensions and static
 * images to their paths. Both kinds of lookup accept an unknown name but answer it differently: an
 * icon gives an empty path, a static image the text "null". The last test looks at the pixels of
 * the start picture.
 */
#include "app/utils/file_icons.h"
#include "app/utils/static_images.h"
#include "app/utils/svg_icons.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>

#include <algorithm>

using namespace mervanta;

class AssetsTest : public QObject {
    Q_OBJECT

private slots:
    // Every entry names its own asset, which is a drawable vector image.
    void everyIconIsADrawableAsset()
    {
        const auto& table = SvgIcons::table();
        // The count and the two ends pin the table, so an icon added or removed means changing 105
        // here and in the two set checks below, and a new last entry its name.
        QCOMPARE(table.size(), 105);
        QCOMPARE(table.first().first, QStringLiteral("logo_call"));
        QCOMPARE(table.last().first, QStringLiteral("delivery_tick_pending"));
        QSet<QString> names;
        QSet<QString> paths;
        for (const auto& [name, path] : table) {
            names.insert(name);
            paths.insert(path);
            // The table holds paths without a prefix; ":/" makes one a path into the Qt resources,
            // while a URL for QML takes "qrc:/".
            QSvgRenderer renderer(QStringLiteral(":/") + path);
            QVERIFY2(renderer.isValid(), qPrintable(path));
            QVERIFY2(!renderer.viewBoxF().isEmpty(), qPrintable(path));
        }
        // A set keeps duplicates once, so a repeated name or a path shared by two names would
        // bring a count under 105.
        QCOMPARE(names.size(), 105);
        QCOMPARE(paths.size(), 105);
    }

    void iconPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain icon") << "chat" << "assets/icons/chat.svg";
        QTest::newRow("busy") << "call_state_busy" << "assets/icons/call_states/busy.svg";
        // File names don't always follow the icon name: call_state_failed leads to
        // call_failed.svg, so the path can't be built from the name by a plain rule.
        QTest::newRow("failed") << "call_state_failed" << "assets/icons/call_states/call_failed.svg";
        QTest::newRow("cancelled") << "call_state_cancelled" << "assets/icons/call_states/cancelled.svg";
        QTest::newRow("unavailable") << "call_state_contact_unavailable"
                                     << "assets/icons/call_states/contact_unavailable.svg";
        QTest::newRow("no answer") << "call_state_no_answer" << "assets/icons/call_states/no_answer.svg";
        QTest::newRow("successful") << "call_state_successful" << "assets/icons/call_states/successful.svg";
        QTest::newRow("unknown name draws nothing") << "no_such_icon" << "";
    }
    void iconPaths()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(SvgIcons::path(name), path);
    }

    void iconBoxDefaultsToTwentyPixelsWide()
    {
        // The second argument is the height; the width comes out at 20 by itself.
        const SvgIcons::Icon icon = SvgIcons::get(QStringLiteral("export"), 30);
        QCOMPARE(icon.width, 20.0);
        QCOMPARE(icon.height, 30.0);
        QVERIFY(!icon.colorFilter.has_value());
        QCOMPARE(icon.source(), QUrl(QStringLiteral("qrc:/assets/icons/export.svg")));
        QVERIFY(SvgIcons::get(QStringLiteral("nothing"), 30).source().isEmpty());
    }

    void fileTypeIcons_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("icon");
        QTest::newRow("zip") << "zip" << "icon_compressed";
        QTest::newRow("7z") << "7z" << "icon_compressed";
        QTest::newRow("odt") << "odt" << "icon_doc";
        QTest::newRow("csv") << "csv" << "icon_xls";
        QTest::newRow("pptx") << "pptx" << "icon_ppt";
        QTest::newRow("pdf") << "pdf" << "icon_pdf";
        QTest::newRow("flac") << "flac" << "icon_sound";
        QTest::newRow("heic") << "heic" << "icon_media";
        QTest::newRow("m4v") << "m4v" << "icon_media";
        // Matching is exact: callers pass the extension in lower case and without its dot, or get
        // the general file icon.
        QTest::newRow("upper case is unknown") << "PDF" << "icon_file";
        QTest::newRow("with a dot is unknown") << ".pdf" << "icon_file";
        QTest::newRow("empty") << "" << "icon_file";
        QTest::newRow("unknown") << "xyz" << "icon_file";
    }
    void fileTypeIcons()
    {
        QFETCH(QString, extension);
        QFETCH(QString, icon);
        const SvgIcons::Icon result = getIcon(extension);
        QCOMPARE(result.name, icon);
        QCOMPARE(result.path, SvgIcons::path(icon));
        QCOMPARE(result.height, 25.0);
        QCOMPARE(result.width, 20.0);
    }

    void staticImages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("splash") << "splash" << "assets/images/splash.jpg";
        QTest::newRow("niap") << "niap" << "assets/images/niap.jpg";
        QTest::newRow("placeholder") << "placeholder" << "assets/images/thumbnail_placeholder.png";
        QTest::newRow("cnsa") << "cnsa" << "assets/images/cnsa.jpg";
        QTest::newRow("unknown gives null") << "logo" << "null";
    }
    void staticImages()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(StaticImages::get(name), path);
        // The text "null" is the answer for an unknown name, not an asset, so the other branch
        // makes sure no resource goes by that name.
        if (path != QLatin1String("null")) {
            QVERIFY2(!QImage(QStringLiteral(":/") + path).isNull(), qPrintable(path));
        } else {
            QVERIFY(!QFile::exists(QStringLiteral(":/null")));
        }
    }

    // The start picture is a background only: the splash and onboarding
    // pages draw the logo over it, so it carries no light mark of its own
    // (a logo or a name in white would show beside the page's logo).
    void splashPictureIsABackgroundWithoutMarks()
    {
        const QImage picture(QStringLiteral(":/assets/images/splash.jpg"));
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), QSize(1280, 720));
        // Keeps the brightest grey of 1280 x 720 = 921,600 pixels. qGray() weighs the channels to
        // a value from 0 to 255, so white counts as 255 and a single pixel of 180 or more fails
        // the test.
        int lightest = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                lightest = std::max(lightest, qGray(picture.pixel(x, y)));
        }
        QVERIFY2(lightest < 180, qPrintable(QString::number(lightest)));
    }
};

MERVANTA_TEST_MAIN(AssetsTest)
#include "tst_assets.moc"
