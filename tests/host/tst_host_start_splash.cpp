// The start picture's window: what it draws (the splash page as it first
// shows), that it is on screen before showDrawn() returns, and that it
// closes only once the main window shows its first frame.

#include "host/start_splash.h"

#include <QImageReader>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

QImage drawnAt(QSize size, QImage::Format format)
{
    QImage image(size, format);
    image.fill(Qt::red);
    StartSplash::draw(&image);
    return image.convertToFormat(QImage::Format_RGB32);
}

bool uniformRows(const QImage& image, int from, int to, QRgb colour)
{
    for (int y = from; y < to; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

} // namespace

class TestStartSplash : public QObject {
    Q_OBJECT

private slots:
    // The picture at its own size, or scaled down to fit, between black
    // bands; the logo at 100 x 100 in the middle, as the splash page draws
    // them.
    void drawsThePictureAndTheLogoCentredOnBlack_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QRect>("picture");
        // The picture decoded into the window's rows, or drawn when it does
        // not fit there as it is.
        QTest::newRow("main window") << QSize(1280, 800) << QImage::Format_RGB32 << QRect(0, 40, 1280, 720);
        QTest::newRow("main window, with alpha")
            << QSize(1280, 800) << QImage::Format_ARGB32_Premultiplied << QRect(0, 40, 1280, 720);
        QTest::newRow("exactly the picture") << QSize(1280, 720) << QImage::Format_RGB32 << QRect(0, 0, 1280, 720);
        QTest::newRow("wider than the picture")
            << QSize(1600, 720) << QImage::Format_RGB32 << QRect(160, 0, 1280, 720);
        QTest::newRow("smaller") << QSize(640, 400) << QImage::Format_RGB32 << QRect(0, 20, 640, 360);
    }
    void drawsThePictureAndTheLogoCentredOnBlack()
    {
        QFETCH(QSize, window);
        QFETCH(QImage::Format, format);
        QFETCH(QRect, picture);
        const QImage source = QImageReader(QStringLiteral(":/assets/images/splash.jpg")).read();
        QCOMPARE(source.size(), QSize(1280, 720));
        const QImage drawn = drawnAt(window, format);

        QVERIFY(uniformRows(drawn, 0, picture.top(), qRgb(0, 0, 0)));
        QVERIFY(uniformRows(drawn, picture.bottom() + 1, window.height(), qRgb(0, 0, 0)));
        if (picture.left() > 0)
            QCOMPARE(drawn.pixel(picture.left() - 1, picture.center().y()), qRgb(0, 0, 0));
        // At its own size the picture is copied pixel for pixel; a corner
        // away from the logo tells where it lies.
        const QImage expected = source.scaled(picture.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
        for (const QPoint at : {QPoint(2, 2), QPoint(picture.width() - 3, picture.height() - 3)}) {
            const QRgb want = expected.pixel(at);
            const QRgb got = drawn.pixel(picture.topLeft() + at);
            QVERIFY2(qAbs(qRed(want) - qRed(got)) <= 2 && qAbs(qGreen(want) - qGreen(got)) <= 2 &&
                         qAbs(qBlue(want) - qBlue(got)) <= 2,
                     qPrintable(QStringLiteral("picture pixel %1,%2").arg(at.x()).arg(at.y())));
        }

        // The logo: a white mark on its own disc, 100 x 100 about the middle.
        QImageReader logoReader(QStringLiteral(":/assets/icons/logo.svg"));
        logoReader.setScaledSize(QSize(100, 100));
        const QImage logo = logoReader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!logo.isNull());
        const QPoint logoAt((window.width() - 100) / 2, (window.height() - 100) / 2);
        int opaque = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (qAlpha(logo.pixel(x, y)) == 255) {
                    ++opaque;
                    QCOMPARE(drawn.pixel(logoAt + QPoint(x, y)), logo.pixel(x, y));
                }
        QVERIFY(opaque > 5000);
    }

    // Shown and drawn when showDrawn() returns; still there while the main
    // window is hidden, gone after the main window's first frame.
    void closesAfterTheMainWindowsFirstFrame()
    {
        QPointer<StartSplash> splash = new StartSplash(QRect(10, 10, 320, 200));
        splash->showDrawn();
        QVERIFY(splash->isVisible());
        QVERIFY(splash->isExposed());

        QQuickWindow main;
        main.resize(320, 200);
        main.setColor(Qt::darkBlue);
        splash->closeAfterFirstFrameOf(&main);
        QTest::qWait(200);
        QVERIFY(splash);
        QVERIFY(splash->isVisible());

        main.show();
        QTRY_VERIFY(splash.isNull());
    }
};

QTEST_MAIN(TestStartSplash)
#include "tst_host_start_splash.moc"
