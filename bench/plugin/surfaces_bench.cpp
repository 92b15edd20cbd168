// What call video costs through the native plug-in's rendering surfaces:
//
// 1. One 1280 x 720 update: the time the core library's thread spends in the
//    update function (the frame copied into the engine's texture registry
//    and marked available), over many updates; p50 and p95.
// 2. Two 640 x 480 surfaces at 30 frames a second each for a while (10 s),
//    shown in a window (under Xvfb for the figures): each update's time, and
//    the frames the window never showed (a newer frame came before it drew).
//
// Environment: SURFACES_BENCH_SECONDS (default 10), SURFACES_BENCH_UPDATES
// (default 600). Prints its figures.

#include "app/calls/states/video_surface_item.h"
#include "app/platform/scene_graph_choice.h"
#include "app/platform/video_texture_registry.h"
#include "plugin/surfaces/engine_surface_provider.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Answer {
    void* surface = nullptr;
    int64_t texture = -1;
    MessagingSurfaceDestroyFn destroy = nullptr;
    MessagingSurfaceUpdateFn update = nullptr;
};
Answer s_answer;

void keepAnswer(void*, void* surface, int64_t texture, uint8_t, MessagingSurfaceDestroyFn destroy,
                MessagingSurfaceUpdateFn update)
{
    s_answer = {surface, texture, destroy, update};
}

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

// A frame of moving bars, as a camera's would change from frame to frame.
std::vector<uint8_t> barsFrame(uint32_t width, uint32_t height, int frame)
{
    std::vector<uint8_t> pixels(std::size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels.data() + std::size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            const auto bar = uint8_t(((x + uint32_t(frame) * 8) / 80) * 40);
            row[x * 4] = bar;
            row[x * 4 + 1] = uint8_t(255 - bar);
            row[x * 4 + 2] = uint8_t(y);
            row[x * 4 + 3] = 255;
        }
    }
    return pixels;
}

Answer allocate(void* provider)
{
    int request = 0;
    messaging::SurfaceProvider::allocateEntry(provider, &request);
    return s_answer;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    mervanta::SceneGraphChoice::apply();
    mervanta::VideoTextureRegistry& registry = mervanta::VideoTextureRegistry::instance();
    void* const provider = messaging::SurfaceProvider::makeRegistration(
        std::make_unique<messaging::EngineSurfaceProvider>(registry), &keepAnswer);

    // 1. One 1280 x 720 update at a time.
    {
        const int updates = envInt("SURFACES_BENCH_UPDATES", 600);
        const Answer surface = allocate(provider);
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < 4; ++i)
            frames.push_back(barsFrame(1280, 720, i));
        std::vector<double> times;
        for (int i = 0; i < updates; ++i) {
            QElapsedTimer timer;
            timer.start();
            surface.update(surface.surface, 1280, 720, frames[std::size_t(i) % frames.size()].data());
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            // The frame notices reach the registry's thread as they would.
            if (i % 30 == 0)
                QCoreApplication::processEvents();
        }
        surface.destroy(surface.surface);
        std::printf("1280x720 update (copy and frame mark), %d updates: p50 %.3f ms, p95 %.3f ms\n", updates,
                    percentile(times, 0.5), percentile(times, 0.95));
    }

    // 2. Two 640 x 480 surfaces at 30 frames a second, shown in a window.
    const int seconds = envInt("SURFACES_BENCH_SECONDS", 10);
    QQuickWindow window;
    window.resize(1280, 480);
    const Answer surfaces[2] = {allocate(provider), allocate(provider)};
    mervanta::VideoSurfaceItem* items[2];
    for (int i = 0; i < 2; ++i) {
        items[i] = new mervanta::VideoSurfaceItem(window.contentItem());
        items[i]->setRegistry(&registry);
        items[i]->setTextureId(surfaces[i].texture);
        items[i]->setVideoWidth(640);
        items[i]->setVideoHeight(480);
        items[i]->setPosition(QPointF(640 * i, 0));
        items[i]->setSize(QSizeF(640, 480));
    }
    window.show();

    std::atomic<bool> stop{false};
    std::mutex timesMutex;
    std::vector<double> times;
    std::atomic<int> published[2] = {0, 0};
    std::vector<std::thread> cores;
    for (int i = 0; i < 2; ++i) {
        cores.emplace_back([&, i] {
            std::vector<std::vector<uint8_t>> frames;
            for (int f = 0; f < 8; ++f)
                frames.push_back(barsFrame(640, 480, f + i));
            std::vector<double> own;
            auto next = std::chrono::steady_clock::now();
            for (int frame = 0; !stop; ++frame) {
                QElapsedTimer timer;
                timer.start();
                surfaces[i].update(surfaces[i].surface, 640, 480, frames[std::size_t(frame) % frames.size()].data());
                own.push_back(double(timer.nsecsElapsed()) / 1e6);
                ++published[i];
                next += std::chrono::microseconds(33333);
                std::this_thread::sleep_until(next);
            }
            std::lock_guard lock(timesMutex);
            times.insert(times.end(), own.begin(), own.end());
        });
    }
    QTimer::singleShot(seconds * 1000, &app, [&] {
        stop = true;
        for (std::thread& core : cores)
            core.join();
        // The last frames get their chance to show.
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
    });
    app.exec();

    int sent = 0;
    int shown = 0;
    for (int i = 0; i < 2; ++i) {
        sent += published[i];
        shown += std::min(items[i]->framesShown(), int(published[i]));
    }
    const double dropped = sent > 0 ? 100.0 * double(sent - shown) / double(sent) : 0;
    std::printf("two 640x480 surfaces at 30 fps for %d s (%s): update p50 %.3f ms, p95 %.3f ms; "
                "%d frames sent, %d shown, %.2f %% dropped\n",
                seconds, mervanta::SceneGraphChoice::softwareRenderer() ? "software renderer" : "OpenGL",
                percentile(times, 0.5), percentile(times, 0.95), sent, shown, dropped);
    for (const Answer& surface : surfaces)
        surface.destroy(surface.surface);
    return 0;
}
