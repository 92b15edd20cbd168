// What screen sharing delivers through the native plug-in's screen provider
// on an X11 desktop (Xvfb for the figures, 1920 x 1080):
//
// 1. The frames a second that reach the core library's producer while the
//    first screen is shared for a while (10 s), and the time each push_bgra
//    call's frame waited since the previous one (p50, p95).
// 2. One grab alone (MIT-SHM image of the whole screen, alpha made opaque):
//    its time, p50 and p95, over many grabs: the headroom under the 33 ms a
//    frame has at 30 frames a second.
//
// Environment: DISPLAY (the desktop), SCREENCAST_BENCH_SECONDS (default 10),
// SCREENCAST_BENCH_GRABS (default 300). Prints its figures.

#include "plugin/capture/screencast_provider.h"
#include "plugin/capture/x11_screen_source.h"
#include "plugin/entry/log_line.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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
    return values[static_cast<std::size_t>(p * double(values.size() - 1) + 0.5)];
}

// Counts the frames and the gaps between them.
struct CountingSink {
    MessagingVideo_Producer object{&kTable};
    std::mutex mutex;
    std::vector<double> gapsMs;
    Clock::time_point last{};
    std::atomic<int> frames = 0;
    uint32_t width = 0, height = 0;

    static CountingSink* of(MessagingVideo_Producer* self) { return reinterpret_cast<CountingSink*>(self); }
    static void release(MessagingVideo_Producer*) {}
    static int32_t pushYuy2(MessagingVideo_Producer*, uint32_t, uint32_t, uint32_t, const uint8_t*) { return 0; }
    static int32_t pushBgra(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t, const uint8_t*)
    {
        CountingSink* sink = of(self);
        const auto now = Clock::now();
        const std::lock_guard lock(sink->mutex);
        if (sink->frames > 0)
            sink->gapsMs.push_back(std::chrono::duration<double, std::milli>(now - sink->last).count());
        sink->last = now;
        sink->width = width;
        sink->height = height;
        ++sink->frames;
        return 0;
    }
    static constexpr MessagingVideo_ProducerTable kTable{&release, &pushYuy2, nullptr, &pushBgra};
};

void printLine(int32_t, const char* text)
{
    std::printf("  log: %s\n", text);
}

} // namespace

int main()
{
    lynthorn::LogLine::setSink(&printLine);
    auto source = std::make_shared<lynthorn::X11ScreenSource>();
    if (!source->supported()) {
        std::printf("screencast_bench: no X11 desktop with MIT-SHM (DISPLAY)\n");
        return 1;
    }
    const std::vector<lynthorn::ScreenItem> items = source->items();
    const lynthorn::ScreenItem screen = items.front();
    const std::optional<lynthorn::ScreenSize> size = source->sizeOf(screen);
    if (!size) {
        std::printf("screencast_bench: the screen's size could not be read\n");
        return 1;
    }
    std::printf("screen %ux%u\n", size->width, size->height);

    // 1. The provider's frames a second.
    const int seconds = envInt("SCREENCAST_BENCH_SECONDS", 10);
    messaging::video::ScreencastDevice device(source, screen);
    CountingSink sink;
    {
        auto consumer = device.start(messaging::video::VideoProducer(&sink.object));
        if (!consumer)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int first = sink.frames;
        const auto started = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const int frames = sink.frames - first;
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        consumer->stop();
        const std::lock_guard lock(sink.mutex);
        std::printf("shared %ux%u for %.1f s: %.1f frames a second; gap p50 %.1f ms, p95 %.1f ms\n", sink.width,
                    sink.height, elapsed, frames / elapsed, percentile(sink.gapsMs, 0.5),
                    percentile(sink.gapsMs, 0.95));
    }

    // 2. One grab alone.
    const int grabs = envInt("SCREENCAST_BENCH_GRABS", 300);
    std::string error;
    std::unique_ptr<lynthorn::ScreenGrabber> grabber = source->open(screen, *size, error);
    if (!grabber) {
        std::printf("no grabber: %s\n", error.c_str());
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < grabs; ++i) {
        lynthorn::ScreenGrabber::Frame frame;
        const auto before = Clock::now();
        if (grabber->grab(frame, error) != lynthorn::ScreenGrabber::Outcome::Frame) {
            std::printf("grab failed: %s\n", error.c_str());
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    }
    std::printf("one grab (%d): p50 %.2f ms, p95 %.2f ms\n", grabs, percentile(times, 0.5), percentile(times, 0.95));
    return 0;
}
