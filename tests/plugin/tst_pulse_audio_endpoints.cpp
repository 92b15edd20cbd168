// The audio endpoint router over a real PulseAudio server that the test
// starts on its own (in a folder of its own, reached over its own socket,
// two null sinks and a sine source): it lists every pair, follows the
// default sink that pactl sets, and hears of sinks that come. Without a
// server the router lists nothing and says why. Skipped where pulseaudio is
// not installed.

#include "plugin/audio/audio_router.h"
#include "plugin/audio/pulse_audio_endpoints.h"
#include "plugin/audio/pulse_audio_loader.h"
#include "plugin/entry/log_line.h"
#include "tests/plugin/private_pulse_server.h"
#include "tests/support/test_registry.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using messaging::DuplexDevice;
using messaging::PulseAudioEndpoints;
using messaging::AudioRouter;

namespace pulse_endpoints_test {

std::mutex s_pulseLogMutex;
std::vector<std::string> s_pulseLog;

void recordPulseLog(int32_t level, const char* text)
{
    std::lock_guard lock(s_pulseLogMutex);
    s_pulseLog.push_back(std::to_string(level) + " " + text);
}

// A stream that follows the route.
class ReopeningStream : public messaging::RouteListener {
public:
    void route_changed() override { ++reopens; }
    std::atomic<int> reopens{0};
};

// What the subscribers heard, from the router's report thread.
struct Heard {
    std::mutex mutex;
    std::vector<std::vector<std::string>> lists;
    std::vector<std::string> selections;

    std::vector<std::string> lastList()
    {
        std::lock_guard lock(mutex);
        return lists.empty() ? std::vector<std::string>() : lists.back();
    }
    size_t selectionCount()
    {
        std::lock_guard lock(mutex);
        return selections.size();
    }
    std::string lastSelection()
    {
        std::lock_guard lock(mutex);
        return selections.empty() ? std::string() : selections.back();
    }
};

} // namespace pulse_endpoints_test

using namespace pulse_endpoints_test;

class PulseAudioEndpointsTest : public QObject {
    Q_OBJECT

private:
    PrivatePulseServer m_server;

    QString inFolder(const QString& name) const { return QDir(m_server.folder()).filePath(name); }

private slots:
    void initTestCase()
    {
        if (!PrivatePulseServer::installed())
            QSKIP("pulseaudio and pactl are not installed");
        QVERIFY(m_server.start({"--load=module-null-sink sink_name=first sink_properties='device.description=\"First sink\" "
                                "device.form_factor=headset device.bus_path=usb-1'",
                                "--load=module-null-sink sink_name=second sink_properties='device.description=Second "
                                "device.form_factor=speaker'",
                                "--load=module-sine-source source_name=sine"}));
        QVERIFY(m_server.pactl({"set-default-sink", "first"}));
        QVERIFY(m_server.pactl({"set-default-source", "sine"}));
    }

    void cleanupTestCase() { m_server.stop(); }

    void init()
    {
        s_pulseLog.clear();
        lynthorn::LogLine::setSink(&recordPulseLog);
    }

    void cleanup() { lynthorn::LogLine::setSink(nullptr); }

    void readsTheServersFormFactors_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<uint>("number");
        QTest::newRow("speaker") << "speaker" << 1u;
        QTest::newRow("headphone") << "headphone" << 3u;
        QTest::newRow("headset") << "headset" << 5u;
        QTest::newRow("handset") << "handset" << 6u;
        QTest::newRow("hands-free") << "hands-free" << 10u;
        QTest::newRow("internal") << "internal" << 10u;
        QTest::newRow("none") << QString() << 10u;
    }

    void readsTheServersFormFactors()
    {
        QFETCH(QString, value);
        QFETCH(uint, number);
        const QByteArray text = value.toUtf8();
        QCOMPARE(PulseAudioEndpoints::form_factor_of(value.isNull() ? nullptr : text.constData()), number);
    }

    void listsThePairsAndFollowsTheDefaultSink()
    {
        AudioRouter router(std::make_unique<PulseAudioEndpoints>());
        const std::vector<DuplexDevice> devices = router.list_devices();
        // Monitors are no microphones: the sine source with either sink.
        QCOMPARE(devices.size(), size_t(2));
        QCOMPARE(devices[0].id, std::string("sine|first"));
        QCOMPARE(devices[1].id, std::string("sine|second"));
        QCOMPARE(devices[0].form_factor, 5u);
        QCOMPARE(devices[1].form_factor, 1u);
        QCOMPARE(devices[1].name.substr(0, 9), std::string("Second + "));
        QVERIFY(devices[0].name.starts_with("First sink + "));
        // The sine source names no bus: its pairs are split.
        QVERIFY(devices[0].split);

        ReopeningStream stream;
        router.add_listener(&stream);
        Heard heard;
        router.add_device_list_subscriber([&heard](std::vector<DuplexDevice> list) {
            std::vector<std::string> ids;
            for (const DuplexDevice& device : list)
                ids.push_back(device.id);
            std::lock_guard lock(heard.mutex);
            heard.lists.push_back(ids);
        });
        router.add_selected_device_subscriber([&heard](std::optional<DuplexDevice> device) {
            std::lock_guard lock(heard.mutex);
            heard.selections.push_back(device->id);
        });
        QCOMPARE(heard.lastSelection(), std::string("sine|first"));

        QVERIFY(m_server.pactl({"set-default-sink", "second"}));
        QTRY_COMPARE_WITH_TIMEOUT(heard.lastSelection(), std::string("sine|second"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(stream.reopens.load() >= 1, 10000);
        QCOMPARE(router.current_selection().id, std::string("sine|second"));

        // A sink that comes is a new pair for every microphone.
        QVERIFY(m_server.pactl({"load-module", "module-null-sink", "sink_name=third"}));
        QTRY_COMPARE_WITH_TIMEOUT(heard.lastList(),
                                  (std::vector<std::string>{"sine|first", "sine|second", "sine|third"}), 10000);

        // Pinned: the default no longer moves the streams, and the selection
        // stays the pinned pair.
        router.pin("sine", "first");
        const int reopens = stream.reopens;
        const size_t selections = heard.selectionCount();
        QVERIFY(m_server.pactl({"set-default-sink", "third"}));
        QTRY_VERIFY_WITH_TIMEOUT(heard.selectionCount() > selections, 10000);
        QCOMPARE(stream.reopens.load(), reopens);
        QCOMPARE(heard.lastSelection(), std::string("sine|first"));
        router.remove_listener(&stream);
        QVERIFY(s_pulseLog.empty());
    }

    // PULSE_SINK names where the client library sends a stream opened
    // without a device: the router takes it as the default too (an unset or
    // empty one leaves the server's).
    void followsThePulseSinkOfTheProgram_data()
    {
        QTest::addColumn<QByteArray>("pulseSink");
        QTest::addColumn<QString>("selected");
        QTest::newRow("named") << QByteArray("second") << "sine|second";
        QTest::newRow("empty") << QByteArray("") << "sine|first";
    }

    void followsThePulseSinkOfTheProgram()
    {
        QFETCH(QByteArray, pulseSink);
        QFETCH(QString, selected);
        QVERIFY(m_server.pactl({"set-default-sink", "first"}));
        qputenv("PULSE_SINK", pulseSink);
        const auto unset = qScopeGuard([] { qunsetenv("PULSE_SINK"); });
        AudioRouter router(std::make_unique<PulseAudioEndpoints>());
        QCOMPARE(QString::fromStdString(router.current_selection().id), selected);
    }

    // The program's own endpoints come from the module it loads on first
    // use: they list the server's pairs like the endpoints themselves. A
    // module that is not there is a failure to open, told with its reason.
    void programEndpointsLoadTheirModule()
    {
        {
            AudioRouter router(messaging::make_platform_endpoint_backend());
            const std::vector<DuplexDevice> devices = router.list_devices();
            QVERIFY(devices.size() >= 2);
            QCOMPARE(devices[0].id, std::string("sine|first"));
        }
        const size_t logged = s_pulseLog.size();
        {
            AudioRouter router(std::make_unique<messaging::PulseAudioLoader>(
                inFolder(QStringLiteral("liblynthorn_pulse.so")).toStdString()));
            QVERIFY(router.list_devices().empty());
        }
        QVERIFY(s_pulseLog.size() > logged);
        QVERIFY2(s_pulseLog[logged].starts_with("0 AudioRouter: the sound server's module could not be loaded: "),
                 s_pulseLog[logged].c_str());
        s_pulseLog.resize(logged);
    }

    void withoutAServerNothingIsListed()
    {
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", ("unix:" + inFolder("nobody-here")).toUtf8());
        {
            AudioRouter router(std::make_unique<PulseAudioEndpoints>());
            QVERIFY(router.list_devices().empty());
            QCOMPARE(router.current_selection().name, std::string("Output + Input"));
        }
        qputenv("PULSE_SERVER", server);
        QCOMPARE(s_pulseLog.size(), size_t(2));
        QVERIFY(s_pulseLog[0].starts_with("0 AudioRouter: failed to connect to the sound server"));
    }
};

MERVANTA_TEST_GUILESS_MAIN(PulseAudioEndpointsTest)
#include "tst_pulse_audio_endpoints.moc"
