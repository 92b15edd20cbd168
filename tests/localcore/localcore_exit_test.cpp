// Exits the process while the library's workers are busy posting stream items:
// "slow" — the application takes 1 ms per item; "blocked" — a post never
// returns. Either way the process must end promptly and without a crash.

#include "api/include/messaging_abi.h"
#include "localcore/src/function_entry.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>

namespace {

std::atomic<int> g_posts{0};
bool g_block = false;

bool post(int64_t, MessagingNativeObject*)
{
    ++g_posts;
    if (g_block) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "slow";
    g_block = mode == "blocked";
    void* library = dlopen(LOCALCORE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto store = reinterpret_cast<messaging_store_post_message_function_fn>(dlsym(library, "store_post_message_function"));
    auto vectorNew = reinterpret_cast<messaging_byte_vector_new_fn>(dlsym(library, "byte_vector_new"));
    auto dispatch = reinterpret_cast<messaging_dispatch_call_fn>(dlsym(library, "dispatch_call"));
    store(&post);

    // Two counter streams, so both workers are busy.
    for (int stream = 0; stream < 2; ++stream) {
        const char sink[] = "\x02\x00\x00\x00" "77";
        uint8_t* data = vectorNew(16);
        const int32_t count = 10000000;
        std::memcpy(data, &count, 4);
        std::memcpy(data + 4, sink, 6);
        dispatch(localcore::fn::Test_streamCounter.id, 5, data, 16, 10);
    }
    while (g_posts.load() < (g_block ? 2 : 4))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Unload as well: the library stays mapped, so nothing runs unmapped code.
    dlclose(library);
    std::printf("exiting after %d posts\n", g_posts.load());
    return 0;
}
