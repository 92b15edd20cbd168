// Benchmarks of the bindings against the local core library:
//  - a synchronous call with a small argument (the echo test function);
//  - stream items posted from a core thread and handled on this (GUI) thread:
//    items per second (the counting test stream), the time until the first item of a
//    fresh stream arrives, and the hop of one item through the port registry.

#include "api/startup/messaging_app_init.h"
#include "api/transport/core_calls.h"
#include "api/transport/port_registry.h"
#include "tests/support/await_task.h"
#include "tests/support/test_configuration.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace mervanta;
using Clock = std::chrono::steady_clock;

namespace {
QCoro::Task<AppConfiguration> benchAppCfg()
{
    co_return test::testConfiguration();
}
QCoro::Task<void> benchInitProviders(ProvidersRegistry)
{
    co_return;
}

void spinUntil(const bool& flag)
{
    while (!flag) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void BM_SyncCallSmallArgument(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(CoreCalls::sync<int32_t>(fn::Test_echo, int32_t(42)));
    }
}
BENCHMARK(BM_SyncCallSmallArgument);

void BM_StreamItemsToGuiThread(benchmark::State& state)
{
    const auto n = int32_t(state.range(0));
    int64_t received = 0;
    for (auto _ : state) {
        bool done = false;
        auto subscription = CoreCalls::stream<int64_t>(fn::Test_streamCounter, n).listen(
            [&](int64_t) { ++received; }, nullptr, [&] { done = true; });
        spinUntil(done);
    }
    state.SetItemsProcessed(received);
}
BENCHMARK(BM_StreamItemsToGuiThread)->Arg(10000)->Unit(benchmark::kMillisecond);

// Dispatch, hand-over to a core worker, its post and the queued delivery on
// this thread: an upper bound of one item's latency through the real core.
void BM_StreamFirstItemLatency(benchmark::State& state)
{
    for (auto _ : state) {
        bool got = false;
        auto subscription = CoreCalls::stream<int64_t>(fn::Test_streamCounter, int32_t(1)).listen([&](int64_t) { got = true; });
        spinUntil(got);
    }
}
BENCHMARK(BM_StreamFirstItemLatency)->Unit(benchmark::kMicrosecond);

// One item from a foreign thread to this thread through the post-message
// function and the port registry, timed from the post to the handler.
void BM_PortHopLatency(benchmark::State& state)
{
    Clock::time_point posted;
    bool handled = false;
    Clock::duration hop{};
    const int64_t port = PortRegistry::open([&](NativeValue&&) {
        hop = Clock::now() - posted;
        handled = true;
    });
    std::mutex mutex;
    std::condition_variable wake;
    bool postRequested = false;
    bool stop = false;
    std::thread poster([&] {
        uint8_t bytes[9] = {0};
        MessagingNativeObject message{};
        message.type = MessagingNativeType_TypedData;
        message.value.as_typed_data = {MessagingTypedDataType_Uint8, 9, bytes};
        for (;;) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return postRequested || stop; });
            if (stop) {
                return;
            }
            postRequested = false;
            lock.unlock();
            posted = Clock::now();
            PortRegistry::postMessage(port, &message);
        }
    });
    for (auto _ : state) {
        handled = false;
        {
            std::lock_guard lock(mutex);
            postRequested = true;
        }
        wake.notify_one();
        spinUntil(handled);
        state.SetIterationTime(std::chrono::duration<double>(hop).count());
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_one();
    poster.join();
    PortRegistry::close(port);
}
BENCHMARK(BM_PortHopLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    test::awaitTask(messagingAppInit(&benchAppCfg, &benchInitProviders));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
