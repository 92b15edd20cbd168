#pragma once

// The screen provider of the core library's video interface on Windows:
// `select` shows the system's capture picker on a thread of its own, owned by
// the main window, and hands the chosen screen or window over as a device
// named "screencast" whose one format is the item's current BGRA size;
// starting the device captures the item through a free-threaded frame pool,
// and every frame that arrives goes to the core library's producer from a
// staging texture the CPU reads. The system's graphics capture is reached
// through a `CaptureBackend` (the real one, or a test's fake). Qt-free.

#include "api/include/messaging_providers.h"
#include "plugin/capture/graphics_capture_backend.h"
#include "plugin/capture/video_capture.h"

#include <memory>
#include <string>
#include <vector>

namespace messaging::video::graphics_capture {

// Behind the registered `MessagingVideo_Screencast` (through CScreencast).
class ScreencastGraphics {
public:
    ScreencastGraphics(std::shared_ptr<CaptureBackend> backend, void* mainWindow);
    ~ScreencastGraphics();
    ScreencastGraphics(const ScreencastGraphics&) = delete;
    ScreencastGraphics& operator=(const ScreencastGraphics&) = delete;

    // Without graphics capture: logs it and calls `onCancel` before
    // returning. Otherwise starts a picker thread and returns; the choice
    // reaches `onDevice` as a new device, no choice `onCancel`, from that
    // thread.
    void select(void* context, MessagingVideo_OnDevice onDevice, MessagingVideo_OnCancel onCancel);

    // The object to register, made once and freed with the provider.
    MessagingVideo_Screencast* object();

private:
    const std::shared_ptr<CaptureBackend> m_backend;
    void* const m_mainWindow;
    MessagingVideo_Screencast* m_object = nullptr;
};

// A running capture behind a `MessagingVideo_Session`; empty after a failed
// start.
class ScreencastConsumer {
public:
    ScreencastConsumer() = default;
    explicit ScreencastConsumer(std::unique_ptr<CaptureRun> run) : m_run(std::move(run)) {}
    ~ScreencastConsumer();
    ScreencastConsumer(const ScreencastConsumer&) = delete;
    ScreencastConsumer& operator=(const ScreencastConsumer&) = delete;

    // Ends the subscriptions, closes the session and the pool and releases
    // the device; a frame being handled finishes first with what it holds.
    // Later calls do nothing.
    void stop();

private:
    std::unique_ptr<CaptureRun> m_run;
    bool m_stopped = false;
};

// The chosen item behind a `MessagingVideo_Device`.
class ScreencastDevice {
public:
    // What the frame handler holds: the pool's frames with the device and
    // its context, the staging texture with its size, the producer.
    struct FrameState {
        std::shared_ptr<FrameAccess> access;
        std::unique_ptr<StagingTexture> staging;
        CaptureSize stagingSize;
        VideoProducer producer;
    };

    ScreencastDevice(std::shared_ptr<CaptureBackend> backend, std::shared_ptr<CaptureItem> item);

    // A new device object that owns `device`.
    static MessagingVideo_Device* makeObject(std::unique_ptr<ScreencastDevice> device)
    {
        return Object::make(std::move(device));
    }
    static ScreencastDevice* of(MessagingVideo_Device* object) { return Object::deviceOf(object); }

    // The capture of the item at its size now; an empty consumer after a
    // logged failure (the producer is then released before it returns).
    std::unique_ptr<ScreencastConsumer> start(VideoProducer producer);
    // The item's BGRA size now; none when it cannot be read.
    std::vector<MessagingVideo_Format> formats() const;

    // Hands the pool's next frame to the producer, making the staging
    // texture anew when the frame's size is not its size. A platform error
    // drops that frame (logged); other failures are thrown.
    static void handleFrame(FrameState& state);

private:
    using Object = into::CScreencastDevice<ScreencastDevice, ScreencastConsumer>;

    std::unique_ptr<ScreencastConsumer> doStart(VideoProducer& producer);

    const std::shared_ptr<CaptureBackend> m_backend;
    const std::shared_ptr<CaptureItem> m_item;
};

} // namespace messaging::video::graphics_capture
