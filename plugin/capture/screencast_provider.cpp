/*
 * Lets the user pick a screen or window and streams its pixels to a video producer.
 * ScreencastGraphics::select lists the items and gives them to the picker with a ScreenPickDone,
 * which turns the answer into a ScreencastDevice or a cancel. Starting the device opens a grabber
 * at the item's current size and hands it to a ScreencastConsumer, whose thread grabs and pushes
 * frames. That thread uses the grabber and producer without a lock, so stop joins it before
 * letting go of either.
 */
#include "plugin/capture/screencast_provider.h"

#include "plugin/entry/log_line.h"

#include <exception>
#include <utility>

namespace messaging::video {

using lynthorn::LogLine;
using lynthorn::ScreenGrabber;
using lynthorn::ScreenItem;

// ---- Pick -----------------------------------------------------------------

ScreenPickDone::ScreenPickDone(Finish finish) : m_finish(std::move(finish)) {}

ScreenPickDone::~ScreenPickDone()
{
    (*this)(std::nullopt);
}

void ScreenPickDone::operator()(std::optional<ScreenItem> chosen)
{
    Finish finish;
    {
        const std::lock_guard lock(m_mutex);
        // Taking the callback out under the lock lets one caller win when several threads answer
        // at once. It runs after the lock is released, so it may call back into this object
        // without a deadlock.
        finish = std::exchange(m_finish, nullptr);
    }
    if (finish)
        finish(std::move(chosen));
}

// ---- Provider -------------------------------------------------------------

ScreencastGraphics::ScreencastGraphics(std::shared_ptr<lynthorn::ScreenSource> source, ScreenPicker picker,
                                       void* mainWindow)
    : m_source(std::move(source)), m_picker(std::move(picker)), m_mainWindow(mainWindow)
{
}

ScreencastGraphics::~ScreencastGraphics()
{
    into::CScreencast<ScreencastGraphics>::free(m_object);
}

MessagingVideo_Screencast* ScreencastGraphics::object()
{
    // Nothing locks this, so the first call must not run on two threads at once.
    if (m_object == nullptr)
        m_object = into::CScreencast<ScreencastGraphics>::make(this, m_mainWindow);
    return m_object;
}

void ScreencastGraphics::select(void* context, MessagingVideo_OnDevice onDevice, MessagingVideo_OnCancel onCancel)
{
    const auto cancel = [&] {
        if (onCancel != nullptr)
            onCancel(context);
    };
    // An empty picker is treated like an unsupported desktop, with the same log line.
    if (!m_source->supported() || !m_picker) {
        LogLine(LogLine::failure) << "Screencast: screen capture not supported on this desktop";
        cancel();
        return;
    }
    std::vector<ScreenItem> items;
    try {
        items = m_source->items();
    } catch (const std::exception& error) {
        LogLine(LogLine::failure) << "Screencast: picker exception: " << error.what();
        cancel();
        return;
    }
    // The callback holds its own reference to the source and none to this provider, so an answer
    // may come after the provider is gone. `context` is a bare pointer and must stay valid until
    // then.
    auto done = std::make_shared<ScreenPickDone>(
        [source = m_source, context, onDevice, onCancel](std::optional<ScreenItem> chosen) {
            // A choice with no onDevice to receive it falls through to onCancel, so the caller
            // still hears that the pick ended.
            if (chosen && onDevice != nullptr)
                onDevice(context, ScreencastDevice::makeObject(std::make_unique<ScreencastDevice>(source, *chosen)));
            else if (onCancel != nullptr)
                onCancel(context);
        });
    m_picker(m_mainWindow, std::move(items), std::move(done));
}

// ---- Device ---------------------------------------------------------------

ScreencastDevice::ScreencastDevice(std::shared_ptr<lynthorn::ScreenSource> source, ScreenItem item)
    : m_source(std::move(source)), m_item(std::move(item))
{
}

std::vector<MessagingVideo_Format> ScreencastDevice::formats() const
{
    // A zero width or height counts as no format, the same test that start applies.
    if (const std::optional<lynthorn::ScreenSize> size = m_source->sizeOf(m_item);
        size && size->width > 0 && size->height > 0)
        return {{size->width, size->height, MESSAGING_VIDEO_FORMAT_BGRA}};
    return {};
}

std::unique_ptr<ScreencastConsumer> ScreencastDevice::start(VideoProducer producer)
{
    try {
        // The size is read again here, since a window may have been resized after formats()
        // reported it.
        const std::optional<lynthorn::ScreenSize> size = m_source->sizeOf(m_item);
        if (!size || size->width == 0 || size->height == 0) {
            LogLine(LogLine::failure) << "Screencast: exception starting capture: the item is gone";
            return nullptr;
        }
        LogLine(LogLine::notice) << "Screencast: start capture " << size->width << "x" << size->height;
        std::string error;
        std::unique_ptr<ScreenGrabber> grabber = m_source->open(m_item, *size, error);
        if (!grabber) {
            LogLine(LogLine::failure) << "Screencast: exception starting capture: " << error;
            return nullptr;
        }
        return std::make_unique<ScreencastConsumer>(std::move(grabber), std::move(producer));
    } catch (const std::exception& error) {
        // This also catches the std::system_error thrown when the consumer's thread cannot be
        // started.
        LogLine(LogLine::failure) << "Screencast: exception starting capture: " << error.what();
        return nullptr;
    }
}

// ---- Capture --------------------------------------------------------------

ScreencastConsumer::ScreencastConsumer(std::unique_ptr<ScreenGrabber> grabber, VideoProducer producer)
    : m_grabber(std::move(grabber)), m_producer(std::move(producer))
{
    // The thread starts in the body, after every member is initialised, because run uses them at
    // once.
    m_thread = std::thread([this] { run(); });
}

ScreencastConsumer::~ScreencastConsumer()
{
    stop();
}

void ScreencastConsumer::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
        m_stopping = true;
    }
    m_wake.notify_all();
    // The thread may be inside grab or pushBgra, so it has to end before the producer and grabber
    // go. It is joinable even when run has already returned by itself.
    if (m_thread.joinable())
        m_thread.join();
    m_producer.release();
    m_grabber.reset();
}

void ScreencastConsumer::run()
{
    // The first deadline is now, so the first frame is grabbed without waiting.
    auto next = std::chrono::steady_clock::now();
    // A failure that repeats every frame is said once, until a frame or
    // another failure comes between.
    std::string lastError;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // True means a stop was asked for, which cuts the wait short; false means the deadline
            // has come and a frame is due.
            if (m_wake.wait_until(lock, next, [this] { return m_stopping; }))
                return;
        }
        next += kFrameInterval;
        // A late frame does not make the next ones come faster.
        const auto now = std::chrono::steady_clock::now();
        // With a frame at 0 ms whose grab lasts until 100 ms, the next deadline would be 66.7 ms;
        // it becomes 100 ms, so missed frames are not made up in a burst.
        if (next < now)
            next = now;

        ScreenGrabber::Frame frame;
        std::string error;
        switch (m_grabber->grab(frame, error)) {
        case ScreenGrabber::Outcome::Frame:
            // frame.data is valid only until the next grab, so the push comes before the loop goes
            // round.
            m_producer.pushBgra(frame.width, frame.height, frame.pitch, frame.data);
            lastError.clear();
            break;
        case ScreenGrabber::Outcome::Failed:
            if (error != lastError)
                LogLine(LogLine::failure) << "Screencast: frame error: " << error;
            lastError = std::move(error);
            break;
        case ScreenGrabber::Outcome::Closed:
            // No more frames; the session waits for its stop and free.
            LogLine(LogLine::notice) << "Screencast: capture item closed";
            return;
        }
    }
}

} // namespace messaging::video
