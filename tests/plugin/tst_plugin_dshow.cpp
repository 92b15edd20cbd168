// The DirectShow camera driver as a Windows program under Wine: the sample
// grabber's callback hands whole frames to the producer and drops short
// samples, and the camera listing runs (Wine has no camera here: an empty
// list, and nothing logged).
#include "plugin/capture/dshow_camera_driver.h"
#include "plugin/entry/log_line.h"
#include "tests/support/win32_check.h"

#include <windows.h>

#include <dshow.h>
#include <qedit.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Filled by the sink that `main` installs; a case that checks it clears it first.
std::vector<std::pair<int, std::string>> loggedLines;
void recordLine(int32_t level, const char* text)
{
    loggedLines.emplace_back(level, text);
}

// `object` has to stay the first member, since `of()` casts the pointer the driver hands back
// straight to the `Producer` around it.
struct Producer {
    MessagingVideo_Producer object{&kTable};
    int releases = 0;
    struct Push {
        uint32_t width, height, stride;
        // Only the address is kept, not the bytes, so a case can tell whether the frame was passed
        // on without a copy.
        const uint8_t* data;
    };
    std::vector<Push> pushes;

    static Producer* of(MessagingVideo_Producer* self) { return reinterpret_cast<Producer*>(self); }
    static void release(MessagingVideo_Producer* self) { ++of(self)->releases; }
    static int32_t pushYuy2(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t stride,
                            const uint8_t* data)
    {
        of(self)->pushes.push_back({width, height, stride, data});
        return 0;
    }
    // Accepts the frame without recording it, so a frame sent in the wrong format shows up as a
    // missing push.
    static int32_t pushBgra(MessagingVideo_Producer*, uint32_t, uint32_t, uint32_t, const uint8_t*) { return 0; }
    static constexpr MessagingVideo_ProducerTable kTable{&release, &pushYuy2, nullptr, &pushBgra};
};

// Samples of a 4 × 3 YUY2 frame (24 bytes): whole or longer ones are handed
// over, shorter or missing ones dropped.
void shortSamplesAreDropped()
{
    Producer producer;
    ISampleGrabberCB* callback =
        lynthorn::makeDShowFrameCallback(messaging::video::VideoProducer(&producer.object), 4, 3);
    std::vector<BYTE> buffer(64, 0x80);
    struct Row {
        BYTE* buffer;
        long length;
        bool pushed;
    };
    // A frame needs 4 × 3 × 2 = 24 bytes. The rows sit on both sides of that limit: 24 passes and
    // 23 does not, zero and negative lengths are dropped, 64 is accepted, and a null buffer is
    // dropped although its length would do.
    const Row rows[] = {
        {buffer.data(), 24, true}, {buffer.data(), 23, false}, {buffer.data(), 0, false},
        {buffer.data(), -1, false}, {buffer.data(), 64, true},  {nullptr, 24, false},
    };
    size_t expected = 0;
    for (const Row& row : rows) {
        // A dropped sample still answers `S_OK`; only the push count tells it apart. `expected`
        // runs 1, 1, 1, 1, 2, 2 over the rows.
        WIN32_CHECK_EQUAL(callback->BufferCB(0.0, row.buffer, row.length), S_OK);
        expected += row.pushed ? 1 : 0;
        WIN32_CHECK_EQUAL(producer.pushes.size(), expected);
    }
    for (const Producer::Push& push : producer.pushes) {
        WIN32_CHECK_EQUAL(push.width, 4u);
        WIN32_CHECK_EQUAL(push.height, 3u);
        // Two bytes per pixel make a row of 4 × 2 = 8 bytes, also for the 64-byte sample, whose
        // extra length must not change the stride.
        WIN32_CHECK_EQUAL(push.stride, 8u);
        WIN32_CHECK(push.data == buffer.data());
    }
    // The callback holds the producer across all samples, dropped ones included, and lets it go
    // once, when its own last reference is released.
    WIN32_CHECK_EQUAL(producer.releases, 0);
    callback->Release();
    WIN32_CHECK_EQUAL(producer.releases, 1);
}

void listingWithoutACamera()
{
    loggedLines.clear();
    lynthorn::DShowDriver driver;
    MessagingVideo_Driver* object = driver.object();
    // Starts at a value the listing cannot be expected to give, so a call that leaves the count
    // untouched fails the check.
    uintptr_t count = 99;
    object->table->devices(object, &count);
    WIN32_CHECK_EQUAL(count, uintptr_t(0));
    WIN32_CHECK_EQUAL(loggedLines.size(), size_t(0));
    for (const auto& line : loggedLines)
        std::printf("  logged: %s\n", line.second.c_str());
}

} // namespace

int main()
{
    // Set before the cases run, because the listing case relies on the sink to prove that nothing
    // was logged.
    lynthorn::LogLine::setSink(&recordLine);
    return win32_check::runCases({
        {"a sample shorter than a frame is dropped", shortSamplesAreDropped},
        {"the camera listing runs and finds none", listingWithoutACamera},
    });
}
