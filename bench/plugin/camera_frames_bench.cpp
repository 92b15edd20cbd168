// The camera's frames in a video call, from the plug-in's V4L2 driver over
// the fake device layer (640 x 480 YUYV at 30 frames a second) into the
// local core: each frame is handled as the core's producer handles it (YUY2
// to RGBA for the own preview, handed to the call, whose other participant
// is in another process, so the frame is queued for the media link), and
// received on the other side of the link (its socket in this process)
// where it becomes the peer view's RGBA picture. Timed: the handling of one
// frame on the driver's thread, the frames a second delivered and received,
// and the receiving side's work per frame.
//
// Environment: CAMERA_BENCH_SECONDS (default 10). Prints its figures.

#include "plugin/capture/fake_v4l2_io.h"
#include "plugin/capture/v4l2_camera_driver.h"

#include "localcore/src/call_media.h"
#include "localcore/src/media_link.h"
#include "localcore/src/plugin_cameras.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * double(values.size() - 1) + 0.5)];
}

struct Figures {
    std::mutex mutex;
    std::vector<double> handling;
    std::vector<double> receiving;
    std::vector<Clock::time_point> delivered;
    std::vector<Clock::time_point> received;
};
Figures figures;

struct TimedProducer {
    MessagingVideo_Producer object{&kTable};

    static void release(MessagingVideo_Producer*) {}
    static int32_t yuy2(MessagingVideo_Producer*, uint32_t width, uint32_t height, uint32_t stride,
                        const uint8_t* frame)
    {
        const Clock::time_point start = Clock::now();
        localcore::PluginCameras::instance().deliver(width, height, stride, frame);
        const Clock::time_point end = Clock::now();
        std::lock_guard lock(figures.mutex);
        figures.handling.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        figures.delivered.push_back(end);
        return 0;
    }
    static int32_t bgra(MessagingVideo_Producer*, uint32_t, uint32_t, uint32_t, const uint8_t*) { return 0; }
    static constexpr MessagingVideo_ProducerTable kTable{&release, &yuy2, nullptr, &bgra};
};

double framesPerSecond(const std::vector<Clock::time_point>& times)
{
    if (times.size() < 2)
        return 0;
    return double(times.size() - 1) / std::chrono::duration<double>(times.back() - times.front()).count();
}

} // namespace

int main()
{
    const char* secondsText = std::getenv("CAMERA_BENCH_SECONDS");
    const int seconds = secondsText != nullptr && std::atoi(secondsText) > 0 ? std::atoi(secondsText) : 10;

    // A call of "ann" (here) with "ben" (another process: his side listens
    // on the link's socket; what arrives is made a picture as his core does).
    const std::string service = (std::filesystem::temp_directory_path() /
                                 ("camera-bench-" + std::to_string(::getpid()))).string();
    const localcore::Uuid ann = localcore::Uuid::random();
    const localcore::Uuid ben = localcore::Uuid::random();
    localcore::CallView view;
    view.callId = "bench-call";
    view.peerUid = ben;
    view.phase = localcore::CallView::Confirmed;
    view.video = view.ownVideo = view.peerVideo = true;
    localcore::CallMedia::instance().observe(service, ann, view);
    localcore::MediaLink& link = localcore::MediaLink::instance();
    link.setReceiver([](const std::string&, localcore::MediaLink::Message&& message) {
        const Clock::time_point start = Clock::now();
        const std::vector<uint8_t> rgba =
            localcore::PluginCameras::toRgba(message.width, message.height, message.width * 2, message.payload.data());
        const Clock::time_point end = Clock::now();
        std::lock_guard lock(figures.mutex);
        if (rgba.size() == size_t(message.width) * message.height * 4)
            figures.receiving.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        figures.received.push_back(end);
    });
    if (!link.listen(service, ben.toString())) {
        std::fprintf(stderr, "the link's socket could not be made\n");
        return 1;
    }

    lynthorn::V4l2Driver driver(lynthorn::FakeV4l2Io::standard());
    uintptr_t count = 0;
    MessagingVideo_Device** devices = driver.object()->table->devices(driver.object(), &count);
    if (count == 0) {
        std::fprintf(stderr, "the fake camera is not listed\n");
        return 1;
    }
    MessagingVideo_Device* camera = devices[0];
    static TimedProducer producer;
    MessagingVideo_Session* session =
        camera->table->start(camera, MessagingVideo_Format{640, 480, 1}, &producer.object);
    if (session == nullptr) {
        std::fprintf(stderr, "the capture did not start\n");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    session->table->stop(session);
    session->table->free(session);
    // What is still on its way arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (uintptr_t index = 0; index < count; ++index)
        devices[index]->table->free(devices[index]);
    // The link's thread runs until the process ends: its receiver goes
    // before the figures it writes into do (at the return from main), and
    // the call ends.
    link.stopListening(service, ben.toString());
    link.setReceiver(nullptr);
    localcore::CallMedia::instance().observe(service, ann, std::nullopt);

    std::lock_guard lock(figures.mutex);
    const localcore::MediaLink::Counts counts = link.counts();
    std::printf("camera frames 640x480 YUYV from the fake over %d s: %zu delivered (%.1f a second), "
                "%zu received over the link (%.1f a second), %llu replaced before sending\n",
                seconds, figures.handling.size(), framesPerSecond(figures.delivered), figures.received.size(),
                framesPerSecond(figures.received), static_cast<unsigned long long>(counts.dropped));
    std::printf("handling on the driver's thread (to RGBA, handed to the call): p50 %.3f ms, p95 %.3f ms, "
                "max %.3f ms\n",
                percentile(figures.handling, 0.5), percentile(figures.handling, 0.95),
                percentile(figures.handling, 1.0));
    std::printf("receiving side (to RGBA for the peer view): p50 %.3f ms, p95 %.3f ms, max %.3f ms\n",
                percentile(figures.receiving, 0.5), percentile(figures.receiving, 0.95),
                percentile(figures.receiving, 1.0));
    return figures.handling.empty() || figures.received.empty() ? 1 : 0;
}
