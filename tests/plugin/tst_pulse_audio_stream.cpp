// The audio bridge's streams over a real PulseAudio server that the test
// starts on its own (a 1 kHz sine source and a null sink): a capture records
// the tone at 48000 Hz, a click rendered into the null sink comes back from
// its monitor, a communications stream carries the role "phone" and moves
// to the sink that is pinned, and an endpoint that is not there logs the
// library's operation and retries.
// Skipped where pulseaudio is not installed.

#include "plugin/audio/audio_bridge.h"
#include "plugin/audio/audio_router.h"
#include "plugin/audio/pulse_audio_endpoints.h"
#include "plugin/audio/pulse_audio_stream.h"
#include "plugin/entry/log_line.h"
#include "tests/plugin/private_pulse_server.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using messaging::AudioBridge;
using messaging::PulseAudioEndpoints;
using messaging::PulseAudioStream;
using messaging::AudioRouter;
using namespace std::chrono_literals;

namespace pulse_stream_test {

std::mutex s_streamLogMutex;
std::vector<std::string> s_streamLog;

void recordStreamLog(int32_t level, const char* text)
{
    std::lock_guard lock(s_streamLogMutex);
    s_streamLog.push_back(std::to_string(level) + " " + text);
}

std::vector<std::string> streamLogNow()
{
    std::lock_guard lock(s_streamLogMutex);
    return s_streamLog;
}

using StreamClock = std::chrono::steady_clock;

// A capture's sink: keeps the samples with the time the first of each
// packet arrived.
struct HeardSink {
    MessagingAudio_Sink object;
    std::mutex mutex;
    std::vector<int16_t> samples;
    std::vector<uint32_t> rates;
    // When a sample at least this loud first arrived.
    int16_t clickLevel = 0;
    std::optional<StreamClock::time_point> clickAt;
    std::atomic<int> releases{0};

    HeardSink()
    {
        static const MessagingAudio_SinkTable table = {&HeardSink::release, &HeardSink::process};
        object.table = &table;
    }
    static void release(MessagingAudio_Sink* self) { ++reinterpret_cast<HeardSink*>(self)->releases; }
    static void process(MessagingAudio_Sink* self, uint32_t rate, int16_t* samples, uint32_t frames)
    {
        auto* sink = reinterpret_cast<HeardSink*>(self);
        std::lock_guard lock(sink->mutex);
        sink->rates.push_back(rate);
        if (sink->samples.size() < 5 * 48000)
            sink->samples.insert(sink->samples.end(), samples, samples + frames);
        if (sink->clickLevel > 0 && !sink->clickAt)
            for (uint32_t i = 0; i < frames; ++i)
                if (std::abs(int(samples[i])) >= sink->clickLevel) {
                    sink->clickAt = StreamClock::now();
                    break;
                }
    }
    size_t sampleCount()
    {
        std::lock_guard lock(mutex);
        return samples.size();
    }
    bool heardClick()
    {
        std::lock_guard lock(mutex);
        return clickAt.has_value();
    }
};

// A render's sink: silence, then one click of 2 ms when asked for.
struct ClickingSink {
    MessagingAudio_Sink object;
    std::atomic<bool> click{false};
    std::optional<StreamClock::time_point> clickAt;
    std::mutex mutex;
    std::atomic<int> releases{0};

    ClickingSink()
    {
        static const MessagingAudio_SinkTable table = {&ClickingSink::release, &ClickingSink::process};
        object.table = &table;
    }
    static void release(MessagingAudio_Sink* self) { ++reinterpret_cast<ClickingSink*>(self)->releases; }
    static void process(MessagingAudio_Sink* self, uint32_t, int16_t* samples, uint32_t frames)
    {
        auto* sink = reinterpret_cast<ClickingSink*>(self);
        for (uint32_t i = 0; i < frames; ++i)
            samples[i] = 0;
        if (frames >= 96 && sink->click.exchange(false)) {
            for (uint32_t i = 0; i < 96; ++i)
                samples[i] = 20000;
            std::lock_guard lock(sink->mutex);
            sink->clickAt = StreamClock::now();
        }
    }
};

// Zero crossings upwards per second: the tone's frequency.
double toneFrequencyOf(const std::vector<int16_t>& samples)
{
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0 ? 1 : 0;
    return double(crossings) * 48000.0 / double(samples.size());
}

} // namespace pulse_stream_test

using namespace pulse_stream_test;

class PulseAudioStreamTest : public QObject {
    Q_OBJECT

private:
    PrivatePulseServer m_server;

    static void close(MessagingAudio_Stream* stream) { stream->table->close(stream); }

    // How many playback streams each sink has now, by sink name.
    QMap<QString, int> sinksPlayedOn()
    {
        QByteArray sinks;
        QByteArray inputs;
        if (!m_server.pactl({"list", "short", "sinks"}, &sinks) ||
            !m_server.pactl({"list", "short", "sink-inputs"}, &inputs))
            return {{"pactl failed", 0}};
        QMap<QString, QString> names;
        for (const QByteArray& line : sinks.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() > 1)
                names.insert(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
        }
        QMap<QString, int> played;
        for (const QByteArray& line : inputs.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() > 1)
                ++played[names.value(QString::fromUtf8(fields[1]))];
        }
        return played;
    }

private slots:
    void initTestCase()
    {
        if (!PrivatePulseServer::installed())
            QSKIP("pulseaudio and pactl are not installed");
        QVERIFY(m_server.start({"--load=module-null-sink sink_name=speaker rate=48000 channels=1",
                                "--load=module-null-sink sink_name=headset rate=48000 channels=1",
                                "--load=module-sine-source source_name=sine rate=48000 frequency=1000"}));
        QVERIFY(m_server.pactl({"set-default-sink", "speaker"}));
        QVERIFY(m_server.pactl({"set-default-source", "sine"}));
    }

    void cleanupTestCase() { m_server.stop(); }

    void init()
    {
        {
            std::lock_guard lock(s_streamLogMutex);
            s_streamLog.clear();
        }
        lynthorn::LogLine::setSink(&recordStreamLog);
    }

    void cleanup() { lynthorn::LogLine::setSink(nullptr); }

    // A plain capture records the default source: the 1 kHz tone, at
    // 48000 Hz.
    void capturesTheTone()
    {
        AudioRouter router(std::make_unique<PulseAudioEndpoints>());
        AudioBridge bridge(router, std::make_shared<PulseAudioStream>());
        HeardSink sink;
        MessagingAudio_Stream* stream = bridge.object()->table->open_capture(bridge.object(), 1, &sink.object);
        QVERIFY(stream != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(sink.sampleCount() >= 24000, 10000);
        close(stream);
        QCOMPARE(sink.releases.load(), 1);
        std::vector<int16_t> samples = sink.samples;
        for (const uint32_t rate : sink.rates)
            QCOMPARE(rate, 48000u);
        // Past the first 10 ms (the source's start).
        samples.erase(samples.begin(), samples.begin() + 480);
        const double frequency = toneFrequencyOf(samples);
        QVERIFY2(frequency > 980 && frequency < 1020, std::to_string(frequency).c_str());
        int loudest = 0;
        for (const int16_t sample : samples)
            loudest = std::max(loudest, std::abs(int(sample)));
        QVERIFY2(loudest > 1000, std::to_string(loudest).c_str());
        QVERIFY(streamLogNow().empty());
    }

    // Communications streams pinned to the null sink and its monitor: the
    // click played comes back; both carry the role "phone".
    void clickComesBackFromTheMonitor()
    {
        AudioRouter router(std::make_unique<PulseAudioEndpoints>());
        AudioBridge bridge(router, std::make_shared<PulseAudioStream>());
        router.pin("speaker.monitor", "speaker");
        HeardSink heard;
        heard.clickLevel = 10000;
        ClickingSink played;
        MessagingAudio_Stream* render = bridge.object()->table->open_render(bridge.object(), 0, &played.object);
        MessagingAudio_Stream* capture = bridge.object()->table->open_capture(bridge.object(), 0, &heard.object);
        QTRY_VERIFY_WITH_TIMEOUT(heard.sampleCount() >= 9600, 10000);
        QVERIFY(!heard.heardClick());
        played.click = true;
        QTRY_VERIFY_WITH_TIMEOUT(heard.heardClick(), 5000);
        QByteArray outputs;
        QVERIFY(m_server.pactl({"list", "source-outputs"}, &outputs));
        QVERIFY(outputs.contains("media.role = \"phone\""));
        QVERIFY(m_server.pactl({"list", "sink-inputs"}, &outputs));
        QVERIFY(outputs.contains("media.role = \"phone\""));
        close(capture);
        close(render);
        QCOMPARE(heard.releases.load(), 1);
        QCOMPARE(played.releases.load(), 1);
        const auto roundTrip = *heard.clickAt - *played.clickAt;
        qInfo("click round trip through the null sink: %lld ms", static_cast<long long>(roundTrip / 1ms));
        QVERIFY(streamLogNow().empty());
    }

    // A communications render plays on the default sink until a pair is
    // pinned, then on the pinned sink; a plain one stays where it opened.
    void communicationsRenderFollowsThePin()
    {
        AudioRouter router(std::make_unique<PulseAudioEndpoints>());
        AudioBridge bridge(router, std::make_shared<PulseAudioStream>());
        ClickingSink communications;
        ClickingSink plain;
        MessagingAudio_Stream* followed = bridge.object()->table->open_render(bridge.object(), 0, &communications.object);
        MessagingAudio_Stream* fixed = bridge.object()->table->open_render(bridge.object(), 1, &plain.object);
        QTRY_COMPARE_WITH_TIMEOUT(sinksPlayedOn(), (QMap<QString, int>{{"speaker", 2}}), 10000);
        router.pin("sine", "headset");
        QTRY_COMPARE_WITH_TIMEOUT(sinksPlayedOn(), (QMap<QString, int>{{"speaker", 1}, {"headset", 1}}), 10000);
        close(followed);
        close(fixed);
        QTRY_COMPARE_WITH_TIMEOUT(sinksPlayedOn(), (QMap<QString, int>{}), 10000);
        QCOMPARE(communications.releases.load() + plain.releases.load(), 2);
        QVERIFY(streamLogNow().empty());
    }

    // A pinned sink that is not there: the library's operation and text,
    // the stream's line, and new attempts until it closes.
    void missingEndpointIsRetried()
    {
        AudioRouter router(std::make_unique<PulseAudioEndpoints>());
        AudioBridge bridge(router, std::make_shared<PulseAudioStream>());
        router.pin("sine", "nowhere");
        ClickingSink played;
        MessagingAudio_Stream* render = bridge.object()->table->open_render(bridge.object(), 0, &played.object);
        QTRY_VERIFY_WITH_TIMEOUT(streamLogNow().size() >= 4, 10000);
        close(render);
        const std::vector<std::string> log = streamLogNow();
        QVERIFY2(log[0].starts_with("0 PulseAudio: pa_stream_connect_playback: No such entity (0x"), log[0].c_str());
        QCOMPARE(log[1], std::string("0 PulseAudio stream error: pa_stream_connect_playback"));
        QCOMPARE(log[2], log[0]);
        QCOMPARE(played.releases.load(), 1);
    }
};

MERVANTA_TEST_GUILESS_MAIN(PulseAudioStreamTest)
#include "tst_pulse_audio_stream.moc"
