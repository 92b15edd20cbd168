#include "app/utils/tinted_icon_source.h"
#include "tests/support/test_registry.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

using namespace mervanta;

namespace tinted_icons_test {

// The widgets' close icon as the tinted source's name for it.
QString closeIconId(const QColor& tint)
{
    return TintedIconSource::url(QUrl(QStringLiteral("qrc:/widgets/icons/close.svg")), tint)
        .toString()
        .section(QLatin1Char('/'), 3);
}

// How many pixels of `image` are covered at all, and whether every one
// covered at least half has the colour `rgb` (alpha aside; the colour of a
// fainter pixel is too coarse once premultiplied).
std::pair<int, bool> coveredPixels(const QImage& image, QRgb rgb)
{
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    int covered = 0;
    bool allOfColour = true;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb pixel = plain.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++covered;
            if (qAlpha(pixel) >= 128) {
                allOfColour = allOfColour && qAbs(qRed(pixel) - qRed(rgb)) <= 2
                              && qAbs(qGreen(pixel) - qGreen(rgb)) <= 2 && qAbs(qBlue(pixel) - qBlue(rgb)) <= 2;
            }
        }
    }
    return {covered, allOfColour};
}

} // namespace tinted_icons_test

using namespace tinted_icons_test;

class TintedIconsTest : public QObject {
    Q_OBJECT

private slots:
    // A pixel keeps its coverage and takes the tint's colour by the tint's
    // alpha: opaque replaces, transparent keeps, half mixes halfway.
    void tintMixesByTheTintsAlpha_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("opaque tint") << qRgba(10, 200, 30, 255) << QColor(255, 0, 0) << qRgba(255, 0, 0, 255);
        QTest::newRow("opaque tint, soft edge") << qRgba(0, 0, 0, 64) << QColor(0, 0, 255) << qRgba(0, 0, 255, 64);
        QTest::newRow("transparent tint") << qRgba(10, 200, 30, 128) << QColor(255, 0, 0, 0) << qRgba(10, 200, 30, 128);
        QTest::newRow("half tint") << qRgba(0, 0, 0, 255) << QColor(200, 100, 50, 128) << qRgba(100, 50, 25, 255);
        QTest::newRow("uncovered pixel") << qRgba(0, 0, 0, 0) << QColor(255, 255, 255) << qRgba(255, 255, 255, 0);
    }
    void tintMixesByTheTintsAlpha()
    {
        QFETCH(QRgb, pixel);
        QFETCH(QColor, tint);
        QFETCH(QRgb, expected);
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, pixel);
        const QImage result = TintedIconSource::tinted(image, tint);
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        const QRgb got = result.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
        QCOMPARE(qAlpha(got), qAlpha(expected));
        if (qAlpha(expected) > 0) {
            // Premultiplied storage rounds the colour of a soft pixel a little.
            QVERIFY2(qAbs(qRed(got) - qRed(expected)) <= 2 && qAbs(qGreen(got) - qGreen(expected)) <= 2
                         && qAbs(qBlue(got) - qBlue(expected)) <= 2,
                     qPrintable(QColor::fromRgba(got).name(QColor::HexArgb)));
        }
    }

    // Names: the colour as eight hex digits (no '#', which a URL reads as a
    // fragment) and the resource path; nothing outside the resources.
    void urlsNameOnlyResources_data()
    {
        QTest::addColumn<QUrl>("resource");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("qrc") << QUrl("qrc:/widgets/icons/close.svg")
                             << QUrl("image://tinted/80ff0000/widgets/icons/close.svg");
        QTest::newRow("resource path") << QUrl(":/widgets/icons/close.svg")
                                       << QUrl("image://tinted/80ff0000/widgets/icons/close.svg");
        QTest::newRow("file") << QUrl("file:///etc/passwd") << QUrl();
        QTest::newRow("empty") << QUrl() << QUrl();
    }
    void urlsNameOnlyResources()
    {
        QFETCH(QUrl, resource);
        QFETCH(QUrl, expected);
        QCOMPARE(TintedIconSource::url(resource, QColor(255, 0, 0, 128)), expected);
    }

    // The icon drawn at the requested size, fitted, every covered pixel in
    // the tint; a request of one side keeps the icon square.
    void rendersTheIconAtTheRequestedSize_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("both sides") << QSize(48, 48) << QSize(48, 48);
        QTest::newRow("wider box") << QSize(96, 40) << QSize(40, 40);
        QTest::newRow("height only") << QSize(0, 30) << QSize(30, 30);
    }
    void rendersTheIconAtTheRequestedSize()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        TintedIconSource source;
        QSize size;
        const QImage image = source.requestImage(closeIconId(QColor(0, 128, 255)), &size, requested);
        QCOMPARE(image.size(), expected);
        QCOMPARE(size, expected);
        const auto [covered, allOfColour] = coveredPixels(image, qRgb(0, 128, 255));
        QVERIFY(covered > expected.width());
        QVERIFY(allOfColour);
    }

    // A malformed name or a path that is no resource gives no image.
    void malformedNamesGiveNoImage_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("no colour") << QStringLiteral("widgets/icons/close.svg");
        QTest::newRow("short colour") << QStringLiteral("ff0000/widgets/icons/close.svg");
        QTest::newRow("not hex") << QStringLiteral("ffzz0000/widgets/icons/close.svg");
        QTest::newRow("no path") << QStringLiteral("ffff0000/");
        QTest::newRow("missing icon") << QStringLiteral("ffff0000/widgets/icons/no_such_icon.svg");
        QTest::newRow("file system") << QStringLiteral("ffff0000//etc/passwd");
        QTest::newRow("climbing out") << QStringLiteral("ffff0000/../../etc/passwd");
    }
    void malformedNamesGiveNoImage()
    {
        QFETCH(QString, id);
        TintedIconSource source;
        QSize size(-1, -1);
        QVERIFY(source.requestImage(id, &size, QSize(24, 24)).isNull());
        QCOMPARE(size, QSize(-1, -1));
    }

    // An engine that uses the asset tables serves the tinted icons: no other
    // set-up is needed.
    void theAssetTablesBringTheSource()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Mervanta\n"
                          "Image { source: Assets.tinted(\"qrc:/widgets/icons/close.svg\", \"red\");"
                          " sourceSize: Qt.size(24, 24) }",
                          QUrl());
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("source").toUrl(), QUrl("image://tinted/ffff0000/widgets/icons/close.svg"));
        QCOMPARE(view->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(view->property("implicitWidth").toReal(), 24.0);
    }
};

MERVANTA_TEST_MAIN(TintedIconsTest)
#include "tst_tinted_icons.moc"
