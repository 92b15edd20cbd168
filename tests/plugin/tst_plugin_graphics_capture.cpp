// The Windows screen capture provider under Wine: its flow (the picker
// thread, the device, the start and its failures, the frame handler's
// staging texture, the stop) against a fake capture backend, and the
// system's backend, which Wine does not give graphics capture.

#include "plugin/capture/graphics_capture_provider.h"
#include "plugin/entry/log_line.h"
#include "tests/support/win32_check.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace gc = messaging::video::graphics_capture;

namespace {

// ---- The log and the core library's side ------------------------------------

CRITICAL_SECTION logLock;
// Guarded by `logLock`, because the provider logs from its picker thread as well as from the
// thread running the cases.
std::vector<std::pair<int, std::string>> loggedLines;

void recordLine(int32_t level, const char* text)
{
    EnterCriticalSection(&logLock);
    loggedLines.emplace_back(level, text);
    LeaveCriticalSection(&logLock);
}

// Hands over the lines gathered since the last call and empties the list, so each check compares
// only what its own step logged. The explicit `clear()` is needed because a moved-from vector has
// no specified content.
std::vector<std::pair<int, std::string>> takeLines()
{
    EnterCriticalSection(&logLock);
    std::vector<std::pair<int, std::string>> lines = std::move(loggedLines);
    loggedLines.clear();
    LeaveCriticalSection(&logLock);
    return lines;
}

// What the core library's callbacks received; each sets `done`.
struct Pick {
    // A manual-reset event, so it stays set once a callback has run: `wait()` returns at once even
    // when the callback came before it, as it does when the pick is cancelled inside select.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    LONG cancels = 0;
    LONG devices = 0;
    MessagingVideo_Device* device = nullptr;
    DWORD callbackThread = 0;
    ~Pick() { CloseHandle(done); }

    // The event is set last, so a case that returns from `wait()` sees the count and the thread id
    // already written. `onDevice` keeps the same order.
    static void onCancel(void* context)
    {
        auto* pick = static_cast<Pick*>(context);
        InterlockedIncrement(&pick->cancels);
        pick->callbackThread = GetCurrentThreadId();
        SetEvent(pick->done);
    }
    static void onDevice(void* context, MessagingVideo_Device* device)
    {
        auto* pick = static_cast<Pick*>(context);
        InterlockedIncrement(&pick->devices);
        // The device now belongs to the receiver, and the case has to free it through its table.
        pick->device = device;
        pick->callbackThread = GetCurrentThreadId();
        SetEvent(pick->done);
    }
    void wait() const { WaitForSingleObject(done, INFINITE); }
};

// The core library's frame sink.
struct Producer {
    // Must stay the first member, because `of()` casts the table's object pointer back to the
    // enclosing `Producer`.
    MessagingVideo_Producer object{&kTable};
    int releases = 0;
    struct Push {
        uint32_t width, height, pitch;
        const uint8_t* data;
        bool operator==(const Push&) const = default;
    };
    std::vector<Push> pushes;

    static Producer* of(MessagingVideo_Producer* self) { return reinterpret_cast<Producer*>(self); }
    static void release(MessagingVideo_Producer* self) { ++of(self)->releases; }
    // Returns success without recording, so a frame pushed in this format would be missing from
    // `pushes`.
    static int32_t pushYuy2(MessagingVideo_Producer*, uint32_t, uint32_t, uint32_t, const uint8_t*) { return 0; }
    static int32_t pushBgra(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t pitch,
                            const uint8_t* data)
    {
        of(self)->pushes.push_back({width, height, pitch, data});
        return 0;
    }
    static constexpr MessagingVideo_ProducerTable kTable{&release, &pushYuy2, nullptr, &pushBgra};
};

// ---- The fake capture backend -------------------------------------------------

struct FakeItem : gc::CaptureItem {
    gc::CaptureSize current{640, 480};
    // Makes `size()` throw as a vanished item might; it can be switched on between calls to fail
    // an item that worked before.
    bool failSize = false;
    gc::CaptureSize size() override
    {
        if (failSize)
            throw gc::PlatformError(E_FAIL, "size unreadable");
        return current;
    }
};

// Each frame counts itself in on construction and out on destruction, through a counter owned by
// the `FakeFrames` that made it. A count of 0 after the handler has run proves that it kept no
// frame, even when it left by an exception.
struct FakeFrame : gc::CaptureFrame {
    gc::CaptureSize frameSize;
    int* alive;
    FakeFrame(gc::CaptureSize size, int* counter) : frameSize(size), alive(counter) { ++*alive; }
    ~FakeFrame() override { --*alive; }
    gc::CaptureSize size() override { return frameSize; }
};

struct FakeStaging : gc::StagingTexture {
    gc::CaptureSize size;
    // Goes up on a map and down on an unmap, so it is 0 when this texture's calls are balanced.
    int mapped = 0;
    std::vector<uint8_t> pixels;
};

// Frames waiting in the pool; what is done with them is counted.
struct FakeFrames : gc::FrameAccess {
    // A queued frame; `failCopy` makes its copy a platform error, `throwOther`
    // another failure.
    struct Queued {
        gc::CaptureSize size;
        bool failCopy = false;
        bool throwOther = false;
    };
    std::deque<Queued> queue;
    std::vector<gc::CaptureSize> stagingsMade;
    int framesAlive = 0;
    int maps = 0;
    int unmaps = 0;
    // Overwritten for each frame taken from the queue, so it applies to the latest frame only and
    // needs no reset.
    bool lastThrowsOther = false;

    // An empty queue gives null, the case of a frame arrival with nothing left in the pool.
    // Otherwise the failure flags are read from the front entry before it is popped, and are kept
    // in members until `copyAndMap` is called for that frame.
    std::unique_ptr<gc::CaptureFrame> nextFrame() override
    {
        if (queue.empty())
            return nullptr;
        lastThrowsOther = queue.front().throwOther;
        const bool failCopy = queue.front().failCopy;
        auto frame = std::make_unique<FakeFrame>(queue.front().size, &framesAlive);
        queue.pop_front();
        if (failCopy)
            nextCopyFails = true;
        return frame;
    }
    std::unique_ptr<gc::StagingTexture> makeStaging(gc::CaptureSize size) override
    {
        // Recorded in order, so a case can see when the provider made a new texture and when it
        // reused the last one.
        stagingsMade.push_back(size);
        auto staging = std::make_unique<FakeStaging>();
        staging->size = size;
        // Rows longer than 4 × width, as a driver may give them.
        staging->pixels.resize(size_t(pitchOf(size)) * size.height);
        return staging;
    }
    // All three failures are thrown before `maps` goes up, so a failed copy must not be followed
    // by an unmap. The size check enforces the rule that the staging texture has to match the
    // frame: a provider that kept a 4 × 2 texture for a 6 × 3 frame would end up in the
    // `logic_error`.
    gc::MappedFrame copyAndMap(gc::CaptureFrame& frame, gc::StagingTexture& staging) override
    {
        auto& target = static_cast<FakeStaging&>(staging);
        if (lastThrowsOther)
            throw std::runtime_error("not a platform error");
        // The exchange clears the flag as it reads it, so one bad frame fails one copy and the
        // next goes through.
        if (std::exchange(nextCopyFails, false))
            throw gc::PlatformError(DXGI_ERROR_DEVICE_REMOVED, "device removed");
        if (!(target.size == frame.size()))
            throw std::logic_error("copy between textures of different sizes");
        ++maps;
        ++target.mapped;
        return {pitchOf(target.size), target.pixels.data()};
    }
    void unmap(gc::StagingTexture& staging) override
    {
        ++unmaps;
        --static_cast<FakeStaging&>(staging).mapped;
    }
    // The 64 extra bytes make the pitch differ from the packed row: width 4 gives 80 instead of
    // 16, width 6 gives 88 instead of 24. A provider that worked out the pitch from the width
    // would fail the checks.
    static uint32_t pitchOf(gc::CaptureSize size) { return size.width * 4 + 64; }

    bool nextCopyFails = false;
};

// One capture as the backend opens it. The case drives it by calling `onFrame` and `onClosed`
// itself, in place of the system's events.
struct FakeRun : gc::CaptureRun {
    std::shared_ptr<FakeFrames> access = std::make_shared<FakeFrames>();
    std::function<void()> onFrame;
    std::function<void()> onClosed;
    bool failSubscribe = false;
    bool failStart = false;
    // Both counters live in the backend, so they can still be read after the session has destroyed
    // this run.
    int* stops;
    int* runsAlive;
    FakeRun(int* stopCounter, int* aliveCounter) : stops(stopCounter), runsAlive(aliveCounter) { ++*runsAlive; }
    ~FakeRun() override { --*runsAlive; }

    std::shared_ptr<gc::FrameAccess> frames() override { return access; }
    // The handlers are stored before the failure is thrown, so a failed subscription leaves them
    // inside the run. Whatever they captured is then freed only when the run is destroyed.
    void subscribe(std::function<void()> frame, std::function<void()> closed) override
    {
        onFrame = std::move(frame);
        onClosed = std::move(closed);
        if (failSubscribe)
            throw std::runtime_error("no subscription");
    }
    void startCapture() override
    {
        if (failStart)
            throw gc::PlatformError(E_ACCESSDENIED, "capture refused");
    }
    // Clearing the handlers destroys what they captured, which is how the producer can be released
    // by a stop, before the session is freed.
    void stop() override
    {
        ++*stops;
        onFrame = nullptr;
        onClosed = nullptr;
    }
};

struct FakeBackend : gc::CaptureBackend {
    bool isSupported = true;
    bool apartmentFails = false;
    // Has to be set in a case whose pick is reached, since calling an empty `std::function`
    // throws. It runs on the picker thread and may throw to stand for a failing picker.
    std::function<gc::PickResult()> pickOutcome;
    // Set when the picker thread leaves its apartment, which can be after the callback;
    // manual-reset, so a late waiter still gets through.
    HANDLE left = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    LONG enters = 0;
    LONG leaves = 0;
    LONG picks = 0;
    void* pickOwner = nullptr;
    DWORD pickThread = 0;
    // What the next open does: nothing special, or fail.
    enum class OpenFailure { None, Platform, Other, Subscribe, Start } openFailure = OpenFailure::None;
    std::vector<gc::CaptureSize> openedAt;
    // Not owned: the caller of `open` holds the run, so this pointer is good only while that
    // caller keeps it.
    FakeRun* lastRun = nullptr;
    int stops = 0;
    int runsAlive = 0;

    ~FakeBackend() override { CloseHandle(left); }

    bool supported() override { return isSupported; }
    // The entry is counted even when it fails, but only a successful one may be paired with
    // `leaveApartment`.
    bool enterApartment(std::string& error) override
    {
        InterlockedIncrement(&enters);
        if (apartmentFails) {
            error = "no apartment";
            return false;
        }
        return true;
    }
    void leaveApartment() override
    {
        InterlockedIncrement(&leaves);
        SetEvent(left);
    }
    gc::PickResult pick(void* owner) override
    {
        // Count, owner and thread are noted before the outcome runs, so they are there to check
        // even when it throws.
        InterlockedIncrement(&picks);
        pickOwner = owner;
        pickThread = GetCurrentThreadId();
        return pickOutcome();
    }
    std::unique_ptr<gc::CaptureRun> open(gc::CaptureItem&, gc::CaptureSize size) override
    {
        // The size is noted before a failure can be thrown, so a refused open is recorded too.
        openedAt.push_back(size);
        if (openFailure == OpenFailure::Platform)
            throw gc::PlatformError(E_OUTOFMEMORY, "no device");
        if (openFailure == OpenFailure::Other)
            throw std::runtime_error("pool refused");
        auto run = std::make_unique<FakeRun>(&stops, &runsAlive);
        run->failSubscribe = openFailure == OpenFailure::Subscribe;
        run->failStart = openFailure == OpenFailure::Start;
        lastRun = run.get();
        return run;
    }
};

// Never used as a window; its value is only compared, to show that the owner reaches the picker
// unchanged.
void* const kMainWindow = reinterpret_cast<void*>(0x1234);

// Selects through the registered object's table, as the core library does.
void selectThrough(gc::ScreencastGraphics& provider, Pick& pick)
{
    MessagingVideo_Screencast* object = provider.object();
    object->table->select(object, &pick, &Pick::onDevice, &Pick::onCancel);
}

// A device over `item` as `on_device` would hand it.
MessagingVideo_Device* deviceOf(const std::shared_ptr<FakeBackend>& backend, const std::shared_ptr<FakeItem>& item)
{
    return gc::ScreencastDevice::makeObject(std::make_unique<gc::ScreencastDevice>(backend, item));
}

// ---- Cases ------------------------------------------------------------------

void unsupportedCancelsAtOnce()
{
    // No `pickOutcome` is set, as the provider must give up before it gets as far as the picker.
    auto backend = std::make_shared<FakeBackend>();
    backend->isSupported = false;
    gc::ScreencastGraphics provider(backend, kMainWindow);
    Pick pick;
    selectThrough(provider, pick);
    // Before select returned, on this thread, and no picker started.
    WIN32_CHECK_EQUAL(pick.cancels, LONG(1));
    WIN32_CHECK_EQUAL(pick.devices, LONG(0));
    WIN32_CHECK_EQUAL(pick.callbackThread, GetCurrentThreadId());
    WIN32_CHECK_EQUAL(backend->enters, LONG(0));
    WIN32_CHECK(takeLines() ==
                (std::vector<std::pair<int, std::string>>{{0, "Screencast: GraphicsCapture not supported on this OS"}}));
}

void pickOutcomesReachOneCallback()
{
    struct Row {
        const char* name;
        std::function<gc::PickResult()> outcome;
        bool device;
        const char* line; // nullptr: none
    };
    // The three endings without an item cancel silently, and only exceptions are logged. The two
    // kinds get different prefixes, "picker error" for the platform's and "picker exception" for
    // others, followed by the exception's text.
    const Row rows[] = {
        {"chosen item",
         [] { return gc::PickResult{gc::PickResult::Status::Completed, std::make_shared<FakeItem>()}; }, true,
         nullptr},
        {"closed without a choice", [] { return gc::PickResult{gc::PickResult::Status::Completed, nullptr}; }, false,
         nullptr},
        {"canceled", [] { return gc::PickResult{gc::PickResult::Status::Canceled, nullptr}; }, false, nullptr},
        {"ended in error", [] { return gc::PickResult{gc::PickResult::Status::Error, nullptr}; }, false, nullptr},
        {"platform error",
         []() -> gc::PickResult { throw gc::PlatformError(E_ACCESSDENIED, "Access is denied."); }, false,
         "Screencast: picker error: Access is denied."},
        {"other failure", []() -> gc::PickResult { throw std::runtime_error("bad state"); }, false,
         "Screencast: picker exception: bad state"},
    };
    for (const Row& row : rows) {
        auto backend = std::make_shared<FakeBackend>();
        backend->pickOutcome = row.outcome;
        gc::ScreencastGraphics provider(backend, kMainWindow);
        Pick pick;
        selectThrough(provider, pick);
        pick.wait();
        // A second wait is needed because the callback may run before the thread leaves its
        // apartment; without it the check of `leaves` could still read 0.
        WaitForSingleObject(backend->left, INFINITE);
        const std::string where = std::string(" (") + row.name + ")";
        // The sum catches both a pick that ends in two callbacks and one of the wrong kind
        // together with the next check.
        WIN32_CHECK_EQUAL(pick.devices + pick.cancels, LONG(1));
        WIN32_CHECK_EQUAL(pick.devices == 1, row.device);
        // On the picker thread, in its apartment, owned by the main window.
        WIN32_CHECK(pick.callbackThread != GetCurrentThreadId());
        WIN32_CHECK_EQUAL(pick.callbackThread, backend->pickThread);
        WIN32_CHECK_EQUAL(backend->pickOwner, kMainWindow);
        WIN32_CHECK_EQUAL(backend->enters, LONG(1));
        WIN32_CHECK_EQUAL(backend->leaves, LONG(1));
        const auto lines = takeLines();
        if (row.line == nullptr)
            WIN32_CHECK(lines.empty());
        else
            WIN32_CHECK(lines == (std::vector<std::pair<int, std::string>>{{0, row.line}}));
        if (pick.device != nullptr) {
            MessagingVideo_Device* device = pick.device;
            WIN32_CHECK_EQUAL(std::string(device->table->name(device)), std::string("screencast"));
            device->table->free(device);
        }
        // The checks do not name the row, so it is printed when one has failed.
        if (win32_check::caseFailed())
            std::printf("  in row%s\n", where.c_str());
    }
}

void apartmentFailureCancels()
{
    auto backend = std::make_shared<FakeBackend>();
    backend->apartmentFails = true;
    // A pick made in spite of the failure would succeed and deliver a device, so the mistake could
    // not pass as a cancel.
    backend->pickOutcome = [] { return gc::PickResult{gc::PickResult::Status::Completed, std::make_shared<FakeItem>()}; };
    gc::ScreencastGraphics provider(backend, nullptr);
    Pick pick;
    selectThrough(provider, pick);
    pick.wait();
    WIN32_CHECK_EQUAL(pick.cancels, LONG(1));
    WIN32_CHECK_EQUAL(backend->picks, LONG(0));
    // An apartment that was never entered must not be left, or the enter and leave calls would be
    // unbalanced.
    WIN32_CHECK_EQUAL(backend->leaves, LONG(0));
    WIN32_CHECK(takeLines() ==
                (std::vector<std::pair<int, std::string>>{{0, "Screencast: picker error: no apartment"}}));
}

void formatsFollowTheItem()
{
    auto backend = std::make_shared<FakeBackend>();
    auto item = std::make_shared<FakeItem>();
    MessagingVideo_Device* device = deviceOf(backend, item);
    // A nonzero start value, so a call that did not write the count would be noticed.
    uintptr_t count = 99;
    const MessagingVideo_Format* formats = device->table->formats(device, &count);
    WIN32_CHECK_EQUAL(count, uintptr_t(1));
    WIN32_CHECK(count == 1 && formats[0].width == 640 && formats[0].height == 480 &&
                formats[0].format == MESSAGING_VIDEO_FORMAT_BGRA);
    // The size changes after the first listing, so a device that kept its first answer would still
    // give 640 × 480. The returned pointer is fetched again and the old one is not used.
    item->current = {1024, 700};
    formats = device->table->formats(device, &count);
    WIN32_CHECK(count == 1 && formats[0].width == 1024 && formats[0].height == 700);
    // An unreadable size gives an empty list and no exception through the table; the returned
    // pointer is not looked at.
    item->failSize = true;
    device->table->formats(device, &count);
    WIN32_CHECK_EQUAL(count, uintptr_t(0));
    device->table->free(device);
}

// Frames of changing sizes: the staging texture is made for the first, kept
// while the size stays, made anew when it changes; rows keep the staging
// texture's pitch; a platform error drops one frame and the next comes.
void framesThroughTheStagingTexture()
{
    auto backend = std::make_shared<FakeBackend>();
    auto item = std::make_shared<FakeItem>();
    item->current = {4, 2};
    MessagingVideo_Device* device = deviceOf(backend, item);
    Producer producer;
    // The requested format is not used: the item's size is.
    MessagingVideo_Session* session = device->table->start(device, {1920, 1080, 1}, &producer.object);
    WIN32_CHECK(session != nullptr);
    WIN32_CHECK(backend->openedAt == (std::vector<gc::CaptureSize>{{4, 2}}));
    WIN32_CHECK(takeLines() == (std::vector<std::pair<int, std::string>>{{2, "Screencast: start capture 4x2"}}));
    FakeRun* run = backend->lastRun;
    // Calling an empty handler below would throw, so the case ends here with a plain failure.
    if (run == nullptr || !run->onFrame)
        return win32_check::fail(__FILE__, __LINE__, "no frame handler subscribed");
    FakeFrames& frames = *run->access;

    // The first 4 × 2 frame makes a texture and the second reuses it; the 6 × 3 frame makes
    // another. The next one's copy fails, and the frame after it still uses that texture, so an
    // error does not discard it. Going back to 4 × 2 makes a third. Six frames thus give three
    // textures and five pushes.
    frames.queue = {{{4, 2}}, {{4, 2}}, {{6, 3}}, {{6, 3}, true}, {{6, 3}}, {{4, 2}}};
    for (int arrival = 0; arrival < 7; ++arrival) // the last finds no frame
        run->onFrame();
    WIN32_CHECK(frames.stagingsMade == (std::vector<gc::CaptureSize>{{4, 2}, {6, 3}, {4, 2}}));
    WIN32_CHECK_EQUAL(producer.pushes.size(), size_t(5));
    const uint32_t pitches[] = {FakeFrames::pitchOf({4, 2}), FakeFrames::pitchOf({6, 3})};
    const std::pair<uint32_t, uint32_t> sizes[] = {{4, 2}, {4, 2}, {6, 3}, {6, 3}, {4, 2}};
    // Bounded by both counts, so a wrong number of pushes cannot read past either array.
    for (size_t i = 0; i < producer.pushes.size() && i < 5; ++i) {
        WIN32_CHECK_EQUAL(producer.pushes[i].width, sizes[i].first);
        WIN32_CHECK_EQUAL(producer.pushes[i].height, sizes[i].second);
        WIN32_CHECK_EQUAL(producer.pushes[i].pitch, sizes[i].first == 4 ? pitches[0] : pitches[1]);
        WIN32_CHECK(producer.pushes[i].data != nullptr);
    }
    // Five and not six: the failed copy threw before it was mapped, and each frame that was mapped
    // was also unmapped.
    WIN32_CHECK_EQUAL(frames.maps, 5);
    WIN32_CHECK_EQUAL(frames.unmaps, 5);
    WIN32_CHECK_EQUAL(frames.framesAlive, 0);
    WIN32_CHECK(takeLines() == (std::vector<std::pair<int, std::string>>{{0, "Screencast: frame error: device removed"}}));

    // A failure that is not the platform's leaves the handler (the system
    // gets it as the handler's error code).
    frames.queue = {{{4, 2}, false, true}};
    bool thrown = false;
    try {
        run->onFrame();
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    WIN32_CHECK(thrown);
    // The frame is destroyed while the exception unwinds, so this path leaks none either.
    WIN32_CHECK_EQUAL(frames.framesAlive, 0);

    // The item closing is only logged.
    run->onClosed();
    WIN32_CHECK(takeLines() == (std::vector<std::pair<int, std::string>>{{2, "Screencast: capture item closed"}}));
    WIN32_CHECK_EQUAL(producer.releases, 0);

    // Stop twice, then free: the run is stopped once, the handler goes with
    // its subscription and the producer with it.
    session->table->stop(session);
    session->table->stop(session);
    WIN32_CHECK_EQUAL(backend->stops, 1);
    WIN32_CHECK_EQUAL(producer.releases, 1);
    session->table->free(session);
    WIN32_CHECK_EQUAL(backend->stops, 1);
    // The run is gone by now, so `run` and `frames` must not be used from here on.
    WIN32_CHECK_EQUAL(backend->runsAlive, 0);
    WIN32_CHECK_EQUAL(producer.releases, 1);
    device->table->free(device);
}

void startFailuresGiveAnEmptySession()
{
    using F = FakeBackend::OpenFailure;
    struct Row {
        F failure;
        bool sizeFails;
        const char* line;
    };
    // The first four rows fail ever later: in `open`, in the subscription, in the start. The last
    // fails earlier than all of them, while the item's size is read, before `open` is called.
    const Row rows[] = {
        {F::Platform, false, "Screencast: WinRT error starting capture: no device"},
        {F::Other, false, "Screencast: exception starting capture: pool refused"},
        {F::Subscribe, false, "Screencast: exception starting capture: no subscription"},
        {F::Start, false, "Screencast: WinRT error starting capture: capture refused"},
        {F::None, true, "Screencast: WinRT error starting capture: size unreadable"},
    };
    for (const Row& row : rows) {
        // A fresh backend for each row, so its counters start from 0 and nothing carries over.
        auto backend = std::make_shared<FakeBackend>();
        backend->openFailure = row.failure;
        auto item = std::make_shared<FakeItem>();
        item->failSize = row.sizeFails;
        MessagingVideo_Device* device = deviceOf(backend, item);
        Producer producer;
        MessagingVideo_Session* session = device->table->start(device, {0, 0, 0}, &producer.object);
        // The producer is let go before start returns; a session is given.
        WIN32_CHECK(session != nullptr);
        WIN32_CHECK_EQUAL(producer.releases, 1);
        // For the `Subscribe` and `Start` rows a run was made; it has to be destroyed before start
        // returns, and the handlers holding the producer go with it.
        WIN32_CHECK_EQUAL(backend->runsAlive, 0);
        auto lines = takeLines();
        // The start line contains the size, so it is logged only when the size could be read. The
        // emptiness test matters because erasing from an empty vector is undefined.
        if (!row.sizeFails && !lines.empty())
            lines.erase(lines.begin()); // the start line
        WIN32_CHECK(lines == (std::vector<std::pair<int, std::string>>{{0, row.line}}));
        session->table->stop(session);
        session->table->stop(session);
        session->table->free(session);
        // An empty session has nothing to stop, and a run that failed to start is destroyed
        // without `stop()` being called.
        WIN32_CHECK_EQUAL(backend->stops, 0);
        WIN32_CHECK_EQUAL(producer.releases, 1);
        device->table->free(device);
    }
}

// Wine has no graphics capture: the system's backend says so and the pick
// ends in one cancel.
void systemBackendUnderWine()
{
    gc::ScreencastGraphics provider(gc::makeSystemCaptureBackend(), nullptr);
    Pick pick;
    selectThrough(provider, pick);
    // Works for either way the pick can end, inside select or later on the picker thread, because
    // the event stays set.
    pick.wait();
    WIN32_CHECK_EQUAL(pick.cancels, LONG(1));
    WIN32_CHECK_EQUAL(pick.devices, LONG(0));
    const auto lines = takeLines();
    WIN32_CHECK_EQUAL(lines.size(), size_t(1));
    if (!lines.empty()) {
        std::printf("  logged: %s\n", lines[0].second.c_str());
        WIN32_CHECK_EQUAL(lines[0].first, 0);
        // Two answers are accepted: the backend reports no support, or the picker thread fails
        // with a platform error. The text after that prefix is left open; `rfind` with position 0
        // tests only the start of the line.
        WIN32_CHECK(lines[0].second == "Screencast: GraphicsCapture not supported on this OS" ||
                    lines[0].second.rfind("Screencast: picker error: ", 0) == 0);
    }
}

} // namespace

int main()
{
    // Must come before the sink is set, because `recordLine` enters this lock on its first call.
    InitializeCriticalSection(&logLock);
    lynthorn::LogLine::setSink(&recordLine);
    return win32_check::runCases({
        {"without graphics capture the pick is cancelled before select returns", unsupportedCancelsAtOnce},
        {"each pick outcome reaches exactly one callback from the picker thread", pickOutcomesReachOneCallback},
        {"a picker thread without its apartment cancels", apartmentFailureCancels},
        {"a device's one format is its item's size now", formatsFollowTheItem},
        {"frames go through a staging texture made anew on a size change", framesThroughTheStagingTexture},
        {"a failed start gives an empty session and lets the producer go", startFailuresGiveAnEmptySession},
        {"the system's backend under Wine cancels the pick once", systemBackendUnderWine},
    });
}
