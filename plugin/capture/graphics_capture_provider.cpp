/*
 * Carries a screen pick, and the capture that follows it, from the request to the last frame.
 * `select` copies what the pick needs into a block and gives it to a detached thread, where
 * `runPicker` turns the choice into a `ScreencastDevice` or a cancel. Starting that device opens a
 * run on the backend, subscribes `handleFrame` to it and only then starts capturing. The returned
 * `ScreencastConsumer` owns the run, so stopping or destroying it ends the capture.
 */
#include "plugin/capture/graphics_capture_provider.h"

#include "plugin/audio/stream_thread.h"
#include "plugin/entry/log_line.h"

#include <exception>
#include <utility>

namespace messaging::video::graphics_capture {

using lynthorn::LogLine;

namespace {

// One pick: owned by its picker thread, destroyed when the thread ends.
struct PickerBlock {
    // Shared with the provider and the devices, so a picker still open when the provider goes
    // keeps its backend.
    std::shared_ptr<CaptureBackend> backend;
    void* window;
    void* context;
    MessagingVideo_OnDevice onDevice;
    MessagingVideo_OnCancel onCancel;

    void cancel() const
    {
        if (onCancel != nullptr)
            onCancel(context);
    }
};

void runPicker(const PickerBlock& block)
{
    std::string error;
    // A failed enter must not be matched by `leaveApartment`, hence the return here instead of
    // falling through to the end.
    if (!block.backend->enterApartment(error)) {
        LogLine(LogLine::failure) << "Screencast: picker error: " << error;
        block.cancel();
        return;
    }
    try {
        PickResult result = block.backend->pick(block.window);
        // A completed pick may still hold no item, and the caller may have passed no `onDevice`;
        // both end as a cancel.
        if (result.status == PickResult::Status::Completed && result.item && block.onDevice != nullptr)
            block.onDevice(block.context, ScreencastDevice::makeObject(std::make_unique<ScreencastDevice>(
                                              block.backend, std::move(result.item))));
        else
            block.cancel();
    } catch (const PlatformError& failure) {
        LogLine(LogLine::failure) << "Screencast: picker error: " << failure.what();
        block.cancel();
    } catch (const std::exception& failure) {
        LogLine(LogLine::failure) << "Screencast: picker exception: " << failure.what();
        block.cancel();
    }
    // Reached after a caught failure too, so the enter is balanced. `result` has gone out of scope
    // by now, so what it still held is released while the apartment exists.
    block.backend->leaveApartment();
}

} // namespace

// ---- Provider -------------------------------------------------------------

ScreencastGraphics::ScreencastGraphics(std::shared_ptr<CaptureBackend> backend, void* mainWindow)
    : m_backend(std::move(backend)), m_mainWindow(mainWindow)
{
}

ScreencastGraphics::~ScreencastGraphics()
{
    into::CScreencast<ScreencastGraphics>::free(m_object);
}

MessagingVideo_Screencast* ScreencastGraphics::object()
{
    if (m_object == nullptr)
        m_object = into::CScreencast<ScreencastGraphics>::make(this, m_mainWindow);
    return m_object;
}

void ScreencastGraphics::select(void* context, MessagingVideo_OnDevice onDevice, MessagingVideo_OnCancel onCancel)
{
    // Made before the support check so that each early exit can report through the same `cancel`.
    // It holds copies of the provider's fields, so the picker thread never touches the provider.
    auto block = std::make_unique<PickerBlock>(PickerBlock{m_backend, m_mainWindow, context, onDevice, onCancel});
    try {
        if (!m_backend->supported()) {
            LogLine(LogLine::failure) << "Screencast: GraphicsCapture not supported on this OS";
            block->cancel();
            return;
        }
    } catch (const std::exception& failure) {
        LogLine(LogLine::failure) << "Screencast: picker error: " << failure.what();
        block->cancel();
        return;
    }
    // The thread owns the block from its start; the default stack size.
    messaging::NativeThread thread;
    PickerBlock* const raw = block.get();
    if (thread.start(
            [](void* argument) {
                const std::unique_ptr<PickerBlock> owned(static_cast<PickerBlock*>(argument));
                runPicker(*owned);
            },
            raw)) {
        // `release` gives up ownership without deleting. The new thread may already have finished
        // and freed the block, so neither `raw` nor `block` may be read after a successful start.
        // When the start fails, the block is still owned here and `cancel` can use it.
        block.release();
        thread.detach();
        return;
    }
    LogLine(LogLine::failure) << "Screencast: picker exception: no thread for the picker";
    block->cancel();
}

// ---- Device ---------------------------------------------------------------

ScreencastDevice::ScreencastDevice(std::shared_ptr<CaptureBackend> backend, std::shared_ptr<CaptureItem> item)
    : m_backend(std::move(backend)), m_item(std::move(item))
{
}

std::vector<MessagingVideo_Format> ScreencastDevice::formats() const
{
    try {
        const CaptureSize size = m_item->size();
        return {{size.width, size.height, MESSAGING_VIDEO_FORMAT_BGRA}};
    } catch (const std::exception&) {
        // An item whose size cannot be read has no format.
    }
    return {};
}

std::unique_ptr<ScreencastConsumer> ScreencastDevice::start(VideoProducer producer)
{
    try {
        return doStart(producer);
    } catch (const PlatformError& failure) {
        LogLine(LogLine::failure) << "Screencast: WinRT error starting capture: " << failure.what();
    } catch (const std::exception& failure) {
        LogLine(LogLine::failure) << "Screencast: exception starting capture: " << failure.what();
    }
    // `doStart` takes the producer by reference, so a failure before its move, such as in `open`,
    // leaves it here to be released.
    producer.release();
    return std::make_unique<ScreencastConsumer>();
}

std::unique_ptr<ScreencastConsumer> ScreencastDevice::doStart(VideoProducer& producer)
{
    const CaptureSize size = m_item->size();
    LogLine(LogLine::notice) << "Screencast: start capture " << size.width << "x" << size.height;
    std::unique_ptr<CaptureRun> run = m_backend->open(*m_item, size);
    auto state = std::make_shared<FrameState>();
    state->access = run->frames();
    // The handler holds the state alone from here; should the subscription
    // fail, the run's end releases the handler and with it the producer.
    state->producer = std::move(producer);
    run->subscribe([state] { handleFrame(*state); },
                   [] { LogLine(LogLine::notice) << "Screencast: capture item closed"; });
    // Comes after `subscribe`, so the handler is in place before the first frame can arrive.
    run->startCapture();
    return std::make_unique<ScreencastConsumer>(std::move(run));
}

void ScreencastDevice::handleFrame(FrameState& state)
{
    try {
        const std::unique_ptr<CaptureFrame> frame = state.access->nextFrame();
        if (!frame)
            return;
        const CaptureSize size = frame->size();
        // The first frame finds no texture; later ones reuse it until the size changes, for
        // example from 800x600 to 1024x768. If `makeStaging` throws, `stagingSize` keeps its old
        // value and the next frame tries again.
        if (!state.staging || state.stagingSize != size) {
            state.staging = state.access->makeStaging(size);
            state.stagingSize = size;
        }
        const MappedFrame mapped = state.access->copyAndMap(*frame, *state.staging);
        state.producer.pushBgra(size.width, size.height, mapped.pitch, mapped.data);
        // `mapped.data` points into the texture, so the unmap must follow the push.
        state.access->unmap(*state.staging);
    } catch (const PlatformError& failure) {
        LogLine(LogLine::failure) << "Screencast: frame error: " << failure.what();
    }
}

// ---- Capture --------------------------------------------------------------

ScreencastConsumer::~ScreencastConsumer()
{
    stop();
}

void ScreencastConsumer::stop()
{
    if (m_stopped)
        return;
    // Set even for an empty consumer, and before the run is touched, which keeps the run's `stop`
    // to one call when the destructor follows an explicit stop.
    m_stopped = true;
    if (m_run) {
        m_run->stop();
        m_run.reset();
    }
}

} // namespace messaging::video::graphics_capture
