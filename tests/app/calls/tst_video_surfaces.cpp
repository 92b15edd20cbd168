// Call video on the application's side: the texture registry (latest frame
// per texture, notices that do not pile up, frames shared rather than
// copied) and the placement of a frame in its item. (The native plug-in's
// surfaces over the registry, and the call screen's pictures during a real
// call, are tested with the plug-in.)

#include "app/calls/states/video_surface_item.h"
#include "app/platform/video_texture_registry.h"
#include "tests/support/test_registry.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <thread>
#include <vector>

using namespace mervanta;
using namespace mervanta::test;

namespace video_surfaces_test {

// A frame of one colour whose first pixel's red byte is `marker`.
std::vector<uint8_t> solidFrame(uint32_t width, uint32_t height, QRgb colour, uint8_t marker)
{
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(qRed(colour));
        pixels[i + 1] = uint8_t(qGreen(colour));
        pixels[i + 2] = uint8_t(qBlue(colour));
        pixels[i + 3] = 255;
    }
    pixels[0] = marker;
    return pixels;
}

} // namespace video_surfaces_test

using namespace video_surfaces_test;

class VideoSurfacesTest : public QObject {
    Q_OBJECT

private slots:
    // The latest frame of each texture, whatever size it has; a frame for a
    // texture that is gone, or of no size, is dropped.
    void registryKeepsTheLatestFrame()
    {
        VideoTextureRegistry registry;
        const int64_t first = registry.registerTexture();
        const int64_t second = registry.registerTexture();
        QVERIFY(first != second);
        QVERIFY(registry.frame(first).isNull());

        const auto small = solidFrame(640, 480, qRgb(255, 0, 0), 1);
        QVERIFY(registry.publishFrame(first, 640, 480, small.data()));
        QCOMPARE(registry.frame(first).size(), QSize(640, 480));
        const auto large = solidFrame(1280, 720, qRgb(0, 0, 255), 2);
        QVERIFY(registry.publishFrame(first, 1280, 720, large.data()));
        const QImage latest = registry.frame(first);
        QCOMPARE(latest.size(), QSize(1280, 720));
        QCOMPARE(latest.pixel(0, 0), qRgb(2, 0, 255));
        QCOMPARE(latest.pixel(1279, 719), qRgb(0, 0, 255));
        QVERIFY(registry.frame(second).isNull());

        QVERIFY(!registry.publishFrame(second, 0, 480, small.data()));
        QVERIFY(!registry.publishFrame(second, 640, 480, nullptr));
        QVERIFY(!registry.publishFrame(second, 8193, 1, small.data()));
        QCOMPARE(registry.frameCount(second), uint64_t(0));

        registry.unregisterTexture(first);
        QVERIFY(!registry.isRegistered(first));
        QVERIFY(registry.frame(first).isNull());
        QVERIFY(!registry.publishFrame(first, 640, 480, small.data()));
        QVERIFY(registry.frame(first).isNull());
        QVERIFY(registry.registerTexture() != first);
    }

    // A 720p stream from another thread while the user-interface thread is
    // busy: however many frames come, one notice waits in its queue, the
    // view reads the latest frame without a copy, and a steady stream writes
    // into two buffers by turns instead of allocating one per frame.
    void fastFramesCostOneNoticeAndNoCopy()
    {
        VideoTextureRegistry registry;
        const int64_t texture = registry.registerTexture();
        QSignalSpy notices(&registry, &VideoTextureRegistry::frameAvailable);
        std::thread producer([&registry, texture] {
            for (int frame = 1; frame <= 60; ++frame) {
                const auto pixels = solidFrame(1280, 720, qRgb(0, 128, 0), uint8_t(frame));
                registry.publishFrame(texture, 1280, 720, pixels.data());
            }
        });
        producer.join();
        QCOMPARE(registry.frameCount(texture), uint64_t(60));
        QCoreApplication::processEvents();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().toLongLong(), texture);
        QCOMPARE(qRed(registry.frame(texture).pixel(0, 0)), 60);
        QCOMPARE(registry.frame(texture).constBits(), registry.frame(texture).constBits());

        QSet<const uchar*> buffers;
        for (int frame = 61; frame <= 70; ++frame) {
            const auto pixels = solidFrame(1280, 720, qRgb(0, 128, 0), uint8_t(frame));
            registry.publishFrame(texture, 1280, 720, pixels.data());
            buffers.insert(registry.frame(texture).constBits());
        }
        QCOMPARE(buffers.size(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(notices.size(), 2);

        // A frame a view still holds is never written over.
        const QImage held = registry.frame(texture);
        for (int frame = 71; frame <= 74; ++frame) {
            const auto pixels = solidFrame(1280, 720, qRgb(0, 128, 0), uint8_t(frame));
            registry.publishFrame(texture, 1280, 720, pixels.data());
        }
        QCOMPARE(qRed(held.pixel(0, 0)), 70);
        QCOMPARE(qRed(registry.frame(texture).pixel(0, 0)), 74);
    }

    void placement_data()
    {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QSizeF>("video");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRectF>("source");
        const int automatic = int(VideoSurfaceItem::Fit::Auto);
        const int cover = int(VideoSurfaceItem::Fit::Cover);
        const int contain = int(VideoSurfaceItem::Fit::Contain);
        // Landscape in landscape covers: the middle 3/4 of the width shows.
        QTest::newRow("cover crops") << QSizeF(400, 300) << QSizeF(1600, 900) << automatic << QRectF(0, 0, 400, 300)
                                     << QRectF(0.125, 0, 0.75, 1);
        QTest::newRow("contain bars") << QSizeF(300, 600) << QSizeF(640, 480) << automatic
                                      << QRectF(0, 187.5, 300, 225) << QRectF(0, 0, 1, 1);
        QTest::newRow("cover asked") << QSizeF(200, 200) << QSizeF(640, 480) << cover << QRectF(0, 0, 200, 200)
                                     << QRectF(0.125, 0, 0.75, 1);
        QTest::newRow("contain asked") << QSizeF(200, 200) << QSizeF(640, 480) << contain
                                       << QRectF(0, 25, 200, 150) << QRectF(0, 0, 1, 1);
        QTest::newRow("no size fills") << QSizeF(300, 200) << QSizeF(0, 480) << automatic << QRectF(0, 0, 300, 200)
                                       << QRectF(0, 0, 1, 1);
    }

    void placement()
    {
        QFETCH(QSizeF, box);
        QFETCH(QSizeF, video);
        QFETCH(int, fit);
        QFETCH(QRectF, target);
        QFETCH(QRectF, source);
        const VideoSurfaceItem::Placement placed = VideoSurfaceItem::place(box, video, VideoSurfaceItem::Fit(fit));
        QCOMPARE(placed.target, target);
        QCOMPARE(placed.source, source);
    }
};

MERVANTA_TEST_MAIN(VideoSurfacesTest)
#include "tst_video_surfaces.moc"
