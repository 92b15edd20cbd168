#pragma once

// What the Windows screen capture provider needs from the system's graphics
// capture, cut so that its flow (the picker thread, the start and its
// failures, the frame handler's staging texture, the stop) can run against a
// fake: the real form (graphics_capture_system.cpp) goes through
// Windows.Graphics.Capture and Direct3D 11. A platform failure is thrown as
// `PlatformError`; anything else thrown is another failure. Qt-free, and free
// of Windows types.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace messaging::video::graphics_capture {

// A failure the platform reported: its code and its message (UTF-8).
class PlatformError : public std::runtime_error {
public:
    PlatformError(int32_t code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    int32_t code() const { return m_code; }

private:
    int32_t m_code;
};

struct CaptureSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const CaptureSize&) const = default;
};

// The chosen screen or window (a GraphicsCaptureItem).
class CaptureItem {
public:
    virtual ~CaptureItem() = default;
    // Its size now.
    virtual CaptureSize size() = 0;
};

// One frame taken from the pool, held until it is destroyed.
class CaptureFrame {
public:
    virtual ~CaptureFrame() = default;
    // The size of the frame's texture.
    virtual CaptureSize size() = 0;
};

// A texture the CPU can read, of the size it was made with.
class StagingTexture {
public:
    virtual ~StagingTexture() = default;
};

// The mapped memory of a staging texture: rows of `pitch` bytes.
struct MappedFrame {
    uint32_t pitch = 0;
    const uint8_t* data = nullptr;
};

// The frame handler's side of a running capture: the frame pool, the
// Direct3D device and its immediate context. Used by one frame at a time.
class FrameAccess {
public:
    virtual ~FrameAccess() = default;
    // The next frame of the pool; null when there is none.
    virtual std::unique_ptr<CaptureFrame> nextFrame() = 0;
    virtual std::unique_ptr<StagingTexture> makeStaging(CaptureSize size) = 0;
    // Copies the frame into the staging texture and maps it for reading.
    virtual MappedFrame copyAndMap(CaptureFrame& frame, StagingTexture& staging) = 0;
    virtual void unmap(StagingTexture& staging) = 0;
};

// A capture of one item: device, frame pool and session, made by `open`.
class CaptureRun {
public:
    // Releases what `stop` has not.
    virtual ~CaptureRun() = default;
    virtual std::shared_ptr<FrameAccess> frames() = 0;
    // `onFrame` runs on the pool's worker thread for every frame arrival (a
    // `PlatformError` or other exception it lets out becomes the handler's
    // error code); `onClosed` runs when the item closes. Each is held by its
    // subscription until `stop` or the end of the run.
    virtual void subscribe(std::function<void()> onFrame, std::function<void()> onClosed) = 0;
    virtual void startCapture() = 0;
    // Ends both subscriptions, closes the session and the pool and releases
    // them and the device. Called once.
    virtual void stop() = 0;
};

struct PickResult {
    enum class Status { Completed, Canceled, Error };
    Status status = Status::Canceled;
    // With Completed: the chosen item, or null when the picker was closed
    // without a choice.
    std::shared_ptr<CaptureItem> item;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    // Whether the system has graphics capture.
    virtual bool supported() = 0;
    // On the picker thread: enter a single-threaded apartment (false with
    // `error` set when it cannot), and leave it after a successful enter.
    virtual bool enterApartment(std::string& error) = 0;
    virtual void leaveApartment() = 0;
    // On the picker thread: shows the system's picker owned by `ownerWindow`
    // (may be null) and waits, running the thread's messages, until the pick
    // ends.
    virtual PickResult pick(void* ownerWindow) = 0;
    // A capture of `item` at `size`: the device (with the software driver
    // when the hardware one fails), the free-threaded pool of 2 BGRA buffers
    // and the session.
    virtual std::unique_ptr<CaptureRun> open(CaptureItem& item, CaptureSize size) = 0;
};

// The backend over Windows.Graphics.Capture (Windows only).
std::shared_ptr<CaptureBackend> makeSystemCaptureBackend();

} // namespace messaging::video::graphics_capture
