/*
 * Carries call sound between accounts through streams opened on a registered audio bridge. Changes
 * in an account's call create or remove its entry in the side map, and with it a capture and a
 * render stream. Captured packets are copied into the queues of other sides with the same call id
 * and also handed to CallMedia; render callbacks drain the account's own queue. One mutex guards
 * the bridge pointer, the map, the queues and the counters, but streams are closed outside it.
 */
#include "plugin_audio.h"

#include "call_media.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace localcore {

// One stream's sink: whose side it serves. Freed by its release.
struct PluginAudio::Sink {
    // The callbacks receive a pointer to this member and cast it back to Sink, so it must stay
    // first.
    MessagingAudio_Sink object;
    std::string account;
};

PluginAudio& PluginAudio::instance()
{
    static auto* audio = new PluginAudio;
    return *audio;
}

void PluginAudio::setBridge(MessagingAudio_Bridge* bridge)
{
    std::lock_guard lock(m_mutex);
    // Only the pointer changes. A call already under way gets streams at its next observe, and
    // open streams close through their own table, not through this pointer.
    m_bridge = bridge;
}

void PluginAudio::observe(const Uuid& account, const std::optional<CallView>& view)
{
    const std::string key = account.toString();
    const bool inCall = view && view->isEstablished();
    std::vector<Side> closing;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_sides.find(key);
        // A change of call id also ends the side: going from call X to call Y erases the old entry
        // here, and the block below opens a new one with an empty queue and zero counters.
        if (found != m_sides.end() && (!inCall || found->second.callId != view->callId)) {
            closing.push_back(std::move(found->second));
            m_sides.erase(found);
        }
        if (inCall && m_bridge != nullptr && !m_sides.contains(key)) {
            // The tables are static because sinks keep pointing at them after this function
            // returns.
            static const MessagingAudio_SinkTable captureTable = {&PluginAudio::releaseSink,
                                                                  &PluginAudio::processCapture};
            static const MessagingAudio_SinkTable renderTable = {&PluginAudio::releaseSink,
                                                                 &PluginAudio::processRender};
            Side& side = m_sides[key];
            side.callId = view->callId;
            // The sinks are handed over with the open: the bridge releases
            // them in every outcome.
            side.capture = m_bridge->table->open_capture(m_bridge, MESSAGING_AUDIO_MODE_COMMUNICATIONS,
                                                         &(new Sink{{&captureTable}, key})->object);
            side.render = m_bridge->table->open_render(m_bridge, MESSAGING_AUDIO_MODE_COMMUNICATIONS,
                                                       &(new Sink{{&renderTable}, key})->object);
        }
    }
    // Without the lock: a stream's thread may be waiting for it inside a
    // sink, and closing waits for that thread.
    for (Side& side : closing)
        close(side);
}

JsonValue PluginAudio::json()
{
    std::lock_guard lock(m_mutex);
    JsonValue sides = JsonValue::object();
    for (const auto& [account, side] : m_sides) {
        JsonValue item = JsonValue::object();
        item.set("callId", side.callId);
        item.set("captured", JsonValue::fromU64(side.captured));
        item.set("carried", JsonValue::fromU64(side.carried));
        item.set("arrived", JsonValue::fromU64(side.arrived));
        item.set("played", JsonValue::fromU64(side.played));
        sides.set(account, std::move(item));
    }
    JsonValue answer = JsonValue::object();
    answer.set("installed", m_bridge != nullptr);
    answer.set("sides", std::move(sides));
    return answer;
}

void PluginAudio::releaseSink(MessagingAudio_Sink* self)
{
    delete reinterpret_cast<Sink*>(self);
}

void PluginAudio::processCapture(MessagingAudio_Sink* self, uint32_t, int16_t* samples, uint32_t frames)
{
    instance().captured(reinterpret_cast<Sink*>(self)->account, samples, frames);
}

void PluginAudio::processRender(MessagingAudio_Sink* self, uint32_t, int16_t* samples, uint32_t frames)
{
    instance().render(reinterpret_cast<Sink*>(self)->account, samples, frames);
}

void PluginAudio::captured(const std::string& account, const int16_t* samples, uint32_t frames)
{
    {
        std::lock_guard lock(m_mutex);
        const auto own = m_sides.find(account);
        // This return also skips the CallMedia hand-over, so a packet from an account without a
        // side goes nowhere.
        if (own == m_sides.end())
            return;
        own->second.captured += frames;
        for (auto& [other, side] : m_sides) {
            if (other == account || side.callId != own->second.callId)
                continue;
            enqueue(side, samples, frames);
            // Counted once per receiving side: 480 frames sent to two others add 480 to captured
            // and 960 to carried.
            own->second.carried += frames;
        }
    }
    // Participants in other processes.
    CallMedia::instance().capturedAudio(account, samples, frames);
}

void PluginAudio::received(const std::string& account, const std::string& callId, const int16_t* samples,
                           uint32_t frames)
{
    std::lock_guard lock(m_mutex);
    const auto own = m_sides.find(account);
    // The id check drops sound that belongs to a call other than the one the account is in now.
    if (own == m_sides.end() || own->second.callId != callId)
        return;
    enqueue(own->second, samples, frames);
    own->second.arrived += frames;
}

void PluginAudio::enqueue(Side& side, const int16_t* samples, uint32_t frames)
{
    side.queue.insert(side.queue.end(), samples, samples + frames);
    // With 9400 samples queued, a packet of 480 makes 9880, so the 280 oldest go. A packet longer
    // than the limit keeps only its last 9600 samples.
    if (side.queue.size() > kQueueLimit)
        side.queue.erase(side.queue.begin(), side.queue.begin() + std::ptrdiff_t(side.queue.size() - kQueueLimit));
}

void PluginAudio::render(const std::string& account, int16_t* samples, uint32_t frames)
{
    std::lock_guard lock(m_mutex);
    const auto own = m_sides.find(account);
    // An account without a side counts as having nothing queued, so the whole buffer is still
    // written, as silence. With 300 samples queued and 480 asked for, 300 are copied and 180 zeros
    // follow.
    const size_t queued = own != m_sides.end() ? std::min<size_t>(own->second.queue.size(), frames) : 0;
    if (queued > 0) {
        std::copy_n(own->second.queue.begin(), queued, samples);
        own->second.queue.erase(own->second.queue.begin(), own->second.queue.begin() + std::ptrdiff_t(queued));
        own->second.played += queued;
    }
    std::fill(samples + queued, samples + frames, int16_t(0));
}

// Expects a side already taken out of the map, and must be called without the mutex. A stream
// pointer is null when the bridge returned none, hence the check.
void PluginAudio::close(Side& side)
{
    for (MessagingAudio_Stream* stream : {side.capture, side.render})
        if (stream != nullptr)
            stream->table->close(stream);
    side.capture = nullptr;
    side.render = nullptr;
}

} // namespace localcore
