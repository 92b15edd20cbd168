// Call audio's round trip through the native plug-in's audio bridge over a
// PulseAudio server of the benchmark's own: a communications render stream
// plays into a null sink, a communications capture stream records that
// sink's monitor, and a click written into the render buffer is timed until
// the capture's sink sees it. The time is what the bridge and the sound
// server add to a call's audio in both directions (render buffer, server,
// capture fragment), without any codec or network.
//
// Environment: AUDIO_BRIDGE_BENCH_CLICKS (default 100 clicks, one every
// 200 ms). Starts `pulseaudio` from PATH in a folder of its own; prints its
// figures.

#include "plugin/audio/audio_bridge.h"
#include "plugin/audio/audio_router.h"
#include "plugin/audio/pulse_audio_endpoints.h"
#include "plugin/audio/pulse_audio_stream.h"
#include "plugin/entry/log_line.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int envInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * double(values.size() - 1) + 0.5)];
}

// The render side: silence, and a 2 ms click whenever one is asked for.
struct ClickSink {
    MessagingAudio_Sink object{&kTable};
    std::atomic<bool> wanted{false};
    std::mutex mutex;
    std::optional<Clock::time_point> playedAt;

    static void release(MessagingAudio_Sink*) {}
    static void process(MessagingAudio_Sink* self, uint32_t, int16_t* samples, uint32_t frames)
    {
        auto* sink = reinterpret_cast<ClickSink*>(self);
        std::fill(samples, samples + frames, int16_t(0));
        if (frames >= 96 && sink->wanted.exchange(false)) {
            std::fill(samples, samples + 96, int16_t(20000));
            const std::lock_guard lock(sink->mutex);
            sink->playedAt = Clock::now();
        }
    }
    static constexpr MessagingAudio_SinkTable kTable{&release, &process};
};

// The capture side: when a loud sample first arrives after a click.
struct HearingSink {
    MessagingAudio_Sink object{&kTable};
    std::mutex mutex;
    std::optional<Clock::time_point> heardAt;
    std::atomic<uint64_t> samples{0};

    static void release(MessagingAudio_Sink*) {}
    static void process(MessagingAudio_Sink* self, uint32_t, int16_t* data, uint32_t frames)
    {
        auto* sink = reinterpret_cast<HearingSink*>(self);
        sink->samples += frames;
        for (uint32_t i = 0; i < frames; ++i)
            if (data[i] > 10000) {
                const std::lock_guard lock(sink->mutex);
                if (!sink->heardAt)
                    sink->heardAt = Clock::now();
                return;
            }
    }
    static constexpr MessagingAudio_SinkTable kTable{&release, &process};
};

void printLine(int32_t, const char* text)
{
    std::printf("  log: %s\n", text);
}

// The benchmark's own sound server.
class Server {
public:
    bool start()
    {
        char folder[] = "/tmp/audio_bridge_bench.XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return false;
        m_folder = folder;
        const std::string socket = m_folder + "/native";
        setenv("HOME", m_folder.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", (m_folder + "/runtime").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::vector<std::string> arguments = {
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
            "--log-level=error", "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
            "--load=module-null-sink sink_name=speaker rate=48000 channels=1"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "pulseaudio", nullptr, nullptr, argv.data(), environ) != 0)
            return false;
        for (int i = 0; i < 150 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(100ms);
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        return std::filesystem::exists(socket);
    }

    ~Server()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

private:
    pid_t m_pid = 0;
    std::string m_folder;
};

} // namespace

int main()
{
    lynthorn::LogLine::setSink(&printLine);
    const int clicks = envInt("AUDIO_BRIDGE_BENCH_CLICKS", 100);
    Server server;
    if (!server.start()) {
        std::printf("audio_bridge_bench: no PulseAudio server could be started; nothing measured\n");
        return 0;
    }

    messaging::AudioRouter router(std::make_unique<messaging::PulseAudioEndpoints>());
    messaging::AudioBridge bridge(router, std::make_shared<messaging::PulseAudioStream>());
    router.pin("speaker.monitor", "speaker");
    ClickSink played;
    HearingSink heard;
    MessagingAudio_Bridge* object = bridge.object();
    MessagingAudio_Stream* render = object->table->open_render(object, MESSAGING_AUDIO_MODE_COMMUNICATIONS, &played.object);
    MessagingAudio_Stream* capture =
        object->table->open_capture(object, MESSAGING_AUDIO_MODE_COMMUNICATIONS, &heard.object);
    // Both streams running.
    for (int i = 0; i < 500 && heard.samples.load() < 4800; ++i)
        std::this_thread::sleep_for(10ms);

    std::vector<double> roundTrips;
    int lost = 0;
    for (int i = 0; i < clicks; ++i) {
        {
            const std::lock_guard lockPlayed(played.mutex);
            played.playedAt.reset();
        }
        {
            const std::lock_guard lockHeard(heard.mutex);
            heard.heardAt.reset();
        }
        played.wanted = true;
        std::this_thread::sleep_for(200ms);
        const std::lock_guard lockPlayed(played.mutex);
        const std::lock_guard lockHeard(heard.mutex);
        if (played.playedAt && heard.heardAt && *heard.heardAt >= *played.playedAt)
            roundTrips.push_back(std::chrono::duration<double, std::milli>(*heard.heardAt - *played.playedAt).count());
        else
            ++lost;
    }
    render->table->close(render);
    capture->table->close(capture);

    std::printf("audio round trip through the null sink, %d clicks (%d not heard within 200 ms):\n", clicks, lost);
    std::printf("  p50 %.1f ms, p95 %.1f ms, max %.1f ms\n", percentile(roundTrips, 0.5), percentile(roundTrips, 0.95),
                roundTrips.empty() ? 0.0 : *std::max_element(roundTrips.begin(), roundTrips.end()));
    return 0;
}
