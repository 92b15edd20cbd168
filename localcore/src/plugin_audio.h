#pragma once

#include "call_view.h"
#include "json_value.h"
#include "uuid.h"

#include "messaging_providers.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace localcore {

// Call audio through the native plug-in's audio bridge, once one is
// registered: while an account whose phone is open here is in an
// established call, it has a capture and a render stream of the bridge in
// communications mode, and every packet its capture records goes to the
// render stream of each other participant of that call whose phone is open
// here (a short queue each, the oldest samples dropped when it is full; a
// render with nothing queued plays silence). Participants whose phones are
// open in another process get it through CallMedia, and what they capture
// arrives in the account's queue the same way. The streams close when the
// call ends for the account.
class PluginAudio {
public:
    // Never freed: the plug-in's stream threads may call the sinks until
    // they are closed.
    static PluginAudio& instance();

    // The bridge the plug-in registered (null forgets it; streams already
    // open stay until their calls end).
    void setBridge(MessagingAudio_Bridge* bridge);

    // The call of `account` as one of its phones showed it at a change
    // (none: no call).
    void observe(const Uuid& account, const std::optional<CallView>& view);

    // Sound of another process's participant in the account's call `callId`
    // (CallMedia checked where it comes from).
    void received(const std::string& account, const std::string& callId, const int16_t* samples, uint32_t frames);

    // {"installed":b,"sides":{"<account>":{"callId":s,"captured":n,
    //  "carried":n,"arrived":n,"played":n}}}: per account with open streams,
    // the samples its capture recorded, those that went to another
    // participant's queue in this process, those that arrived from another
    // process, and the queued samples its render played.
    JsonValue json();

    // The most samples a render's queue holds (200 ms).
    static constexpr size_t kQueueLimit = 9600;

private:
    PluginAudio() = default;

    struct Side {
        std::string callId;
        MessagingAudio_Stream* capture = nullptr;
        MessagingAudio_Stream* render = nullptr;
        std::deque<int16_t> queue;
        uint64_t captured = 0;
        uint64_t carried = 0;
        uint64_t arrived = 0;
        uint64_t played = 0;
    };
    struct Sink;

    static void releaseSink(MessagingAudio_Sink* self);
    static void processCapture(MessagingAudio_Sink* self, uint32_t rate, int16_t* samples, uint32_t frames);
    static void processRender(MessagingAudio_Sink* self, uint32_t rate, int16_t* samples, uint32_t frames);
    void captured(const std::string& account, const int16_t* samples, uint32_t frames);
    void render(const std::string& account, int16_t* samples, uint32_t frames);
    static void close(Side& side);
    // Appends to the side's queue, the oldest samples dropped beyond the limit.
    static void enqueue(Side& side, const int16_t* samples, uint32_t frames);

    std::mutex m_mutex;
    MessagingAudio_Bridge* m_bridge = nullptr;
    std::map<std::string, Side> m_sides;
};

} // namespace localcore
