// What a new message's balloon costs the core library's thread: the
// notification provider's entry 5 called on a thread of its own, through
// the tray notifier, to the desktop's notifications on a session bus (a
// private dbus-daemon with a notification server of the benchmark's own on
// another thread). Each call returns once its Notify call has left for the
// bus (the server's answer is taken later on the notifier's thread); the
// time of a call is what the core thread waits. Prints p50, p95 and the
// largest of BALLOON_BENCH_CALLS calls (default 500), and fails unless the
// server took every call.

#include "plugin/notify/desktop_notifications.h"
#include "plugin/notify/notification_provider.h"
#include "plugin/notify/tray_notifier.h"
#include "tests/support/fake_notification_server.h"
#include "tests/support/private_session_bus.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * double(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const char* callsText = std::getenv("BALLOON_BENCH_CALLS");
    const int calls = callsText != nullptr && std::atoi(callsText) > 0 ? std::atoi(callsText) : 500;

    mervanta::test::PrivateSessionBus bus;
    if (!bus.isValid()) {
        std::fprintf(stderr, "balloon_bench: dbus-daemon did not start\n");
        return 1;
    }
    mervanta::test::FakeNotificationServer server(bus.address(), QStringLiteral("bench-server"));
    if (!server.registered()) {
        std::fprintf(stderr, "balloon_bench: the notification server did not register\n");
        return 1;
    }
    messaging::TrayNotifier notifier;
    notifier.init(nullptr, nullptr, nullptr,
                  std::make_unique<messaging::DesktopNotifications>(bus.connect(QStringLiteral("bench-client")),
                                                                   nullptr));
    messaging::NotificationProvider provider(notifier);

    std::vector<double> times;
    times.reserve(std::size_t(calls));
    int failed = 0;
    std::thread core([&] {
        for (int i = 0; i < calls; ++i) {
            const std::string conversation = "conversation-" + std::to_string(i % 7);
            const std::string text = "message " + std::to_string(i);
            const auto start = std::chrono::steady_clock::now();
            const bool shown = provider.table->show_message_balloon(&provider, conversation.c_str(), text.c_str());
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            failed += shown ? 0 : 1;
        }
    });
    core.join();
    // The server takes the calls on its own thread, later on a loaded
    // machine; the answers come to this thread's event loop.
    QElapsedTimer waited;
    waited.start();
    while (server.notifyCalls() < calls && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    notifier.shutDown();

    std::printf("balloon to Notify on the bus, %d calls from a core thread: p50 %.3f ms, p95 %.3f ms, max %.3f ms"
                " (%d failed, %d Notify calls)\n",
                calls, percentile(times, 0.5), percentile(times, 0.95), *std::max_element(times.begin(), times.end()),
                failed, server.notifyCalls());
    return failed == 0 && server.notifyCalls() == calls ? 0 : 1;
}
