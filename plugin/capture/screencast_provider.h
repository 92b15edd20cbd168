#pragma once

// The screen provider of the core library's video interface: `select` lets
// the user choose a screen or a window through a picker and hands the choice
// over as a device named "screencast" whose one format is the item's current
// BGRA size; starting the device captures the item, at the size it had at
// that moment, on a thread of its own at 30 frames a second into the core
// library's producer. Where it captures from (X11, a fake) and how the
// choice is made (a dialog, a test's choice) are given to it. Qt-free.

#include "api/include/messaging_providers.h"
#include "plugin/capture/screen_source.h"
#include "plugin/capture/video_capture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace messaging::video {

// Ends a pick: called with the chosen item, or with nothing when the user
// chose none. Runs the core library's callback exactly once: when it is
// dropped uncalled (a picker that went away), that counts as no choice.
class ScreenPickDone {
public:
    using Finish = std::function<void(std::optional<lynthorn::ScreenItem>)>;
    explicit ScreenPickDone(Finish finish);
    ~ScreenPickDone();
    ScreenPickDone(const ScreenPickDone&) = delete;
    ScreenPickDone& operator=(const ScreenPickDone&) = delete;

    // Later calls do nothing.
    void operator()(std::optional<lynthorn::ScreenItem> chosen);

private:
    std::mutex m_mutex;
    Finish m_finish;
};

// Shows the items to the user, owned by the main window (may be null), and
// ends the pick through `done` from any thread, without waiting for the
// choice before it returns.
using ScreenPicker = std::function<void(void* mainWindow, std::vector<lynthorn::ScreenItem> items,
                                        std::shared_ptr<ScreenPickDone> done)>;

// Behind the registered `MessagingVideo_Screencast` (through CScreencast).
class ScreencastGraphics {
public:
    ScreencastGraphics(std::shared_ptr<lynthorn::ScreenSource> source, ScreenPicker picker, void* mainWindow);
    ~ScreencastGraphics();
    ScreencastGraphics(const ScreencastGraphics&) = delete;
    ScreencastGraphics& operator=(const ScreencastGraphics&) = delete;

    // Without a desktop that allows capture: logs it and calls `onCancel`
    // before returning. Otherwise starts the picker and returns; the choice
    // reaches `onDevice` as a new device, no choice `onCancel`.
    void select(void* context, MessagingVideo_OnDevice onDevice, MessagingVideo_OnCancel onCancel);

    // The object to register: made once, freed with the provider (the
    // plug-in's provider lives as long as the process, as the core library
    // keeps the object).
    MessagingVideo_Screencast* object();

private:
    const std::shared_ptr<lynthorn::ScreenSource> m_source;
    const ScreenPicker m_picker;
    void* const m_mainWindow;
    MessagingVideo_Screencast* m_object = nullptr;
};

// A running capture behind a `MessagingVideo_Session`: the grabber and the
// thread that hands each frame to the producer until `stop`.
class ScreencastConsumer {
public:
    // 30 frames a second.
    static constexpr std::chrono::microseconds kFrameInterval{33333};

    ScreencastConsumer(std::unique_ptr<lynthorn::ScreenGrabber> grabber, VideoProducer producer);
    ~ScreencastConsumer();
    ScreencastConsumer(const ScreencastConsumer&) = delete;
    ScreencastConsumer& operator=(const ScreencastConsumer&) = delete;

    // Ends the thread after the frame it is handing over, then releases the
    // producer. Later calls do nothing.
    void stop();

private:
    void run();

    std::unique_ptr<lynthorn::ScreenGrabber> m_grabber;
    VideoProducer m_producer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_stopped = false;
    std::thread m_thread;
};

// The chosen item behind a `MessagingVideo_Device`.
class ScreencastDevice {
public:
    ScreencastDevice(std::shared_ptr<lynthorn::ScreenSource> source, lynthorn::ScreenItem item);

    const lynthorn::ScreenItem& item() const { return m_item; }

    // A new device object that owns `device`.
    static MessagingVideo_Device* makeObject(std::unique_ptr<ScreencastDevice> device)
    {
        return Object::make(std::move(device));
    }
    static ScreencastDevice* of(MessagingVideo_Device* object) { return Object::deviceOf(object); }

    // The capture of the item at its size now, or null after a logged
    // failure (the producer is then released before it returns).
    std::unique_ptr<ScreencastConsumer> start(VideoProducer producer);
    // The item's BGRA size now; none when it is gone.
    std::vector<MessagingVideo_Format> formats() const;

private:
    using Object = into::CScreencastDevice<ScreencastDevice, ScreencastConsumer>;

    const std::shared_ptr<lynthorn::ScreenSource> m_source;
    const lynthorn::ScreenItem m_item;
};

} // namespace messaging::video
