// The screen capture provider: over made-up items its device's name and
// formats, a capture's frames (start size, row pitch, opaque pixels), stop
// and free, a closed item, failed starts and how a pick ends; the picker
// dialog; under a private X server the items of the desktop and the colour
// that a chosen window, or the screen it covers, shows in its frames; and
// the provider registered by the plug-in's entry, driven by the local core.

#include "app/core/channel_messenger.h"
#include "app/platform/plugin_registrar.h"
#include "app/platform/video_texture_registry.h"
#include "plugin/capture/screen_picker_dialog.h"
#include "plugin/capture/screen_picker_state.h"
#include "plugin/capture/screencast_provider.h"
#include "plugin/capture/x11_screen_source.h"
#include "plugin/entry/log_line.h"
#include "plugin/entry/lynthorn.h"
#include "tests/support/host/x_server.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"
#include "tests/support/test_registry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using lynthorn::ScreenGrabber;
using lynthorn::ScreenItem;
using lynthorn::ScreenSize;
using messaging::video::ScreencastDevice;
using messaging::video::ScreencastGraphics;
using messaging::video::ScreenPickDone;

namespace screencast_test {

// Held by recordScreenLine, countScreenLines and the tests' init. The lines can come from a
// capture's own thread while the test thread counts them: closedItemEndsTheFrames waits for its
// line in a loop that just sleeps, so another thread has to log it.
std::mutex s_screenLinesMutex;
std::vector<std::string> s_screenLines;

// The level is dropped, so the tests match a line by its text alone. The text is copied into a
// std::string, so the caller's buffer need not outlive the call.
void recordScreenLine(int32_t, const char* text)
{
    const std::lock_guard lock(s_screenLinesMutex);
    s_screenLines.emplace_back(text);
}

// Counts lines equal to the whole text; a line that merely starts with it does not count. As init
// empties the list before a test, a count of 1 also shows that the line was not logged twice.
int countScreenLines(const std::string& text)
{
    const std::lock_guard lock(s_screenLinesMutex);
    return int(std::count(s_screenLines.begin(), s_screenLines.end(), text));
}

// Polls every 5 ms by sleeping and does not run the Qt event loop, so it suits conditions that
// another thread, or the check itself, brings about. Waiting here for a dialog or a posted call
// would run into the timeout; those tests use QTRY_ macros. The check runs at least once, and a
// true result counts even after the time has passed.
bool waitForScreen(const std::function<bool()>& check, int ms = 5000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!check()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Items of made-up sizes whose frames are one colour with rows longer than
// the pixels (64 bytes more) and an alpha byte left at zero.
class FakeScreenSource final : public lynthorn::ScreenSource {
public:
    // Shared by the test, the source and its grabbers through a shared_ptr, so a test can steer a
    // running capture and the state lives as long as its last user. The flags and counts touched
    // while a capture runs, closed and grabbers, are atomic.
    struct State {
        std::mutex mutex;
        bool supported = true;
        bool openFails = false;
        std::vector<ScreenItem> items{{ScreenItem::Kind::Screen, 1, "Screen 1"},
                                      {ScreenItem::Kind::Window, 7, "Notes"}};
        // Keyed by item id. The two sizes differ, so the size that a device reports or a frame has
        // tells which item was taken: 1 gives 320x200 and 7 gives 100x60.
        std::map<uint32_t, ScreenSize> sizes{{1, {320, 200}}, {7, {100, 60}}};
        std::atomic<bool> closed = false;
        std::atomic<int> grabbers = 0;
    };

    explicit FakeScreenSource(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    bool supported() override { return m_state->supported; }
    std::vector<ScreenItem> items() override
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->items;
    }
    // An unknown id and a closed state both give no size. That one answer leaves a device without
    // formats and makes a start fail with "the item is gone".
    std::optional<ScreenSize> sizeOf(const ScreenItem& item) override
    {
        const std::lock_guard lock(m_state->mutex);
        const auto found = m_state->sizes.find(item.id);
        if (found == m_state->sizes.end() || m_state->closed)
            return std::nullopt;
        return found->second;
    }
    // The item is ignored: the grabber is built for the size the caller passes, so frames keep
    // that size whatever happens to the sizes map later. On failure the error text becomes the end
    // of the logged line, "Screencast: exception starting capture: no shared memory".
    std::unique_ptr<ScreenGrabber> open(const ScreenItem&, ScreenSize size, std::string& error) override
    {
        if (m_state->openFails) {
            error = "no shared memory";
            return nullptr;
        }
        return std::make_unique<Grabber>(m_state, size);
    }

private:
    // Holds one buffer whose rows are width * 4 + 64 bytes long. For the 100x60 window that is 464
    // bytes a row and 27840 bytes in total. A reader that assumed 400 bytes a row would drift
    // further into the padding with each row.
    class Grabber final : public ScreenGrabber {
    public:
        Grabber(std::shared_ptr<State> state, ScreenSize size)
            : m_state(std::move(state)), m_size(size), m_pixels(size_t(size.width * 4 + 64) * size.height, 0)
        {
            // Counts the grabbers alive; the destructor takes it back. stopTwiceThenFree reads it
            // to see that stop has destroyed the grabber, not just paused it.
            ++m_state->grabbers;
            // Writes blue 0x30, green 0x60, red 0x90 and alpha 0 into the pixels and leaves the 64
            // bytes after each row at zero. The row offset has to use the same pitch as the
            // buffer's size above and the frame in grab.
            for (size_t row = 0; row < size.height; ++row) {
                for (size_t column = 0; column < size.width; ++column)
                    std::memcpy(&m_pixels[row * (size.width * 4 + 64) + column * 4], "\x30\x60\x90\x00", 4);
            }
        }
        ~Grabber() override { --m_state->grabbers; }
        // Once the state is closed it returns before touching the frame. Otherwise the frame
        // points into m_pixels without a copy, so its data is good only while this grabber lives.
        Outcome grab(Frame& frame, std::string&) override
        {
            if (m_state->closed)
                return Outcome::Closed;
            // What the desktop does: pixels with an opaque alpha.
            for (size_t at = 3; at < m_pixels.size(); at += 4)
                m_pixels[at] = 0xFF;
            // The third value is the pitch in bytes and has to match the layout the constructor
            // wrote. The alpha loop above can step through padding and pixels alike because the
            // pitch is a multiple of 4, which keeps it on the fourth byte of each pixel in each
            // row.
            frame = {m_size.width, m_size.height, m_size.width * 4 + 64, m_pixels.data()};
            return Outcome::Frame;
        }

    private:
        std::shared_ptr<State> m_state;
        ScreenSize m_size;
        std::vector<uint8_t> m_pixels;
    };

    std::shared_ptr<State> m_state;
};

// A core library's frame sink that keeps the last BGRA frame.
struct ScreenSink {
    // Has to stay the first member: the callbacks are handed a pointer to this object, and of()
    // casts it straight back to the ScreenSink around it.
    MessagingVideo_Producer object{&kTable};
    std::atomic<int> released = 0;
    std::atomic<int> frames = 0;
    // Set when a frame arrives after release was called, and not cleared again. It catches a late
    // frame that a comparison of frame counts could miss.
    std::atomic<bool> frameAfterRelease = false;
    std::mutex mutex;
    uint32_t width = 0, height = 0, pitch = 0;
    std::vector<uint8_t> pixels;

    static ScreenSink* of(MessagingVideo_Producer* self) { return reinterpret_cast<ScreenSink*>(self); }
    // Only counts. The sinks are locals of the tests, so nothing is freed here, and a count of
    // exactly 1 shows that the producer was let go once.
    static void release(MessagingVideo_Producer* self) { ++of(self)->released; }
    // Accepts the call but counts nothing. A capture that sent its frames this way would leave
    // frames at 0, and the waits on it would time out.
    static int32_t pushYuy2(MessagingVideo_Producer*, uint32_t, uint32_t, uint32_t, const uint8_t*) { return 0; }
    static int32_t pushBgra(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t pitch,
                            const uint8_t* frame)
    {
        // The released check comes before the lock and the copy, so a late frame is noted even
        // though it is stored like the others.
        ScreenSink* sink = of(self);
        if (sink->released > 0)
            sink->frameAfterRelease = true;
        const std::lock_guard lock(sink->mutex);
        sink->width = width;
        sink->height = height;
        sink->pitch = pitch;
        // Copies whole rows, padding included, because the frame's memory belongs to the caller
        // and is reused for the next frame. pixel() therefore has to step by pitch and not by
        // width * 4.
        sink->pixels.assign(frame, frame + size_t(pitch) * height);
        // Raised last, still under the lock, so a test that sees a new count and then takes the
        // lock finds the size and pixels of a finished frame.
        ++sink->frames;
        return 0;
    }
    // The entries stand in the order of MessagingVideo_ProducerTable. The third is null, so this
    // sink offers nothing to call there.
    static constexpr MessagingVideo_ProducerTable kTable{&release, &pushYuy2, nullptr, &pushBgra};

    // The pixel at (x, y) as 0xAARRGGBB.
    uint32_t pixel(uint32_t x, uint32_t y)
    {
        const std::lock_guard lock(mutex);
        // A row starts at y * pitch. The centre of the 100x60 window with pitch 464 is (50, 30),
        // at byte 30 * 464 + 200 = 14120. The bytes 30 60 90 FF found there are put together by
        // shifts as 0xFF906030, whatever the byte order of the machine.
        const uint8_t* at = pixels.data() + size_t(y) * pitch + size_t(x) * 4;
        return uint32_t(at[3]) << 24 | uint32_t(at[2]) << 16 | uint32_t(at[1]) << 8 | at[0];
    }
    uint32_t centre() { return pixel(width / 2, height / 2); }
};

// What the core library's callbacks of one select saw.
struct PickSeen {
    // Cancels are counted rather than flagged, so a pick cancelled twice shows. The device stays
    // null until onDevice is called, which is how the tests tell the two endings apart.
    std::atomic<int> cancels = 0;
    std::atomic<MessagingVideo_Device*> device = nullptr;
    // The context is the PickSeen that was passed to select, so it has to live until the pick has
    // ended. The device received here is the test's to free through its table.
    static void onDevice(void* context, MessagingVideo_Device* device) { static_cast<PickSeen*>(context)->device = device; }
    static void onCancel(void* context) { ++static_cast<PickSeen*>(context)->cancels; }
};

// A picker that chooses at once the item of the given title (none: no
// choice), keeping what it was shown.
struct ChoosingPicker {
    std::string title;
    std::vector<ScreenItem> shown;
    void* owner = nullptr;
    // The function keeps a pointer to this object, so the ChoosingPicker has to outlive the
    // ScreencastGraphics that holds it; the tests declare it first. It answers before it returns,
    // so the tests check the callbacks straight after select without waiting.
    messaging::video::ScreenPicker picker()
    {
        return [this](void* mainWindow, std::vector<ScreenItem> items, std::shared_ptr<ScreenPickDone> done) {
            owner = mainWindow;
            shown = items;
            // The first item with exactly this title wins. The return after the answer keeps the
            // "no choice" call below from answering the same pick a second time.
            for (const ScreenItem& item : items) {
                if (item.title == title) {
                    (*done)(item);
                    return;
                }
            }
            (*done)(std::nullopt);
        };
    }
};

std::vector<MessagingVideo_Format> screenFormats(MessagingVideo_Device* device)
{
    // Starts at a value that is not a likely answer, so a formats call that left the count alone
    // would show up as 99 entries instead of passing for an empty list.
    uintptr_t count = 99;
    const MessagingVideo_Format* list = device->table->formats(device, &count);
    // Copied into a vector, so a test can go on comparing these formats after it has changed the
    // item or asked the device again.
    return {list, list + count};
}

// Makes a device for the item with this id, or returns null when the state lists none. The caller
// frees it through its table. Just the items are looked at here, not their sizes, so a device can
// exist for an item that is about to vanish.
MessagingVideo_Device* fakeDevice(const std::shared_ptr<FakeScreenSource::State>& state, uint32_t id)
{
    auto source = std::make_shared<FakeScreenSource>(state);
    for (const ScreenItem& item : source->items()) {
        if (item.id == id)
            return ScreencastDevice::makeObject(std::make_unique<ScreencastDevice>(source, item));
    }
    return nullptr;
}

bool formatIs(const MessagingVideo_Format& format, uint32_t width, uint32_t height)
{
    return format.width == width && format.height == height && format.format == MESSAGING_VIDEO_FORMAT_BGRA;
}

// A mapped top-level window of one colour titled `title` (WM_NAME), made
// over xcb; returns once the server has it.
xcb_window_t mapSolidWindow(xcb_connection_t* connection, uint32_t colour, const std::string& title, int16_t x,
                            int16_t y, uint16_t width, uint16_t height)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t made = xcb_generate_id(connection);
    // The colour is the window's background pixel, so the server itself paints the window when it
    // is mapped and nothing has to be drawn. The list holds one value because the mask names one
    // attribute.
    const uint32_t values[] = {colour};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, made, screen->root, x, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, made, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(title.size()), title.data());
    xcb_map_window(connection, made);
    xcb_flush(connection);
    // Asks for something that needs a reply. The server handles one connection's requests in
    // order, so once the reply is here the window has been created, named and mapped. The reply is
    // allocated by xcb with malloc and has to be freed.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return made;
}

} // namespace screencast_test

using namespace screencast_test;

// Each test builds a state, a device or graphics object over it, and a ScreenSink or PickSeen on
// its own stack. The session therefore has to be freed before the test returns, or its capture
// could still push into a sink that is gone.
class ScreencastTest : public QObject {
    Q_OBJECT

private slots:
    // Run before each test, so the line counts start from zero. The log sink is set again each
    // time but reset just once, in cleanupTestCase.
    void init()
    {
        lynthorn::LogLine::setSink(&recordScreenLine);
        const std::lock_guard lock(s_screenLinesMutex);
        s_screenLines.clear();
    }
    void cleanupTestCase() { lynthorn::LogLine::setSink(nullptr); }

    // The device's name is always "screencast"; its one format (code 0) is
    // the item's size at each call. A gone item has none.
    void nameAndFormatsFollowTheItem()
    {
        auto state = std::make_shared<FakeScreenSource::State>();
        MessagingVideo_Device* device = fakeDevice(state, 7);
        QCOMPARE(device->table->name(device), "screencast");
        std::vector<MessagingVideo_Format> formats = screenFormats(device);
        QCOMPARE(formats.size(), size_t(1));
        QVERIFY(formatIs(formats[0], 100, 60));
        // The format list crosses a table of plain functions as an array, so both sides must agree
        // on the entry's size; a field added to the struct would fail here.
        QCOMPARE(sizeof(MessagingVideo_Format), size_t(12));

        // The same device answers 100x60 before this and 140x90 after it, which shows that formats
        // asks the source again at each call and keeps no size from when the device was made.
        state->sizes[7] = {140, 90};
        formats = screenFormats(device);
        QCOMPARE(formats.size(), size_t(1));
        QVERIFY(formatIs(formats[0], 140, 90));
        QCOMPARE(device->table->name(device), "screencast");

        state->closed = true;
        QVERIFY(screenFormats(device).empty());
        // The table pointer is taken out first because the device must not be read once it is
        // freed, and the null call still needs the table.
        const MessagingVideo_DeviceTable* table = device->table;
        table->free(device);
        table->free(nullptr);
    }

    // Any requested format captures at the item's size at the start, and a
    // later resize changes the formats but not the frames; rows arrive with
    // the source's pitch (longer than 4 × width) and opaque pixels.
    void captureKeepsTheStartSize()
    {
        auto state = std::make_shared<FakeScreenSource::State>();
        MessagingVideo_Device* device = fakeDevice(state, 7);
        // The requested 1920x1080 YUY2 matches neither the item's size nor the format it offers,
        // so a start that honoured the request would be caught by the size in the log line and by
        // the sink's width, height and pitch.
        ScreenSink sink;
        MessagingVideo_Session* session =
            device->table->start(device, {1920, 1080, MESSAGING_VIDEO_FORMAT_YUY2}, &sink.object);
        QVERIFY(session != nullptr);
        QCOMPARE(countScreenLines("Screencast: start capture 100x60"), 1);
        QVERIFY(waitForScreen([&] { return sink.frames > 0; }));
        state->sizes[7] = {300, 200};
        QVERIFY(formatIs(screenFormats(device)[0], 300, 200));
        // More than two further frames are awaited because the next one may have been grabbed
        // before the size changed. Those after it come from a capture that has had the chance to
        // notice the new size.
        const int seen = sink.frames;
        QVERIFY(waitForScreen([&] { return sink.frames > seen + 2; }));
        {
            const std::lock_guard lock(sink.mutex);
            QCOMPARE(sink.width, 100u);
            QCOMPARE(sink.height, 60u);
            QCOMPARE(sink.pitch, 100u * 4 + 64);
        }
        // The source's bytes 30 60 90 are blue, green and red, so the pixel reads as 0xFF906030.
        // The FF is the alpha that grab fills in.
        QCOMPARE(sink.centre(), 0xFF906030u);
        // Freed without a stop before it: free alone has to end the capture and release the
        // producer, which the next line checks without waiting.
        session->table->free(session);
        QCOMPARE(sink.released.load(), 1);
        device->table->free(device);
    }

    // Frames come at about 30 a second.
    void framesComeThirtyASecond()
    {
        auto state = std::make_shared<FakeScreenSource::State>();
        MessagingVideo_Device* device = fakeDevice(state, 1);
        ScreenSink sink;
        MessagingVideo_Session* session = device->table->start(device, {}, &sink.object);
        QVERIFY(waitForScreen([&] { return sink.frames > 0; }));
        const int first = sink.frames;
        QTest::qWait(1000);
        // Counted from the first frame on, so the start-up time does not lower the result. The
        // range of 20 to 32 leaves room below for a busy machine, while a loop that did not pace
        // itself would go far past the upper end.
        const int perSecond = sink.frames - first;
        QVERIFY2(perSecond >= 20 && perSecond <= 32, qPrintable(QString::number(perSecond)));
        session->table->free(session);
        device->table->free(device);
    }

    // Stop ends the frames and releases the producer once; a second stop
    // and the free do nothing more; a null session is ignored.
    void stopTwiceThenFree()
    {
        auto state = std::make_shared<FakeScreenSource::State>();
        MessagingVideo_Device* device = fakeDevice(state, 1);
        ScreenSink sink;
        MessagingVideo_Session* session = device->table->start(device, {}, &sink.object);
        QVERIFY(waitForScreen([&] { return sink.frames > 0; }));
        // The checks that follow do not wait, so stop has to return after the producer was
        // released and the grabber destroyed, not merely ask for it.
        session->table->stop(session);
        QCOMPARE(sink.released.load(), 1);
        QCOMPARE(state->grabbers.load(), 0);
        // Read after stop and compared again 100 ms later. At 30 frames a second a capture still
        // running would have added about three.
        const int frames = sink.frames;
        session->table->stop(session);
        QTest::qWait(100);
        QCOMPARE(sink.frames.load(), frames);
        // Kept because the session cannot be read after its free, and the two null calls below
        // still go through the table.
        const MessagingVideo_SessionTable* table = session->table;
        table->free(session);
        QCOMPARE(sink.released.load(), 1);
        QVERIFY(!sink.frameAfterRelease);
        table->free(nullptr);
        table->stop(nullptr);
        device->table->free(device);
    }

    // A device started twice runs two independent captures.
    void twoStartsTwoCaptures()
    {
        auto state = std::make_shared<FakeScreenSource::State>();
        MessagingVideo_Device* device = fakeDevice(state, 1);
        ScreenSink first, second;
        MessagingVideo_Session* one = device->table->start(device, {}, &first.object);
        MessagingVideo_Session* two = device->table->start(device, {}, &second.object);
        QVERIFY(waitForScreen([&] { return first.frames > 0 && second.frames > 0; }));
        one->table->free(one);
        QCOMPARE(first.released.load(), 1);
        const int frames = second.frames;
        // The second capture has to bring a new frame after the first session was freed, so
        // nothing that the two share may end with the first.
        QVERIFY(waitForScreen([&] { return second.frames > frames; }));
        // The device is freed while the second session is still running, so a session has to hold
        // what it needs itself and not lean on the device that started it.
        device->table->free(device);
        two->table->free(two);
        QCOMPARE(second.released.load(), 1);
    }

    // When the item closes the capture says so once and sends no more
    // frames; the session still stops and frees.
    void closedItemEndsTheFrames()
    {
        auto state = std::make_shared<FakeScreenSource::State>();
        MessagingVideo_Device* device = fakeDevice(state, 7);
        ScreenSink sink;
        MessagingVideo_Session* session = device->table->start(device, {}, &sink.object);
        QVERIFY(waitForScreen([&] { return sink.frames > 0; }));
        // Ends the capture from inside: the grabber's next grab returns Closed. The test waits for
        // the log line first, as the closing is noticed by the capture and not at this assignment.
        state->closed = true;
        QVERIFY(waitForScreen([&] { return countScreenLines("Screencast: capture item closed") == 1; }));
        const int frames = sink.frames;
        // 150 ms would bring four more frames at 30 a second, and as many repeats of the line if
        // each failed grab logged it.
        QTest::qWait(150);
        QCOMPARE(sink.frames.load(), frames);
        QCOMPARE(countScreenLines("Screencast: capture item closed"), 1);
        // The capture has already ended by itself, so this stop and free find nothing running. The
        // producer still has to be released once in total.
        session->table->stop(session);
        session->table->free(session);
        QCOMPARE(sink.released.load(), 1);
        device->table->free(device);
    }

    // A start that cannot capture logs why, releases the producer before it
    // returns and still gives a session whose stop and free work.
    void failedStartGivesAnEmptySession_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<QString>("line");
        QTest::newRow("grabber") << false << "Screencast: exception starting capture: no shared memory";
        QTest::newRow("gone") << true << "Screencast: exception starting capture: the item is gone";
    }
    void failedStartGivesAnEmptySession()
    {
        QFETCH(bool, gone);
        QFETCH(QString, line);
        auto state = std::make_shared<FakeScreenSource::State>();
        MessagingVideo_Device* device = fakeDevice(state, 7);
        // Gives each row one cause. In "grabber" the size is known, so open is reached and fails
        // with its own text; in "gone" sizeOf has no answer. The device is made before this, while
        // the item still exists.
        state->openFails = !gone;
        state->closed = gone;
        ScreenSink sink;
        MessagingVideo_Session* session = device->table->start(device, {}, &sink.object);
        QVERIFY(session != nullptr);
        // Checked before any stop, so the release has to happen inside start. The same count after
        // two stops and a free shows that the empty session does not release the producer again.
        QCOMPARE(sink.released.load(), 1);
        QCOMPARE(countScreenLines(line.toStdString()), 1);
        session->table->stop(session);
        session->table->stop(session);
        session->table->free(session);
        QCOMPARE(sink.released.load(), 1);
        QCOMPARE(sink.frames.load(), 0);
        device->table->free(device);
    }

    // How a select ends: unsupported desktop (logged, cancelled before
    // select returns, no picker shown), a choice (a new device for the
    // chosen item), no choice, and a picker that dropped the pick without
    // ending it: each calls exactly one callback once.
    void selectEndsWithOneCallback()
    {
        auto state = std::make_shared<FakeScreenSource::State>();
        // Its address alone matters: it has to arrive unchanged in main_window and at the picker,
        // where it is compared and not read.
        int mainWindow = 0;
        ChoosingPicker picker;
        ScreencastGraphics graphics(std::make_shared<FakeScreenSource>(state), picker.picker(), &mainWindow);
        MessagingVideo_Screencast* object = graphics.object();
        QCOMPARE(object->main_window, static_cast<void*>(&mainWindow));
        QCOMPARE(graphics.object(), object);

        // Set after the graphics object was made, so support has to be asked at the time of the
        // select. The picker's empty list shows that it was not called.
        state->supported = false;
        PickSeen unsupported;
        object->table->select(object, &unsupported, &PickSeen::onDevice, &PickSeen::onCancel);
        QCOMPARE(unsupported.cancels.load(), 1);
        QVERIFY(unsupported.device == nullptr);
        QVERIFY(picker.shown.empty());
        QCOMPARE(countScreenLines("Screencast: screen capture not supported on this desktop"), 1);

        state->supported = true;
        picker.title = "Notes";
        PickSeen chosen;
        object->table->select(object, &chosen, &PickSeen::onDevice, &PickSeen::onCancel);
        QCOMPARE(picker.owner, static_cast<void*>(&mainWindow));
        QCOMPARE(picker.shown, state->items);
        QCOMPARE(chosen.cancels.load(), 0);
        QVERIFY(chosen.device != nullptr);
        // Goes from the plain object back to its ScreencastDevice to see which item it carries:
        // "Notes" is the item with id 7.
        QCOMPARE(ScreencastDevice::of(chosen.device)->item().id, 7u);
        QVERIFY(formatIs(screenFormats(chosen.device)[0], 100, 60));
        chosen.device.load()->table->free(chosen.device);

        picker.title = "nothing of that name";
        PickSeen none;
        object->table->select(object, &none, &PickSeen::onDevice, &PickSeen::onCancel);
        QCOMPARE(none.cancels.load(), 1);
        QVERIFY(none.device == nullptr);

        PickSeen dropped;
        // This picker lets its reference to the pick go without answering, so the cancel has to
        // come from that release. The check follows at once, with no event loop in between.
        ScreencastGraphics dropping(std::make_shared<FakeScreenSource>(state),
                                    [](void*, std::vector<ScreenItem>, std::shared_ptr<ScreenPickDone>) {}, nullptr);
        dropping.object()->table->select(dropping.object(), &dropped, &PickSeen::onDevice, &PickSeen::onCancel);
        QCOMPARE(dropped.cancels.load(), 1);
        QVERIFY(dropped.device == nullptr);

        PickSeen twice;
        // Answers twice, first with an item and then with no choice. The first answer stands: one
        // device and no cancel.
        ScreencastGraphics doubling(
            std::make_shared<FakeScreenSource>(state),
            [](void*, std::vector<ScreenItem> items, std::shared_ptr<ScreenPickDone> done) {
                (*done)(items.front());
                (*done)(std::nullopt);
            },
            nullptr);
        doubling.object()->table->select(doubling.object(), &twice, &PickSeen::onDevice, &PickSeen::onCancel);
        QCOMPARE(twice.cancels.load(), 0);
        QVERIFY(twice.device != nullptr);
        twice.device.load()->table->free(twice.device);
    }
};

// The picker dialog and its state: the rows, and the one end of the pick
// for a choice, a cancel, a closed window and a state dropped unanswered.
class ScreenPickerTest : public QObject {
    Q_OBJECT

    static std::vector<ScreenItem> pickerItems()
    {
        // The row numbers differ from the ids, as row 2 has id 9, so mixing the two up would show.
        // The third title is not ASCII and checks that titles pass through UTF-8 unharmed.
        return {{ScreenItem::Kind::Screen, 1, "Screen 1"},
                {ScreenItem::Kind::Screen, 2, "Screen 2"},
                {ScreenItem::Kind::Window, 9, "Слайды — Präsentation"}};
    }

    // A pick whose ends are counted.
    struct CountedPick {
        std::vector<std::optional<ScreenItem>> ends;
        // The callback keeps a pointer to this CountedPick, which therefore has to outlive the
        // state or dialog that holds the pick. Each end is appended, so a second one shows in the
        // size.
        std::shared_ptr<ScreenPickDone> done()
        {
            return std::make_shared<ScreenPickDone>([this](std::optional<ScreenItem> chosen) { ends.push_back(chosen); });
        }
    };

private slots:
    // A warning of the dialog's QML is a fault.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qml|QML"))); }

    void stateEndsThePickOnce()
    {
        CountedPick pick;
        {
            // The inner block destroys the state before the ends are counted, so a destructor that
            // answered once more would be caught.
            lynthorn::ScreenPickerState state(pickerItems(), pick.done());
            QCOMPARE(state.titles(), QStringList({"Screen 1", "Screen 2", QStringLiteral("Слайды — Präsentation")}));
            QCOMPARE(state.screenCount(), 2);
            // With three rows the valid ones are 0 to 2. Both 3 and -1 are ignored and leave the
            // pick open, so the user's real choice can still follow.
            state.choose(3);
            state.choose(-1);
            QVERIFY(pick.ends.empty());
            QVERIFY(!state.answered());
            // The first valid row ends the pick; the second choice and the cancel after it change
            // nothing.
            state.choose(2);
            state.choose(0);
            state.cancel();
            QVERIFY(state.answered());
        }
        QCOMPARE(pick.ends.size(), size_t(1));
        QCOMPARE(pick.ends[0], std::optional<ScreenItem>(pickerItems()[2]));

        CountedPick cancelled;
        {
            lynthorn::ScreenPickerState state(pickerItems(), cancelled.done());
            state.cancel();
        }
        // This state is destroyed without a choice or a cancel, and its end by itself has to
        // answer with no choice, so the one who asked is not left waiting.
        CountedPick dropped;
        { lynthorn::ScreenPickerState state(pickerItems(), dropped.done()); }
        QCOMPARE(cancelled.ends, (std::vector<std::optional<ScreenItem>>{std::nullopt}));
        QCOMPARE(dropped.ends, (std::vector<std::optional<ScreenItem>>{std::nullopt}));
    }

    // The dialog lists the rows, is owned by the main window and goes once
    // answered: Share answers with the row, closing it without a choice.
    void dialogAnswersAndGoes_data()
    {
        QTest::addColumn<bool>("share");
        QTest::newRow("share") << true;
        QTest::newRow("closed") << false;
    }
    void dialogAnswersAndGoes()
    {
        QFETCH(bool, share);
        QWindow owner;
        CountedPick pick;
        // QPointer turns null when the window is deleted, which is how the test sees the dialog go
        // without touching a dead pointer.
        QPointer<QWindow> dialog = lynthorn::showScreenPickerDialog(&owner, pickerItems(), pick.done());
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->transientParent(), &owner);
        QCOMPARE(dialog->property("titles").toStringList().size(), 3);
        // Sends the dialog's own chosen signal with row 1, which stands for "Screen 2", so no
        // click on a button has to be simulated. Closing the window takes the other way out.
        if (share)
            QVERIFY(QMetaObject::invokeMethod(dialog, "chosen", Q_ARG(int, 1)));
        else
            dialog->close();
        // Waits in the event loop, which a deferred deletion needs. The ends are counted after the
        // dialog is gone, so an extra cancel sent while it was being taken down would be seen.
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(pick.ends.size(), size_t(1));
        QCOMPARE(pick.ends[0], share ? std::optional<ScreenItem>(pickerItems()[1]) : std::nullopt);
    }

    // From another thread the picker shows the dialog on the application's.
    void pickerShowsTheDialogFromAnyThread()
    {
        CountedPick pick;
        const messaging::video::ScreenPicker picker = lynthorn::screenPickerDialog(nullptr);
        // The thread is joined before this thread runs its event loop again, so the picker must
        // hand over the work and return. If it waited for the dialog, the join would not end.
        std::thread([&] { picker(nullptr, pickerItems(), pick.done()); }).join();
        QWindow* dialog = nullptr;
        // The dialog appears once the event loop has run the handed-over call, so the search is
        // repeated. The cast on the last return gives both returns the type QWindow*, which the
        // lambda's deduced result needs.
        QTRY_VERIFY((dialog = [] {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                if (window->isVisible() && window->property("titles").isValid())
                    return window;
            }
            return static_cast<QWindow*>(nullptr);
        }()) != nullptr);
        QVERIFY(QMetaObject::invokeMethod(dialog, "cancelled"));
        QTRY_COMPARE(pick.ends.size(), size_t(1));
        QVERIFY(!pick.ends[0]);
    }
};

// A private X server with one solid-colour window, made over xcb.
class X11ScreencastTest : public QObject {
    Q_OBJECT

    XServer server;
    // The test's own connection, used to make and change windows. The source under test is given
    // the server's name instead, so requests made here are not ordered against its own; the tests
    // poll for their effect.
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;

    xcb_window_t solidWindow(uint32_t colour, const std::string& title, int16_t x, int16_t y, uint16_t width,
                             uint16_t height)
    {
        return mapSolidWindow(connection, colour, title, x, y, width, height);
    }

    // Runs one full select and returns the device, or null when no item has this title. The
    // graphics object and the picker end with this function, so the device has to go on working
    // without them.
    MessagingVideo_Device* choose(const std::string& title, std::vector<ScreenItem>* shown = nullptr)
    {
        ChoosingPicker picker;
        picker.title = title;
        ScreencastGraphics graphics(std::make_shared<lynthorn::X11ScreenSource>(server.name.toStdString()),
                                    picker.picker(), nullptr);
        PickSeen seen;
        graphics.object()->table->select(graphics.object(), &seen, &PickSeen::onDevice, &PickSeen::onCancel);
        if (shown != nullptr)
            *shown = picker.shown;
        return seen.device;
    }

private slots:
    void initTestCase()
    {
        if (const std::optional<QString> missing = missingTool({"Xvfb"}))
            QSKIP(qPrintable(*missing + " is not installed"));
        QVERIFY(server.start());
        connection = xcb_connect(server.name.toUtf8().constData(), nullptr);
        // xcb_connect returns a connection object even when it fails, so a null check would not
        // do; the error has to be asked for.
        QVERIFY(xcb_connection_has_error(connection) == 0);
        // Covers x 500 to 900 and y 250 to 550, and so the middle of the 1400x800 screen at (700,
        // 400). chosenItemShowsItsColour relies on this for its "screen" row, so windows that
        // other tests add must stay clear of that point.
        window = solidWindow(0x00C02040, "Solid red", 500, 250, 400, 300);
    }
    void cleanupTestCase()
    {
        // Stays null when set-up was skipped before it connected.
        if (connection != nullptr)
            xcb_disconnect(connection);
    }
    void init()
    {
        lynthorn::LogLine::setSink(&recordScreenLine);
        const std::lock_guard lock(s_screenLinesMutex);
        s_screenLines.clear();
    }

    // The picker is shown the screen, then the named windows.
    void itemsAreTheScreenAndNamedWindows()
    {
        lynthorn::X11ScreenSource source(server.name.toStdString());
        QVERIFY(source.supported());
        const std::vector<ScreenItem> items = source.items();
        QVERIFY(items.size() >= 2);
        // The id is compared with itself, so just the kind and the title are checked; the screen's
        // id is left open.
        QCOMPARE(items[0], (ScreenItem{ScreenItem::Kind::Screen, items[0].id, "Screen 1"}));
        QCOMPARE(items[1], (ScreenItem{ScreenItem::Kind::Window, window, "Solid red"}));
        QCOMPARE(source.sizeOf(items[0]), std::optional<ScreenSize>(ScreenSize{1400, 800}));
        QCOMPARE(source.sizeOf(items[1]), std::optional<ScreenSize>(ScreenSize{400, 300}));
    }

    // The chosen window's frames, and the screen's, show the window's colour
    // at their centre, opaque.
    void chosenItemShowsItsColour_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<uint32_t>("width");
        QTest::addColumn<uint32_t>("height");
        QTest::newRow("window") << "Solid red" << 400u << 300u;
        QTest::newRow("screen") << "Screen 1" << 1400u << 800u;
    }
    void chosenItemShowsItsColour()
    {
        QFETCH(QString, title);
        QFETCH(uint32_t, width);
        QFETCH(uint32_t, height);
        MessagingVideo_Device* device = choose(title.toStdString());
        QVERIFY(device != nullptr);
        QVERIFY(formatIs(screenFormats(device).at(0), width, height));
        ScreenSink sink;
        MessagingVideo_Session* session = device->table->start(device, {}, &sink.object);
        QVERIFY(waitForScreen([&] { return sink.frames >= 2; }));
        QCOMPARE(sink.width, width);
        QCOMPARE(sink.height, height);
        QVERIFY(sink.pitch >= width * 4);
        // Compared as hexadecimal text, so a failure prints readable colours. The window was made
        // with 0x00C02040, and the leading ff is the opaque alpha that the capture has to supply.
        QCOMPARE(QString::number(sink.centre(), 16), QStringLiteral("ffc02040"));
        session->table->free(session);
        QCOMPARE(sink.released.load(), 1);
        device->table->free(device);
    }

    // A window resized after the start keeps giving frames of the start
    // size while its formats say the new one; destroyed, it logs that it
    // closed and its frames stop.
    void resizedThenDestroyedWindow()
    {
        const xcb_window_t other = solidWindow(0x0020A060, "Solid green", 20, 20, 200, 100);
        MessagingVideo_Device* device = choose("Solid green");
        QVERIFY(device != nullptr);
        ScreenSink sink;
        MessagingVideo_Session* session = device->table->start(device, {640, 480, 0}, &sink.object);
        QVERIFY(waitForScreen([&] { return sink.frames >= 1; }));
        // The values have to follow the order of the mask's bits, width before height. The new
        // size is wider but lower than 200x100, so a mix-up with the start size would show in both
        // directions.
        const uint32_t size[] = {260, 80};
        xcb_configure_window(connection, other, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        xcb_flush(connection);
        // Flushing just sends the request. Seeing the new size through the device shows that the
        // server has carried it out, and the frames counted from here on follow the resize.
        QVERIFY(waitForScreen([&] { return formatIs(screenFormats(device).at(0), 260, 80); }));
        const int frames = sink.frames;
        QVERIFY(waitForScreen([&] { return sink.frames >= frames + 2; }));
        QCOMPARE(sink.width, 200u);
        QCOMPARE(sink.height, 100u);
        // The point (10, 10) lies inside both the old and the new size, so it shows the window's
        // colour whichever size the pixels were read at.
        QCOMPARE(QString::number(sink.pixel(10, 10), 16), QStringLiteral("ff20a060"));

        xcb_destroy_window(connection, other);
        xcb_flush(connection);
        QVERIFY(waitForScreen([&] { return countScreenLines("Screencast: capture item closed") == 1; }));
        const int last = sink.frames;
        QTest::qWait(150);
        QCOMPARE(sink.frames.load(), last);
        QVERIFY(screenFormats(device).empty());
        session->table->stop(session);
        session->table->free(session);
        QCOMPARE(sink.released.load(), 1);
        device->table->free(device);
    }

    // A window narrowed after the start: each of its rows lands at the start
    // of the frame's row, copied at the image's own row size (not the
    // frame's pitch), and what it no longer covers is black. Its rows differ
    // in colour, so a row taken from the wrong place shows.
    void narrowedWindowKeepsItsRowsAndPadsWithBlack()
    {
        // At 4 bytes a pixel the narrowed window's row is 320 bytes and the frame's at least 480.
        // Reading the image with the frame's 480 would look for row 2 at byte 960, which is where
        // row 3 starts.
        constexpr uint16_t kWidth = 120, kHeight = 60, kNarrow = 80;
        const xcb_window_t striped = solidWindow(0, "Striped", 40, 420, kWidth, kHeight);
        // A different colour for each of the 60 rows: row 0 is 0x4000FF and row 59 is 0x40EC13.
        // The largest y * 4 is 236, so green and blue stay within their bytes; more than 64 rows
        // would overflow them.
        const auto rowColour = [](uint32_t y) { return 0x400000u | (y * 4) << 8 | (255 - y * 4); };
        const auto paint = [&](uint16_t width) {
            const xcb_gcontext_t gc = xcb_generate_id(connection);
            xcb_create_gc(connection, gc, striped, 0, nullptr);
            for (uint16_t y = 0; y < kHeight; ++y) {
                const uint32_t colour = rowColour(y);
                xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &colour);
                const xcb_rectangle_t row{0, int16_t(y), width, 1};
                xcb_poly_fill_rectangle(connection, striped, gc, 1, &row);
            }
            xcb_free_gc(connection, gc);
            // A round trip: the server has drawn it all.
            free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        };
        paint(kWidth);
        MessagingVideo_Device* device = choose("Striped");
        QVERIFY(device != nullptr);
        ScreenSink sink;
        MessagingVideo_Session* session = device->table->start(device, {}, &sink.object);
        QVERIFY(waitForScreen([&] { return sink.frames >= 1; }));
        const uint32_t narrow[] = {kNarrow};
        xcb_configure_window(connection, striped, XCB_CONFIG_WINDOW_WIDTH, narrow);
        xcb_flush(connection);
        QVERIFY(waitForScreen([&] { return formatIs(screenFormats(device).at(0), kNarrow, kHeight); }));
        // Painted again because the server does not keep a window's contents across this resize by
        // default and fills it with the background, black here.
        paint(kNarrow);
        const int frames = sink.frames;
        // Two more frames, because the first may have been grabbed while the stripes were being
        // drawn.
        QVERIFY(waitForScreen([&] { return sink.frames >= frames + 2; }));
        QCOMPARE(sink.width, uint32_t(kWidth));
        QCOMPARE(sink.height, uint32_t(kHeight));
        for (uint32_t y = 0; y < kHeight; ++y) {
            // The first, middle and last columns still covered, 0, 40 and 79, have to show their
            // own row's colour. Columns 80 and 119, the first and last that the window has left,
            // have to be opaque black.
            for (const uint32_t x : {0u, uint32_t(kNarrow / 2), uint32_t(kNarrow - 1)})
                QCOMPARE(QString::number(sink.pixel(x, y), 16), QString::number(0xFF000000u | rowColour(y), 16));
            for (const uint32_t x : {uint32_t(kNarrow), uint32_t(kWidth - 1)})
                QCOMPARE(QString::number(sink.pixel(x, y), 16), QStringLiteral("ff000000"));
        }
        session->table->stop(session);
        session->table->free(session);
        device->table->free(device);
        xcb_destroy_window(connection, striped);
        xcb_flush(connection);
    }

    // Without a display, or in a Wayland session (where an X11 client sees
    // only other X11 clients), the desktop supports no capture.
    void otherDesktopsAreUnsupported()
    {
        QVERIFY(!lynthorn::X11ScreenSource(":9999").supported());
        const QByteArray session = qgetenv("XDG_SESSION_TYPE");
        qputenv("XDG_SESSION_TYPE", "wayland");
        const bool onWayland = lynthorn::X11ScreenSource(server.name.toStdString()).supported();
        // Put back before the check below, because a failing QVERIFY leaves the function at once
        // and would otherwise leave the Wayland value to whatever runs next.
        qputenv("XDG_SESSION_TYPE", session);
        QVERIFY(!onWayland);
    }
};

// The plug-in's entry registers the screen provider with the local core;
// the core's screen share shows the picker dialog over the main window, and
// the window chosen there is captured at its size.
class ScreenShareCoreTest : public QObject {
    Q_OBJECT

    XServer server;
    mervanta::test::LocalAccounts accounts;
    mervanta::ChannelMessenger messenger;
    QWindow mainWindow;
    // Declared after the messenger and the main window it is given, so it is destroyed before
    // them.
    std::unique_ptr<mervanta::PluginRegistrar> registrar;
    xcb_connection_t* connection = nullptr;

    // Finds the picker by being visible and having a titles property, since the plug-in makes the
    // dialog and hands the test no pointer. Returns null while none is shown.
    static QWindow* shownDialog()
    {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->property("titles").isValid())
                return window;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        if (const std::optional<QString> missing = missingTool({"Xvfb"}))
            QSKIP(qPrintable(*missing + " is not installed"));
        QVERIFY(server.start());
        connection = xcb_connect(server.name.toUtf8().constData(), nullptr);
        QVERIFY(xcb_connection_has_error(connection) == 0);
        mapSolidWindow(connection, 0x003050D0, "Shared slides", 300, 200, 480, 270);
        // The desktop the plug-in captures (the program's own windows stay
        // offscreen).
        qputenv("DISPLAY", server.name.toUtf8());
        QVERIFY(accounts.isValid());
        accounts.start();
        // Takes the main window whose address the test later finds as the dialog's transient
        // parent. The accounts are started and DISPLAY is set before the entry call that registers
        // the providers.
        registrar = std::make_unique<mervanta::PluginRegistrar>(messenger, mervanta::VideoTextureRegistry::instance(),
                                                                &mainWindow);
        MessagingRegisterWithRegistrar(registrar->handle());
    }
    void cleanupTestCase()
    {
        if (connection != nullptr)
            xcb_disconnect(connection);
    }

    void chosenWindowIsShared()
    {
        using mervanta::test::LocalCore;
        QVERIFY(LocalCore::control({{"cmd", "providers"}}).value("registrations").toArray().contains("video_screencast"));
        // The select answers at once and leaves the phase at "picking"; the dialog itself comes up
        // later from the event loop, hence the QTRY below.
        QCOMPARE(LocalCore::control({{"cmd", "screencast_select"}}).value("ok").toBool(), true);
        QCOMPARE(LocalCore::control({{"cmd", "screencast_state"}}).value("phase").toString(), QStringLiteral("picking"));
        QTRY_VERIFY(shownDialog() != nullptr);
        QWindow* dialog = shownDialog();
        QCOMPARE(dialog->transientParent(), &mainWindow);
        const QStringList titles = dialog->property("titles").toStringList();
        QCOMPARE(titles.first(), QStringLiteral("Screen 1"));
        QVERIFY(titles.contains(QStringLiteral("Shared slides")));
        // The row is looked up by title, as just the screen's place at the top is relied on.
        QVERIFY(QMetaObject::invokeMethod(dialog, "chosen", Q_ARG(int, int(titles.indexOf("Shared slides")))));

        QJsonObject state;
        // The state is stored by the condition itself, so the checks below read the very answer
        // that had three frames and not a newer one.
        QTRY_VERIFY_WITH_TIMEOUT(
            (state = LocalCore::control({{"cmd", "screencast_state"}})).value("frames").toInt() >= 3, 10000);
        QCOMPARE(state.value("phase").toString(), QStringLiteral("capturing"));
        QCOMPARE(state.value("name").toString(), QStringLiteral("screencast"));
        QCOMPARE(state.value("formats").toArray(), (QJsonArray{QJsonObject{{"width", 480}, {"height", 270}, {"format", 0}}}));
        QCOMPARE(state.value("width").toInt(), 480);
        QCOMPARE(state.value("height").toInt(), 270);
        QVERIFY(state.value("pitch").toInt() >= 480 * 4);
        // The window was made with 0x003050D0; the ff in front is the alpha, as in the tests that
        // read the frames directly.
        QCOMPARE(state.value("pixel").toString(), QStringLiteral("#ff3050d0"));

        QCOMPARE(LocalCore::control({{"cmd", "screencast_stop"}}).value("ok").toBool(), true);
        QCOMPARE(LocalCore::control({{"cmd", "screencast_state"}}).value("phase").toString(), QStringLiteral("none"));
    }

    // Closing the picker cancels the share.
    void closedPickerCancels()
    {
        using mervanta::test::LocalCore;
        LocalCore::control({{"cmd", "screencast_select"}});
        QTRY_VERIFY(shownDialog() != nullptr);
        shownDialog()->close();
        // The macro evaluates its expression again on each try, so the core is asked anew until
        // the close has gone through the event loop and ended the pick.
        QTRY_COMPARE(LocalCore::control({{"cmd", "screencast_state"}}).value("phase").toString(),
                     QStringLiteral("cancelled"));
    }
};

MERVANTA_TEST_MAIN(ScreencastTest)
MERVANTA_TEST_MAIN(ScreenShareCoreTest)
MERVANTA_TEST_MAIN(ScreenPickerTest)
MERVANTA_TEST_MAIN(X11ScreencastTest)
#include "tst_screencast.moc"
