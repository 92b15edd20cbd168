// The audio bridge through its C tables over fake endpoints: 48000 Hz mono
// packets, the packets that never reach the sink, the render stream's first
// buffer of silence; opening that returns before the endpoint does, a failing
// endpoint that logs and tries again after the wait (and says so less often
// when it keeps failing), close that ends the wait after a failure, close of null and from inside the
// sink; communications streams that reopen on every route change while plain
// streams never do.

#include "plugin/audio/audio_bridge.h"
#include "plugin/audio/audio_router.h"
#include "plugin/audio/fake_audio_endpoints.h"
#include "plugin/audio/fake_audio_stream.h"
#include "plugin/entry/log_line.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using messaging::AudioBridge;
using messaging::EndpointDirection;
using messaging::EndpointRole;
using messaging::FakeAudioEndpoints;
using messaging::FakeAudioStream;
using messaging::StreamDirection;
using messaging::StreamFailureLog;
using messaging::AudioRouter;
using namespace std::chrono_literals;

namespace audio_bridge_test {

std::mutex s_bridgeLogMutex;
std::vector<std::string> s_bridgeLog;

void recordBridgeLog(int32_t level, const char* text)
{
    std::lock_guard lock(s_bridgeLogMutex);
    s_bridgeLog.push_back(std::to_string(level) + " " + text);
}

std::vector<std::string> bridgeLogNow()
{
    std::lock_guard lock(s_bridgeLogMutex);
    return s_bridgeLog;
}

// The core library's end of a stream: records every process call, writes a
// fixed value when asked to fill, counts its releases.
struct BridgeSink {
    MessagingAudio_Sink object;
    std::mutex mutex;
    std::vector<uint32_t> rates;
    std::vector<uint32_t> frames;
    std::vector<int16_t> samples;
    // What a render's sink writes (0: nothing, as a capture's sink).
    int16_t renderValue = 0;
    std::atomic<int> releases{0};
    std::atomic<int> processesAfterRelease{0};
    std::thread::id releaseThread;
    std::thread::id processThread;
    // Runs inside process, on the stream's thread.
    std::function<void()> onProcess;

    BridgeSink()
    {
        static const MessagingAudio_SinkTable table = {&BridgeSink::release, &BridgeSink::process};
        object.table = &table;
    }

    static BridgeSink* of(MessagingAudio_Sink* self) { return reinterpret_cast<BridgeSink*>(self); }

    static void release(MessagingAudio_Sink* self)
    {
        BridgeSink* sink = of(self);
        std::lock_guard lock(sink->mutex);
        sink->releaseThread = std::this_thread::get_id();
        ++sink->releases;
    }

    static void process(MessagingAudio_Sink* self, uint32_t rate, int16_t* samples, uint32_t count)
    {
        BridgeSink* sink = of(self);
        {
            std::lock_guard lock(sink->mutex);
            if (sink->releases.load() > 0)
                ++sink->processesAfterRelease;
            sink->processThread = std::this_thread::get_id();
            sink->rates.push_back(rate);
            sink->frames.push_back(count);
            if (sink->samples.size() < 48000)
                sink->samples.insert(sink->samples.end(), samples, samples + count);
            for (uint32_t i = 0; i < count && sink->renderValue != 0; ++i)
                samples[i] = sink->renderValue;
        }
        if (sink->onProcess)
            sink->onProcess();
    }

    size_t processCount()
    {
        std::lock_guard lock(mutex);
        return frames.size();
    }
};

// A bridge over fake endpoints and a router over fake endpoints.
struct BridgeBench {
    std::shared_ptr<FakeAudioEndpoints::Control> endpoints = std::make_shared<FakeAudioEndpoints::Control>();
    std::shared_ptr<FakeAudioStream::Control> streams = std::make_shared<FakeAudioStream::Control>();
    AudioRouter router{std::make_unique<FakeAudioEndpoints>(endpoints)};
    AudioBridge bridge;

    explicit BridgeBench(std::chrono::milliseconds failureWait = AudioBridge::default_failure_wait)
        : bridge(router, std::make_shared<FakeAudioStream>(streams), failureWait)
    {
    }

    MessagingAudio_Stream* openCapture(uint32_t mode, BridgeSink& sink)
    {
        return bridge.object()->table->open_capture(bridge.object(), mode, &sink.object);
    }
    MessagingAudio_Stream* openRender(uint32_t mode, BridgeSink& sink)
    {
        return bridge.object()->table->open_render(bridge.object(), mode, &sink.object);
    }
    static void close(MessagingAudio_Stream* stream)
    {
        if (stream != nullptr)
            stream->table->close(stream);
    }
    size_t runsOf(StreamDirection direction, bool communications, const std::string& id = {})
    {
        size_t count = 0;
        for (const FakeAudioStream::Run& run : streams->runs_now())
            count += run.direction == direction && run.communications == communications && run.id == id ? 1 : 0;
        return count;
    }
};

FakeAudioStream::Packet bridgePacket(std::vector<int16_t> samples, bool silent = false)
{
    FakeAudioStream::Packet packet;
    packet.frames = static_cast<uint32_t>(samples.size());
    packet.samples = std::move(samples);
    packet.silent = silent;
    return packet;
}

std::vector<int16_t> bridgeRamp(size_t count, int16_t from)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(from + int16_t(i));
    return samples;
}

} // namespace audio_bridge_test

using namespace audio_bridge_test;

class AudioBridgeTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        {
            std::lock_guard lock(s_bridgeLogMutex);
            s_bridgeLog.clear();
        }
        lynthorn::LogLine::setSink(&recordBridgeLog);
    }

    void cleanup() { lynthorn::LogLine::setSink(nullptr); }

    // Captured packets reach the sink at 48000 Hz, one frame a sample, as
    // they came; silent, empty and null packets never do.
    void captureSkipsSilentEmptyAndNullPackets()
    {
        BridgeBench bench;
        {
            std::lock_guard lock(bench.streams->mutex);
            bench.streams->packets.push_back(bridgePacket(bridgeRamp(480, 1)));
            bench.streams->packets.push_back(bridgePacket(bridgeRamp(480, 5000), true));
            bench.streams->packets.push_back(bridgePacket({}));
            FakeAudioStream::Packet null;
            null.frames = 480;
            null.null_data = true;
            bench.streams->packets.push_back(null);
            bench.streams->packets.push_back(bridgePacket(bridgeRamp(96, -300)));
        }
        BridgeSink sink;
        MessagingAudio_Stream* stream = bench.openCapture(1, sink);
        QVERIFY(stream != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(sink.processCount(), size_t(2), 5000);
        QTest::qWait(50);
        BridgeBench::close(stream);
        QCOMPARE(sink.releases.load(), 1);
        QCOMPARE(sink.rates, (std::vector<uint32_t>{48000, 48000}));
        QCOMPARE(sink.frames, (std::vector<uint32_t>{480, 96}));
        std::vector<int16_t> expected = bridgeRamp(480, 1);
        const std::vector<int16_t> tail = bridgeRamp(96, -300);
        expected.insert(expected.end(), tail.begin(), tail.end());
        QCOMPARE(sink.samples, expected);
        // The stream's thread left the endpoint's apartment as it ended.
        QCOMPARE(bench.streams->threads_left.load(), 1);
        QVERIFY(bridgeLogNow().empty());
    }

    // A render stream plays one whole buffer of silence first, then what
    // its sink writes, asked for at 48000 Hz.
    void renderStartsWithOneBufferOfSilence()
    {
        BridgeBench bench;
        BridgeSink sink;
        sink.renderValue = 1000;
        MessagingAudio_Stream* stream = bench.openRender(1, sink);
        QVERIFY(stream != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(sink.processCount() >= 3, 5000);
        BridgeBench::close(stream);
        QCOMPARE(sink.releases.load(), 1);
        const std::vector<int16_t> played = bench.streams->played_now();
        QVERIFY(played.size() >= FakeAudioStream::buffer_frames + 3 * FakeAudioStream::pass_frames);
        for (size_t i = 0; i < played.size(); ++i)
            QCOMPARE(played[i], int16_t(i < FakeAudioStream::buffer_frames ? 0 : 1000));
        for (const uint32_t rate : sink.rates)
            QCOMPARE(rate, 48000u);
        // A plain render opens the default endpoint (multimedia role).
        QCOMPARE(bench.runsOf(StreamDirection::render, false), size_t(1));
    }

    // open_* answers at once, before the endpoint opens; an endpoint that
    // cannot be opened shows only in the log.
    void openReturnsBeforeTheEndpointOpens()
    {
        BridgeBench bench;
        bench.streams->hold = true;
        bench.streams->fail_operation = "GetDevice";
        BridgeSink sink;
        MessagingAudio_Stream* stream = bench.openCapture(1, sink);
        QVERIFY(stream != nullptr);
        QTest::qWait(30);
        QCOMPARE(bench.streams->run_count(), size_t(0));
        bench.streams->hold = false;
        QTRY_VERIFY_WITH_TIMEOUT(bench.streams->run_count() >= 1, 5000);
        BridgeBench::close(stream);
        QCOMPARE(sink.releases.load(), 1);
        QCOMPARE(sink.processCount(), size_t(0));
    }

    // A failing endpoint: the system's line and the stream's line, then a
    // new attempt once the wait after the failure is over, which fails and
    // is logged alike; close of null does nothing. (That the stream waits
    // before trying again: closeEndsTheWaitAfterAFailure.)
    void failingEndpointLogsAndRetries()
    {
        BridgeBench bench;
        bench.streams->fail_operation = "GetDevice";
        BridgeSink sink;
        MessagingAudio_Stream* stream = bench.openRender(1, sink);
        // Each attempt logs its two lines before the wait that precedes the
        // next one: a third attempt follows the first two failures' lines.
        QTRY_VERIFY_WITH_TIMEOUT(bench.streams->run_count() >= 3, 60000);
        const std::vector<std::string> log = bridgeLogNow();
        QVERIFY(log.size() >= 4);
        QCOMPARE(log[0], std::string("0 Fake audio: GetDevice: the endpoint is gone (0x80070490)"));
        QCOMPARE(log[1], std::string("0 Fake audio stream error: GetDevice"));
        QCOMPARE(log[2], log[0]);
        QCOMPARE(log[3], log[1]);
        BridgeBench::close(stream);
        QCOMPARE(sink.releases.load(), 1);
        // Close of nothing does nothing.
        bench.bridge.close(nullptr);
        QCOMPARE(sink.releases.load(), 1);
    }

    // Close during the wait after a failure ends the wait: with a wait of an
    // hour, close returns (on a thread of its own, so that a close that
    // waited would fail here instead of holding the test) and the endpoint
    // was never opened again.
    void closeEndsTheWaitAfterAFailure()
    {
        BridgeBench bench(std::chrono::hours(1));
        bench.streams->fail_operation = "GetDevice";
        BridgeSink sink;
        MessagingAudio_Stream* stream = bench.openRender(1, sink);
        QVERIFY(stream != nullptr);
        // Both lines are logged right before the wait begins.
        QTRY_VERIFY_WITH_TIMEOUT(bridgeLogNow().size() >= 2, 5000);
        std::atomic<bool> closed{false};
        std::thread closer([&] {
            BridgeBench::close(stream);
            closed.store(true);
        });
        if (!QTest::qWaitFor([&] { return closed.load(); }, 60000)) {
            // The closing thread still uses this frame: end here.
            closer.detach();
            qFatal("close waited out the wait after a failure");
        }
        closer.join();
        QCOMPARE(bench.streams->run_count(), size_t(1));
        QCOMPARE(sink.releases.load(), 1);
        QCOMPARE(bridgeLogNow().size(), size_t(2));
    }

    // An endpoint that keeps failing: the first failures in full, then one
    // line about every 10 s with the count; a recovery starts over.
    void failureLinesAreLimited()
    {
        StreamFailureLog failures;
        const StreamFailureLog::Clock::time_point start{};
        std::vector<std::pair<int, StreamFailureLog::Verdict>> said;
        // One failure every 200 ms for a minute.
        for (int i = 0; i < 300; ++i) {
            const StreamFailureLog::Verdict verdict = failures.failed(start + i * 200ms);
            if (verdict.say != StreamFailureLog::Say::nothing)
                said.push_back({i, verdict});
        }
        QCOMPARE(said.size(), size_t(3 + 5));
        uint64_t counted = 3;
        for (size_t k = 0; k < said.size(); ++k) {
            QCOMPARE(said[k].second.say,
                     k < 3 ? StreamFailureLog::Say::both_lines : StreamFailureLog::Say::count_line);
            counted += said[k].second.failures;
        }
        // Every 10 s after the last full line, each count line covers the
        // failures since the line before.
        QCOMPARE(said[3].first, 2 + 50);
        QCOMPARE(said[3].second.failures, uint64_t(50));
        QCOMPARE(said[4].first, 2 + 100);
        QCOMPARE(counted, uint64_t(3 + 5 * 50));

        failures.recovered();
        QCOMPARE(failures.failed(start + 70s).say, StreamFailureLog::Say::both_lines);
    }

    // Close from inside the sink's process: it returns, the sink is never
    // called again and is released once, on the stream's thread, when the
    // process returns.
    void closeFromInsideProcess_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::newRow("capture") << true;
        QTest::newRow("render") << false;
    }

    void closeFromInsideProcess()
    {
        QFETCH(bool, capture);
        BridgeBench bench;
        bench.streams->tone = true;
        BridgeSink sink;
        std::atomic<MessagingAudio_Stream*> self{nullptr};
        std::atomic<bool> closed{false};
        sink.onProcess = [&] {
            MessagingAudio_Stream* stream = self.exchange(nullptr);
            if (stream == nullptr)
                return;
            BridgeBench::close(stream);
            closed = true;
        };
        {
            // Queued packets after the one that closes never reach the sink.
            std::lock_guard lock(bench.streams->mutex);
            for (int i = 0; i < 3; ++i)
                bench.streams->packets.push_back(bridgePacket(bridgeRamp(480, 1)));
        }
        MessagingAudio_Stream* stream = capture ? bench.openCapture(0, sink) : bench.openRender(0, sink);
        QVERIFY(stream != nullptr);
        self = stream;
        QTRY_VERIFY_WITH_TIMEOUT(closed.load(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(sink.releases.load(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(bench.streams->threads_left.load(), 1, 5000);
        const size_t processes = sink.processCount();
        QTest::qWait(60);
        QCOMPARE(sink.processCount(), processes);
        QCOMPARE(sink.processesAfterRelease.load(), 0);
        QVERIFY(sink.releaseThread == sink.processThread);
        // The stream left the router: a route change reaches nothing.
        bench.router.pin("a", "b");
        QCOMPARE(sink.releases.load(), 1);
    }

    // Communications streams reopen on every pin, the same pair too, and on
    // a change of the communications default while nothing is pinned, on the
    // pinned endpoints; plain streams never reopen.
    void communicationsStreamsFollowTheRoute()
    {
        BridgeBench bench;
        bench.router.list_devices(); // starts the endpoint reports
        BridgeSink capture;
        BridgeSink render;
        BridgeSink plain;
        MessagingAudio_Stream* captureStream = bench.openCapture(0, capture);
        MessagingAudio_Stream* renderStream = bench.openRender(0, render);
        MessagingAudio_Stream* plainStream = bench.openCapture(7, plain);
        QTRY_COMPARE_WITH_TIMEOUT(bench.streams->run_count(), size_t(3), 5000);
        QCOMPARE(bench.runsOf(StreamDirection::capture, true), size_t(1));
        QCOMPARE(bench.runsOf(StreamDirection::render, true), size_t(1));
        QCOMPARE(bench.runsOf(StreamDirection::capture, false), size_t(1));

        // Other roles change nothing.
        bench.endpoints->fire_default_changed(EndpointDirection::render, EndpointRole::multimedia, "x");
        bench.endpoints->fire_default_changed(EndpointDirection::capture, EndpointRole::communications, "mic2");
        QTRY_COMPARE_WITH_TIMEOUT(bench.streams->run_count(), size_t(5), 5000);
        QCOMPARE(bench.runsOf(StreamDirection::capture, true), size_t(2));
        QCOMPARE(bench.runsOf(StreamDirection::render, true), size_t(2));

        bench.router.pin("mic", "speaker");
        QTRY_COMPARE_WITH_TIMEOUT(bench.streams->run_count(), size_t(7), 5000);
        QCOMPARE(bench.runsOf(StreamDirection::capture, true, "mic"), size_t(1));
        QCOMPARE(bench.runsOf(StreamDirection::render, true, "speaker"), size_t(1));
        bench.router.pin("mic", "speaker");
        QTRY_COMPARE_WITH_TIMEOUT(bench.streams->run_count(), size_t(9), 5000);
        QCOMPARE(bench.runsOf(StreamDirection::capture, true, "mic"), size_t(2));
        QCOMPARE(bench.runsOf(StreamDirection::render, true, "speaker"), size_t(2));

        // Pinned: the default no longer moves them.
        bench.endpoints->fire_default_changed(EndpointDirection::render, EndpointRole::communications, "other");
        QTest::qWait(100);
        QCOMPARE(bench.streams->run_count(), size_t(9));
        QCOMPARE(bench.runsOf(StreamDirection::capture, false), size_t(1));

        for (MessagingAudio_Stream* stream : {captureStream, renderStream, plainStream})
            BridgeBench::close(stream);
        for (BridgeSink* sink : {&capture, &render, &plain})
            QCOMPARE(sink->releases.load(), 1);
        // Closed streams are no listeners any more.
        bench.router.pin("mic", "speaker");
        QCOMPARE(bench.streams->run_count(), size_t(9));
        QVERIFY(bridgeLogNow().empty());
    }
};

MERVANTA_TEST_GUILESS_MAIN(AudioBridgeTest)
#include "tst_audio_bridge.moc"
