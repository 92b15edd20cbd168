// Opening a conversation of 100,000 items and reading its first page through
// the bindings against the local core library (Ann's conversation with Ben,
// filled on her side; CONVERSATION_BENCH_ITEMS sets another size):
//  - a new conversation stream until its first snapshot, then that snapshot's
//    length and its 50 loaded items (what the chat screen does on opening);
//  - one `get` of a loaded item, and `length`, on a held snapshot;
//  - a new conversation-list snapshot with the large conversation's row.

#include "api/app/app.h"
#include "api/contacts/user_contact_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/transport/core_calls.h"
#include "tests/support/local_accounts.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace mervanta;
using mervanta::test::LocalAccounts;
using mervanta::test::StreamProbe;

namespace {

// Both the page size asked of getByUid and the number of loaded items the first-page benchmark
// insists on, so the two cannot drift apart.
constexpr int64_t kPage = 50;

// What the benchmarks share, filled once by setUp. The optionals are empty until Ann's session is
// open, and the benchmarks dereference them unchecked.
struct Fixture {
    LocalAccounts accounts;
    std::optional<Messaging> ann;
    Uid ben;
    std::optional<ConversationList> writeOnly;
    int64_t items = 0;
};

// Benchmark functions receive only their State, so they reach the fixture here. It has to be set
// before the benchmarks run and stay until they end.
Fixture* s_fixture = nullptr;

// Waits for the first contact the session streams, so the account must already be open.
Uid ownUid(const Messaging& messaging)
{
    return UserContactCalls::uid(test::awaitTask(MessagingCalls::userContact(messaging).first()));
}

// Ben signs up first because Ann's conversation is looked up by his uid. That uid is read while
// his session is the open one; after the second App::open, App::messaging() is read for Ann.
void setUp(int64_t items)
{
    s_fixture = new Fixture;
    Fixture& f = *s_fixture;
    f.items = items;
    f.accounts.start();
    f.accounts.useProfile("ben");
    App::open(LocalAccounts::signUp("ben", "Ben-Pass"));
    f.ben = ownUid(*App::messaging());
    f.accounts.useProfile("ann");
    App::open(LocalAccounts::signUp("ann", "Ann-Pass"));
    f.ann = App::messaging();
    f.writeOnly = MessagingCalls::writeOnlyConversationList(*f.ann);
    const Conversation empty = test::awaitTask(ConversationListCalls::writeOnlyByUid(*f.writeOnly, f.ben).first());
    CoreCalls::sync<Unit>(fn::Test_fillConversation, empty, items);
}

// Each call subscribes anew and waits up to 60 s for the first snapshot. The returned copy is used
// after the probe is gone.
Conversation openConversation()
{
    StreamProbe<Conversation> stream(ConversationListCalls::getByUid(*s_fixture->writeOnly, s_fixture->ben, kPage));
    if (!stream.waitItems(1, 60000)) {
        throw std::runtime_error("no snapshot");
    }
    return stream.items().first();
}

void BM_OpenConversationFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        const Conversation conversation = openConversation();
        const int64_t length = ConversationCalls::length(conversation);
        int64_t loaded = 0;
        // Loaded items sit at the end: with 100,000 items this reads positions 99,999 down to
        // 99,950. The conversation must hold at least kPage items, or the index would go below
        // zero.
        for (int64_t i = length - 1; i >= length - kPage; --i) {
            loaded += ConversationCalls::get(conversation, i).has_value() ? 1 : 0;
        }
        // A short or partly loaded snapshot is reported as an error instead of a time. The loop
        // must be left right after SkipWithError.
        if (length != s_fixture->items || loaded != kPage) {
            state.SkipWithError("unexpected snapshot");
            break;
        }
    }
    state.counters["items"] = double(s_fixture->items);
}
BENCHMARK(BM_OpenConversationFirstPage)->Unit(benchmark::kMillisecond);

void BM_GetLoadedItem(benchmark::State& state)
{
    // Opened before the timed loop, so only the lookup is measured.
    const Conversation conversation = openConversation();
    const int64_t newest = ConversationCalls::length(conversation) - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConversationCalls::get(conversation, newest));
    }
}
BENCHMARK(BM_GetLoadedItem)->Unit(benchmark::kMicrosecond);

void BM_GetUnloadedPosition(benchmark::State& state)
{
    const Conversation conversation = openConversation();
    for (auto _ : state) {
        // Position 0 lies outside the loaded page once there are more than 50 items, so this times
        // a lookup of an item that was not loaded.
        benchmark::DoNotOptimize(ConversationCalls::get(conversation, 0));
    }
}
BENCHMARK(BM_GetUnloadedPosition)->Unit(benchmark::kMicrosecond);

void BM_ConversationLength(benchmark::State& state)
{
    const Conversation conversation = openConversation();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConversationCalls::length(conversation));
    }
}
BENCHMARK(BM_ConversationLength)->Unit(benchmark::kMicrosecond);

void BM_ListSnapshotWithLargeConversation(benchmark::State& state)
{
    // Each iteration times a fresh subscription, the wait for its first list, and both reads from
    // it.
    for (auto _ : state) {
        StreamProbe<ConversationList> stream(MessagingCalls::conversationList(*s_fixture->ann));
        if (!stream.waitItems(1, 60000)) {
            state.SkipWithError("no list");
            break;
        }
        benchmark::DoNotOptimize(ConversationListCalls::get(stream.items().first(), 0));
        benchmark::DoNotOptimize(ConversationListCalls::unreadTotal(stream.items().first()));
    }
}
BENCHMARK(BM_ListSnapshotWithLargeConversation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Created before setUp, which waits on streams, and destroyed after the fixture is deleted.
    QCoreApplication app(argc, argv);
    const char* size = std::getenv("CONVERSATION_BENCH_ITEMS");
    // An unset or empty variable gives 100,000; text that is not a number gives 0.
    setUp(size && *size ? std::atoll(size) : 100000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete s_fixture; // removes the temporary profiles and service
    return 0;
}
