/*
 * Checks that raw RGBA bytes held by an RgbaImageProvider can be fetched back as an image through
 * the URL the value gives out. Most requests skip the engine: the key is cut from source() and
 * handed to a fresh RgbaImageSource, which was never given the provider, so both must reach the
 * same pixels through state outside either object. That state lasts as long as a provider value
 * for the buffer does, so a provider must stay alive while its picture is requested. The last test
 * takes the whole path through a QQmlEngine.
 */
#include "app/core/rgba_image_provider.h"
#include "app/utils/rgba_image_source.h"
#include "tests/support/test_registry.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

using namespace mervanta;

namespace {

// 3 × 2 pixels: red, green, blue on top; white, black, half-transparent grey below.
QByteArray samplePixels()
{
    const unsigned char bytes[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                   255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 128};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// Takes the text after the last slash, because requestImage gets only the key and not the scheme
// or the source's name. This holds while keys contain no slash.
QString idOf(const RgbaImageProvider& image)
{
    return image.source().toString().section(QLatin1Char('/'), -1);
}

} // namespace

class RgbaImageTest : public QObject {
    Q_OBJECT

private slots:
    void servesThePixelsAtTheirOwnSize()
    {
        const RgbaImageProvider image(samplePixels(), 3, 2);
        RgbaImageSource source;
        QSize size;
        // The 300 × 200 request must be ignored: the pixels come back unscaled as 3 × 2.
        const QImage served = source.requestImage(idOf(image), &size, QSize(300, 200));
        QCOMPARE(size, QSize(3, 2));
        QCOMPARE(served.size(), QSize(3, 2));
        QCOMPARE(served.pixelColor(0, 0), QColor(255, 0, 0, 255));
        QCOMPARE(served.pixelColor(1, 0), QColor(0, 255, 0, 255));
        QCOMPARE(served.pixelColor(2, 0), QColor(0, 0, 255, 255));
        QCOMPARE(served.pixelColor(0, 1), QColor(255, 255, 255, 255));
        // Only the alpha is compared, since the colour depends on how the bytes are read: 128 at
        // alpha 128 is 128 if straight but 255 if premultiplied.
        QCOMPARE(served.pixelColor(2, 1).alpha(), 128);
    }

    // Identity of the buffer decides equality, not its contents or the size.
    void equalOnlyOverTheSameBuffer()
    {
        const QByteArray buffer = samplePixels();
        const QByteArray sameBuffer = buffer;
        // This constructor copies the bytes, while the plain copy above shares the buffer.
        const QByteArray equalContents(buffer.constData(), buffer.size());
        const RgbaImageProvider a(buffer, 3, 2);
        const RgbaImageProvider b(sameBuffer, 3, 2);
        const RgbaImageProvider c(equalContents, 3, 2);
        const RgbaImageProvider d(buffer, 2, 3);
        QCOMPARE(a, b);
        QCOMPARE(a.source(), b.source());
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(a != c);
        QVERIFY(a.source() != c.source());
        QCOMPARE(a, d);
        // Built with width 2, d still reports 3: the size first given for a live buffer holds for
        // later values over it.
        QCOMPARE(d.width(), 3);
    }

    void noImageForUnusableInput_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bytes");
        // 3 × 2 pixels of 4 bytes need 24, so 23 must be refused.
        QTest::newRow("buffer one byte short") << 3 << 2 << 23;
        QTest::newRow("zero width") << 0 << 2 << 24;
        QTest::newRow("negative height") << 3 << -2 << 24;
        // The size needs 8589934588 bytes; in 32-bit arithmetic that wraps to -4, which would seem
        // to fit into 24.
        QTest::newRow("huge size") << 1 << std::numeric_limits<int>::max() << 24;
    }
    void noImageForUnusableInput()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bytes);
        const RgbaImageProvider image(samplePixels().left(bytes), width, height);
        RgbaImageSource source;
        QSize size(-1, -1);
        QVERIFY(source.requestImage(idOf(image), &size, {}).isNull());
    }

    // Once the last value is gone its URL names nothing, and a new picture
    // never reuses it.
    void releasedPixelsAreForgotten()
    {
        QString id;
        {
            const RgbaImageProvider image(samplePixels(), 3, 2);
            id = idOf(image);
        }
        RgbaImageSource source;
        QSize size;
        QVERIFY(source.requestImage(id, &size, {}).isNull());
        const RgbaImageProvider next(samplePixels(), 3, 2);
        // The freed buffer's address may be handed out again, so a key made from the address alone
        // could repeat here.
        QVERIFY(idOf(next) != id);
        QVERIFY(source.requestImage(QStringLiteral("not-a-key"), &size, {}).isNull());
    }

    // A view shows the picture through its URL.
    void imageViewLoadsTheSource()
    {
        QQmlEngine engine;
        RgbaImageSource::install(engine);
        const RgbaImageProvider image(samplePixels(), 3, 2);
        QQmlComponent component(&engine);
        // With the cache on, pictures are kept by URL, so a reused URL could show old pixels.
        component.setData("import QtQuick\nImage { cache: true }", QUrl());
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        view->setProperty("source", image.source());
        // Read without waiting, so the image must load synchronously when the source is set.
        QCOMPARE(view->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(view->property("sourceSize").toSize(), QSize(3, 2));
    }
};

MERVANTA_TEST_MAIN(RgbaImageTest)
#include "tst_rgba_image.moc"
