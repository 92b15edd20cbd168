// The camera driver over a fake device layer: which nodes are cameras and
// how they are named, the YUYV sizes they list, a capture's frames, its
// stop and free, and the failures a start logs.

#include "plugin/capture/fake_v4l2_io.h"
#include "plugin/capture/v4l2_camera_driver.h"
#include "plugin/entry/log_line.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <linux/videodev2.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using lynthorn::FakeV4l2Io;

namespace v4l2_camera_test {

// Held around each access to s_cameraLines, so a line logged from another thread cannot race with
// a test that clears or reads the list.
std::mutex s_cameraLinesMutex;
std::vector<std::string> s_cameraLines;

// The sink that init installs. It copies the text into a string, so the pointer only has to be
// valid during the call.
void recordCameraLine(int32_t, const char* text)
{
    const std::lock_guard lock(s_cameraLinesMutex);
    s_cameraLines.emplace_back(text);
}

// Returns a copy made under the lock, so a test can compare the lines while logging goes on.
std::vector<std::string> cameraLines()
{
    const std::lock_guard lock(s_cameraLinesMutex);
    return s_cameraLines;
}

// A core library's frame sink that counts what it gets.
struct FrameSink {
    // Must stay the first member: of() casts the address of this object straight back to the
    // FrameSink around it.
    MessagingVideo_Producer object{&kTable};
    std::atomic<int> released = 0;
    std::atomic<int> frames = 0;
    // Latches once a frame arrives after release, so a late push is still seen when the test
    // checks at the end.
    std::atomic<bool> releasedBeforeLastFrame = false;
    std::mutex mutex;
    uint32_t width = 0, height = 0, stride = 0;
    std::vector<uint8_t> firstRow;

    static FrameSink* of(MessagingVideo_Producer* self) { return reinterpret_cast<FrameSink*>(self); }
    static void release(MessagingVideo_Producer* self) { ++of(self)->released; }
    static int32_t pushYuy2(MessagingVideo_Producer* self, uint32_t width, uint32_t height, uint32_t stride,
                            const uint8_t* frame)
    {
        FrameSink* producer = of(self);
        if (producer->released > 0)
            producer->releasedBeforeLastFrame = true;
        const std::lock_guard lock(producer->mutex);
        producer->width = width;
        producer->height = height;
        producer->stride = stride;
        // Copies one whole row, padding included, so the frame must hold at least stride bytes.
        // The copy outlives the driver's buffer.
        producer->firstRow.assign(frame, frame + stride);
        // Counted last, after the size and row are stored, so a test that has seen the count rise
        // finds them filled in.
        ++producer->frames;
        return 0;
    }
    static int32_t pushBgra(MessagingVideo_Producer*, uint32_t, uint32_t, uint32_t, const uint8_t*) { return 0; }
    // Filled by position, so the order must match the table's fields. The third entry is null and
    // must not be called in these tests.
    static constexpr MessagingVideo_ProducerTable kTable{&release, &pushYuy2, nullptr, &pushBgra};
};

FakeV4l2Io::Camera describedCamera(std::string node, std::string card, std::vector<FakeV4l2Io::Format> formats)
{
    // Fields not set here keep their defaults; a test changes the ones it needs on the returned
    // value.
    FakeV4l2Io::Camera made;
    made.node = std::move(node);
    made.card = std::move(card);
    made.formats = std::move(formats);
    return made;
}

std::vector<MessagingVideo_Format> cameraFormats(MessagingVideo_Device* device)
{
    // The odd starting value shows up a formats call that never writes the count, which a zero
    // would let pass as an empty list.
    uintptr_t count = 99;
    const MessagingVideo_Format* list = device->table->formats(device, &count);
    return {list, list + count};
}

// Polls every 5 ms and checks before it looks at the clock, so a condition that already holds
// returns at once. The steady clock keeps the limit unaffected by changes to the system time.
bool waitForCondition(const std::function<bool()>& check, int ms = 3000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!check()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace v4l2_camera_test

using namespace v4l2_camera_test;

// Each test hands a FakeV4l2Io to the driver or device and keeps its own shared pointer to it, so
// that it can still read the fake's counters for open descriptors, streams and mapped buffers
// after everything is freed.
class V4l2CameraTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test runs init before each test function and each data row, so no case sees the lines
        // of the one before.
        lynthorn::LogLine::setSink(&recordCameraLine);
        const std::lock_guard lock(s_cameraLinesMutex);
        s_cameraLines.clear();
    }
    void cleanupTestCase() { lynthorn::LogLine::setSink(nullptr); }

    // Cameras are the nodes that capture video; each keeps its card name
    // (two of one name both listed, Cyrillic intact) and is bound by its
    // stable path when it has one. Metadata nodes and nodes that cannot be
    // opened are left out.
    void devicesAreTheCapturingNodes()
    {
        auto second = describedCamera("/dev/video2", "Камера USB", {});
        second.byPath = "/dev/v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index0";
        auto metadata = describedCamera("/dev/video1", "Integrated Camera", {});
        // Replaces the capability set with one that has no video capture flag, which is what must
        // keep this node out of the list.
        metadata.capabilities = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
        auto busy = describedCamera("/dev/video4", "Busy", {});
        busy.broken = true;
        auto io = std::make_shared<FakeV4l2Io>(std::vector{describedCamera("/dev/video0", "Integrated Camera", {}), metadata,
                                                           second, describedCamera("/dev/video3", "Integrated Camera", {}),
                                                           busy});
        lynthorn::V4l2Driver driver(io);
        MessagingVideo_Driver* object = driver.object();
        uintptr_t count = 0;
        MessagingVideo_Device** devices = object->table->devices(object, &count);
        // Five nodes go in; the metadata node and the broken one drop out.
        QCOMPARE(count, uintptr_t(3));
        std::vector<std::pair<std::string, std::string>> named;
        for (uintptr_t index = 0; index < count; ++index)
            named.emplace_back(devices[index]->table->name(devices[index]),
                               lynthorn::V4l2Device::of(devices[index])->displayName());
        const std::vector<std::pair<std::string, std::string>> expected{
            {"Integrated Camera", "/dev/video0"},
            {"Камера USB", "/dev/v4l/by-path/pci-0000:00:14.0-usb-0:2:1.0-video-index0"},
            {"Integrated Camera", "/dev/video3"},
        };
        QVERIFY(named == expected);
        // Listing has to open nodes to query them, and must close each again, including those it
        // rejects.
        QCOMPARE(io->openDescriptors(), 0);

        // A second listing replaces the array; the devices of the first
        // stay usable until each is freed.
        MessagingVideo_Device* kept = devices[1];
        // Copied out first, because the next devices call replaces the array that devices points
        // to.
        const std::vector<MessagingVideo_Device*> others{devices[0], devices[2]};
        MessagingVideo_Device** again = object->table->devices(object, &count);
        QCOMPARE(count, uintptr_t(3));
        QCOMPARE(std::string(kept->table->name(kept)), std::string("Камера USB"));
        for (uintptr_t index = 0; index < count; ++index)
            again[index]->table->free(again[index]);
        // Each listing makes its own device objects, so the three from the first are freed
        // separately from the three in again.
        kept->table->free(kept);
        for (MessagingVideo_Device* device : others)
            device->table->free(device);
        // Leaving out a node that cannot be opened is not logged.
        QVERIFY(cameraLines().empty());
    }

    // YUYV sizes once each in the order first met, heights positive;
    // sizes with a zero side and sizes offered only in another pixel
    // format are left out; a stepwise range gives its ends.
    void formatsAreTheYuyvSizes()
    {
        auto io = std::make_shared<FakeV4l2Io>(std::vector{
            describedCamera("/dev/video0", "A",
                   {{V4L2_PIX_FMT_MJPEG, {{1920, 1080}, {640, 480}}},
                    {V4L2_PIX_FMT_YUYV, {{640, 480}, {1280, 720}, {640, 480}, {0, 480}}}}),
            describedCamera("/dev/video1", "B", {{V4L2_PIX_FMT_YUYV, {{160, 120, 1920, 1080}}}}),
            describedCamera("/dev/video2", "C", {{V4L2_PIX_FMT_MJPEG, {{640, 480}}}}),
        });
        lynthorn::V4l2Driver driver(io);
        uintptr_t count = 0;
        MessagingVideo_Device** devices = driver.object()->table->devices(driver.object(), &count);
        QCOMPARE(count, uintptr_t(3));
        const auto a = cameraFormats(devices[0]);
        // Of the four YUYV entries, the second 640x480 is a duplicate and 0x480 has no width,
        // which leaves 640x480 and 1280x720.
        QCOMPARE(a.size(), size_t(2));
        QVERIFY(a[0].width == 640 && a[0].height == 480 && a[0].format == MESSAGING_VIDEO_FORMAT_YUY2);
        QVERIFY(a[1].width == 1280 && a[1].height == 720 && a[1].format == MESSAGING_VIDEO_FORMAT_YUY2);
        const auto b = cameraFormats(devices[1]);
        QCOMPARE(b.size(), size_t(2));
        // The four numbers 160, 120, 1920, 1080 describe one range, listed as its smallest and its
        // largest size.
        QVERIFY(b[0].width == 160 && b[0].height == 120 && b[1].width == 1920 && b[1].height == 1080);
        // A camera with only MJPEG is still listed as a device, but with no formats.
        QVERIFY(cameraFormats(devices[2]).empty());
        for (uintptr_t index = 0; index < count; ++index)
            devices[index]->table->free(devices[index]);
        QCOMPARE(io->openDescriptors(), 0);
    }

    // A capture pushes whole frames with the driver's bytes per line;
    // `stop` twice stops the stream once, no frame arrives after it, and
    // `free` releases the producer once and everything the capture held.
    void captureStreamsUntilStopped()
    {
        auto cam = describedCamera("/dev/video0", "A", {{V4L2_PIX_FMT_YUYV, {{640, 480}}}});
        // 64 bytes more than the 640 * 2 = 1280 a packed row needs, so a stride worked out from
        // the width would fail the check below.
        cam.bytesPerLine = 1344;
        // One frame every 5 ms keeps the wait for three frames short and makes the pause after
        // stop span about ten frame times.
        cam.framesPerSecond = 200;
        auto io = std::make_shared<FakeV4l2Io>(std::vector{cam});
        lynthorn::V4l2Driver driver(io);
        uintptr_t count = 0;
        MessagingVideo_Device* device = driver.object()->table->devices(driver.object(), &count)[0];
        FrameSink producer;
        MessagingVideo_Session* session =
            device->table->start(device, {640, 480, MESSAGING_VIDEO_FORMAT_YUY2}, &producer.object);
        QVERIFY(session != nullptr);
        QVERIFY(waitForCondition([&] { return producer.frames >= 3; }));
        {
            // The capture is still running here and may be writing these fields.
            const std::lock_guard lock(producer.mutex);
            QCOMPARE(producer.width, 640u);
            QCOMPARE(producer.height, 480u);
            QCOMPARE(producer.stride, 1344u);
            uint8_t y, u, v;
            FakeV4l2Io::barColour(0, 640, y, u, v);
            // YUYV stores luma in byte 0 and U in byte 1, so the first two bytes identify the
            // colour at column 0.
            QCOMPARE(producer.firstRow[0], y);
            QCOMPARE(producer.firstRow[1], u);
        }
        QCOMPARE(cameraLines().front(), std::string("Start V4L2 video 640x480"));
        session->table->stop(session);
        // Read after stop has returned, so a frame pushed while it was stopping is counted and the
        // number must not move again.
        const int framesAtStop = producer.frames;
        session->table->stop(session);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        QCOMPARE(int(producer.frames), framesAtStop);
        QCOMPARE(io->streamsStopped(), 1);
        // Stopping keeps hold of the producer; only free gives it up.
        QCOMPARE(int(producer.released), 0);
        session->table->free(session);
        QCOMPARE(int(producer.released), 1);
        QVERIFY(!producer.releasedBeforeLastFrame);
        // Freeing a session that is already stopped must not stop the stream a second time.
        QCOMPARE(io->streamsStopped(), 1);
        QCOMPARE(io->mappedBuffers(), 0);
        QCOMPARE(io->openDescriptors(), 0);
        device->table->free(device);
        QCOMPARE(cameraLines().size(), size_t(1));
    }

    // Starts that cannot run: an unoffered size, a node that cannot be
    // opened. Each logs, releases the producer before `start` returns and
    // gives a session whose stop and free work and that sends nothing.
    void failedStartsGiveAnEmptySession_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::addColumn<std::vector<std::string>>("expected");
        QTest::newRow("size not offered")
            << false
            << std::vector<std::string>{"Start V4L2 video 800x600", "V4l2Device::start: requested format not found"};
        // This row asks for the same unoffered size, but opening fails first, so the format
        // message must not appear. 0x10 is 16, EBUSY on Linux.
        QTest::newRow("node busy") << true
                                   << std::vector<std::string>{"Start V4L2 video 800x600",
                                                               "V4L2: Device or resource busy (0x10)",
                                                               "Exception thrown when starting producer: V4L2 failure"};
    }
    void failedStartsGiveAnEmptySession()
    {
        QFETCH(bool, broken);
        QFETCH(std::vector<std::string>, expected);
        auto cam = describedCamera("/dev/video0", "A", {{V4L2_PIX_FMT_YUYV, {{640, 480}}}});
        cam.broken = broken;
        auto io = std::make_shared<FakeV4l2Io>(std::vector{cam});
        // Made directly, not through a listing, since a listing would leave out the broken node.
        MessagingVideo_Device* object =
            lynthorn::V4l2Device::makeObject(std::make_unique<lynthorn::V4l2Device>(io, "A", "/dev/video0"));
        FrameSink producer;
        MessagingVideo_Session* session =
            object->table->start(object, {800, 600, MESSAGING_VIDEO_FORMAT_YUY2}, &producer.object);
        // Failure shows in the log and the early release, not as a null session.
        QVERIFY(session != nullptr);
        QCOMPARE(int(producer.released), 1);
        QCOMPARE(cameraLines(), expected);
        // Both tables are kept so that the null calls below can still be made once the session is
        // freed.
        const MessagingVideo_SessionTable* sessionTable = session->table;
        const MessagingVideo_DeviceTable* deviceTable = object->table;
        session->table->stop(session);
        session->table->stop(session);
        session->table->free(session);
        // Still one: free must not release again a producer that start already released.
        QCOMPARE(int(producer.released), 1);
        QCOMPARE(int(producer.frames), 0);
        QCOMPARE(io->openDescriptors(), 0);
        // Null frees of either kind do nothing.
        sessionTable->free(nullptr);
        sessionTable->stop(nullptr);
        deviceTable->free(nullptr);
        object->table->free(object);
    }

    // A frame the driver reports shorter than stride × height is dropped,
    // never pushed.
    void shortFramesAreDropped()
    {
        auto cam = describedCamera("/dev/video0", "A", {{V4L2_PIX_FMT_YUYV, {{640, 480}}}});
        // One row short: 613120 bytes where 640 * 2 * 480 = 614400 are needed.
        cam.bytesUsed = 640 * 2 * 479;
        cam.framesPerSecond = 200;
        auto io = std::make_shared<FakeV4l2Io>(std::vector{cam});
        MessagingVideo_Device* object =
            lynthorn::V4l2Device::makeObject(std::make_unique<lynthorn::V4l2Device>(io, "A", "/dev/video0"));
        FrameSink producer;
        MessagingVideo_Session* session =
            object->table->start(object, {640, 480, MESSAGING_VIDEO_FORMAT_YUY2}, &producer.object);
        // No frame is expected, so there is no condition to wait for; 100 ms gives about twenty
        // frames the chance to be wrongly pushed.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Freed without a stop, so free itself has to end the running capture and release the
        // producer.
        session->table->free(session);
        // Shows that the stream did run, so the zero frames below come from dropping and not from
        // a failed start.
        QVERIFY(io->streamsStarted() == 1);
        QCOMPARE(int(producer.frames), 0);
        QCOMPARE(int(producer.released), 1);
        object->table->free(object);
    }

};

// The include after this line supplies the meta-object code that a Q_OBJECT class defined in a
// .cpp file needs.
MERVANTA_TEST_APPLESS_MAIN(V4l2CameraTest)
#include "tst_v4l2_camera.moc"
