#include "app/platform/scene_graph_choice.h"
#include "app/widgets/raster_filters.h"
#include "tests/support/test_registry.h"

#include <QtTest>

#include <cmath>

using namespace mervanta;

namespace {

// Black on the left half, white on the right: a vertical edge at x = 40.
QImage edgeImage()
{
    QImage image(80, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 40 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

qreal greyBetween(const QImage& image, int x, int y)
{
    return (qGray(image.pixel(x - 1, y)) + qGray(image.pixel(x, y))) / 2.0 / 255.0;
}

} // namespace

// The software renderer's forms of the views' effects, and when the program
// draws in software at all.
class TestRasterEffects : public QObject {
    Q_OBJECT

private slots:
    void renderer_data()
    {
        using Renderer = SceneGraphChoice::Renderer;
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("directRendering");
        QTest::addColumn<bool>("softwareOpenGl");
        QTest::addColumn<bool>("userChoice");
        QTest::addColumn<Renderer>("renderer");
        QTest::newRow("X server with a GPU") << "xcb" << true << false << false << Renderer::Default;
        QTest::newRow("X server without direct rendering") << "xcb" << false << false << false << Renderer::Software;
        QTest::newRow("software OpenGL asked for") << "xcb" << true << true << false << Renderer::Software;
        QTest::newRow("the user's own choice wins") << "xcb" << false << false << true << Renderer::Default;
        QTest::newRow("offscreen") << "offscreen" << true << false << false << Renderer::Software;
        QTest::newRow("Windows") << "windows" << true << false << false << Renderer::Default;
        QTest::newRow("Wayland") << "wayland" << true << false << false << Renderer::Default;
    }

    void renderer()
    {
        QFETCH(QString, platform);
        QFETCH(bool, directRendering);
        QFETCH(bool, softwareOpenGl);
        QFETCH(bool, userChoice);
        QFETCH(SceneGraphChoice::Renderer, renderer);
        SceneGraphChoice::Display display;
        display.platform = platform;
        display.directRendering = directRendering;
        display.softwareOpenGl = softwareOpenGl;
        display.userChoice = userChoice;
        QCOMPARE(SceneGraphChoice::choose(display), renderer);
    }

    // Across a black-to-white edge the blur follows the normal distribution
    // (a sixth of the way up one deviation before the edge, half at it, five
    // sixths one after), leaves the far sides as they are and keeps the
    // image's size; the edge pixels repeat beyond the image.
    void blurSpreadsAnEdge_data()
    {
        QTest::addColumn<qreal>("deviation");
        QTest::newRow("narrow") << 2.0;
        QTest::newRow("wide") << 5.0;
    }

    void blurSpreadsAnEdge()
    {
        QFETCH(qreal, deviation);
        const QImage blurred = RasterFilters::gaussianBlur(edgeImage(), deviation, std::ceil(3 * deviation));
        QCOMPARE(blurred.size(), QSize(80, 8));
        QCOMPARE(blurred.format(), QImage::Format_ARGB32_Premultiplied);
        for (const int y : {0, 4, 7}) {
            QVERIFY(qAbs(greyBetween(blurred, 40, y) - 0.5) < 0.03);
            QVERIFY(qAbs(greyBetween(blurred, 40 - int(deviation), y) - 0.16) < 0.04);
            QVERIFY(qAbs(greyBetween(blurred, 40 + int(deviation), y) - 0.84) < 0.04);
            QCOMPARE(blurred.pixel(0, y), qRgb(0, 0, 0));
            QCOMPARE(blurred.pixel(79, y), qRgb(255, 255, 255));
        }
    }

    // A blur of less than a pixel, or of no reach, changes nothing.
    void tinyBlurKeepsTheImage()
    {
        const QImage image = edgeImage();
        QCOMPARE(RasterFilters::gaussianBlur(image, 0.0, 3), image);
        QCOMPARE(RasterFilters::gaussianBlur(image, 2.0, 0.5), image);
        QVERIFY(RasterFilters::gaussianBlur(QImage(), 2.0, 6).isNull());
    }

    // Premultiplied colour blurs without a dark fringe: a red square on
    // transparency stays pure red wherever it shows.
    void blurKeepsColourOverTransparency()
    {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        for (int y = 15; y < 25; ++y)
            for (int x = 15; x < 25; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        const QImage blurred = RasterFilters::gaussianBlur(image, 3.0, 9);
        int shown = 0;
        for (int x = 5; x < 35; ++x) {
            // Premultiplied: full red is red equal to the coverage.
            const QRgb c = blurred.pixel(x, 20);
            QVERIFY2(qAbs(qRed(c) - qAlpha(c)) <= 1 && qGreen(c) == 0 && qBlue(c) == 0, qPrintable(QString::number(c, 16)));
            shown += qAlpha(c) > 0;
        }
        QVERIFY(shown > 10);
    }

    // The round mask covers the centre and the middle of each side, not
    // the corners; the edge between is smooth.
    void roundMaskCutsTheCorners()
    {
        QImage blue(60, 60, QImage::Format_ARGB32_Premultiplied);
        blue.fill(qRgb(0, 0, 255));
        const QImage round = RasterFilters::roundMask(blue);
        for (const QPoint p : {QPoint(30, 30), QPoint(30, 1), QPoint(1, 30), QPoint(58, 30), QPoint(30, 58)})
            QCOMPARE(round.pixel(p), qRgb(0, 0, 255));
        for (const QPoint p : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 59), QPoint(59, 59), QPoint(7, 7)})
            QCOMPARE(qAlpha(round.pixel(p)), 0);
        bool partly = false;
        for (int x = 0; x < 30 && !partly; ++x) {
            const int alpha = qAlpha(round.pixel(x, 9));
            partly = alpha > 0 && alpha < 255;
        }
        QVERIFY(partly);
    }

    // The elevation: the picture unchanged in the middle of a canvas grown
    // by the margin, a shadow below it darker than above (the light comes
    // from above) and nothing at elevation 0.
    void elevationCastsAShadowBelow()
    {
        QImage white(100, 40, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        const int reach = RasterFilters::elevationReach(8);
        QVERIFY(reach >= 14 && reach <= 30);
        const QImage raised = RasterFilters::elevation(white, 8, reach);
        QCOMPARE(raised.size(), QSize(100 + 2 * reach, 40 + 2 * reach));
        QCOMPARE(raised.pixel(reach + 50, reach + 20), qRgb(255, 255, 255));
        QCOMPARE(raised.pixel(reach, reach), qRgb(255, 255, 255));
        const int below = qAlpha(raised.pixel(reach + 50, reach + 40 + 3));
        const int above = qAlpha(raised.pixel(reach + 50, reach - 3));
        QVERIFY2(below > above && below > 20, qPrintable(QStringLiteral("%1 %2").arg(below).arg(above)));
        QCOMPARE(qAlpha(raised.pixel(0, 0)), 0);
        const QImage flat = RasterFilters::elevation(white, 0, 4);
        QCOMPARE(qAlpha(flat.pixel(2, 20)), 0);
        QCOMPARE(flat.pixel(54, 24), qRgb(255, 255, 255));
    }
};

MERVANTA_TEST_MAIN(TestRasterEffects)
#include "tst_raster_effects.moc"
