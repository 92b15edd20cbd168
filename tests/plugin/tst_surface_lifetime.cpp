// The rendering surfaces against a core library that is quick to let go:
// it frees each frame's pixels as soon as the update returns and destroys
// surfaces while the window is drawing their frames. Nothing may read the
// core library's pixels after the update or a surface after its destroy
// (run under the address sanitizer, scripts/sanitize, to see it).

#include "app/calls/states/video_surface_item.h"
#include "app/platform/video_texture_registry.h"
#include "plugin/surfaces/engine_surface_provider.h"
#include "tests/support/test_registry.h"

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace mervanta;

namespace surface_lifetime_test {

struct KeptSurface {
    void* surface = nullptr;
    int64_t texture = -1;
    MessagingSurfaceDestroyFn destroy = nullptr;
    MessagingSurfaceUpdateFn update = nullptr;
};
KeptSurface s_kept;

void keepAnswer(void*, void* surface, int64_t texture, uint8_t, MessagingSurfaceDestroyFn destroy,
                MessagingSurfaceUpdateFn update)
{
    s_kept = {surface, texture, destroy, update};
}

} // namespace surface_lifetime_test

using namespace surface_lifetime_test;

class SurfaceLifetimeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void coreFreesPixelsAndDestroysSurfacesWhileFramesRender()
    {
        VideoTextureRegistry registry;
        QQuickWindow window;
        window.resize(320, 240);
        auto* item = new VideoSurfaceItem(window.contentItem());
        item->setRegistry(&registry);
        item->setSize(QSizeF(320, 240));
        void* const provider = messaging::SurfaceProvider::makeRegistration(
            std::make_unique<messaging::EngineSurfaceProvider>(registry), &keepAnswer);

        int drawn = 0;
        for (int round = 0; round < 12; ++round) {
            messaging::SurfaceProvider::allocateEntry(provider, &round);
            const KeptSurface surface = s_kept;
            QVERIFY(surface.surface != nullptr);
            item->setTextureId(surface.texture);

            std::atomic<bool> done{false};
            std::thread core([&surface, &done, round] {
                for (int frame = 0; frame < 20; ++frame) {
                    const uint32_t width = (frame + round) % 2 == 0 ? 640 : 320;
                    const uint32_t height = width * 3 / 4;
                    auto* pixels = static_cast<uint8_t*>(std::malloc(size_t(width) * height * 4));
                    std::memset(pixels, frame * 12, size_t(width) * height * 4);
                    surface.update(surface.surface, width, height, pixels);
                    // The core library's buffer is gone right after the update.
                    std::free(pixels);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                // And the surface while the window may be drawing its frame.
                surface.destroy(surface.surface);
                done = true;
            });
            while (!done) {
                QCoreApplication::processEvents();
                if (!window.grabWindow().isNull())
                    ++drawn;
            }
            core.join();
            // The last frame the scene graph holds is drawn once more after
            // its surface went, then let go.
            QVERIFY(!window.grabWindow().isNull());
            QCoreApplication::processEvents();
            QVERIFY(!window.grabWindow().isNull());
            QVERIFY(!registry.isRegistered(surface.texture));
        }
        QVERIFY(drawn > 0);
        QVERIFY2(item->framesShown() > 0, "no frame reached the window");
    }
};

MERVANTA_TEST_MAIN(SurfaceLifetimeTest)
#include "tst_surface_lifetime.moc"
