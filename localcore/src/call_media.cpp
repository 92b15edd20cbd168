/*
 * Carries sound and pictures between the participants of established calls. observe keeps one side
 * per account in a call, with its peers and whether it sends video; outgoing frames and samples
 * are addressed from that table, and arriving ones are checked against it. A camera frame for a
 * peer on the same call in this process is stored directly, while other peers are reached through
 * MediaLink. The mutex of the sides is released before the link, the sound output or the cameras
 * are called, and a second mutex orders the use of the cameras.
 */
#include "call_media.h"

#include "plugin_audio.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace localcore {

CallMedia& CallMedia::instance()
{
    static auto* media = new CallMedia;
    return *media;
}

CallMedia::CallMedia()
{
    MediaLink::instance().setReceiver(
        [](const std::string& account, MediaLink::Message&& message) { instance().received(account, std::move(message)); });
}

void CallMedia::observe(const std::string& service, const Uuid& account, const std::optional<CallView>& view)
{
    const std::string key = account.toString();
    const bool inCall = view && view->isEstablished();
    bool listen = false;
    bool stop = false;
    bool wantsCamera = false;
    std::string stopService;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_sides.find(key);
        // A side belongs to one call. When that call ends or another takes its place, its counters
        // and last picture go with it.
        if (found != m_sides.end() && (!inCall || found->second.callId != view->callId)) {
            stop = true;
            stopService = found->second.service;
            m_sides.erase(found);
        }
        if (inCall) {
            Side& side = m_sides[key];
            // Only a side just created has an empty call id, so this must be read before the id is
            // filled in below.
            listen = side.callId.empty();
            side.service = service;
            side.callId = view->callId;
            // Rebuilt from every view, so a member who has left the conference is no longer sent
            // to and is refused by received.
            side.peers.clear();
            if (view->conference) {
                for (const CallView::Member& member : view->members) {
                    if (member.uid != account)
                        side.peers.insert(member.uid.toString());
                }
            } else if (view->peerUid) {
                side.peers.insert(view->peerUid->toString());
            }
            side.sendsVideo = view->video && view->ownVideo;
            // Without this, peerFrame would go on returning the last picture after the peer's
            // video stopped.
            if (!view->video || !view->peerVideo)
                side.peerFrame.reset();
        }
        for (const auto& [other, side] : m_sides)
            wantsCamera = wantsCamera || side.sendsVideo;
    }
    // When an account moves to another call of the same service, its listening is not stopped.
    // With a different service, the old one is stopped before the new one starts.
    if (stop && !(listen && stopService == service))
        MediaLink::instance().stopListening(stopService, key);
    if (listen)
        MediaLink::instance().listen(service, key);

    // The flag and the matching acquire or release change under one lock, so at most one use is
    // held, however many sides send video.
    std::lock_guard camera(m_cameraMutex);
    if (wantsCamera != m_usesCamera) {
        m_usesCamera = wantsCamera;
        if (wantsCamera)
            PluginCameras::instance().acquire();
        else
            PluginCameras::instance().release();
    }
}

// Call with m_mutex held. A peer counts as local only if its own side is in the same call; an
// account that is here but in another call is reached through the link.
std::vector<std::string> CallMedia::remotePeersLocked(const Side& side) const
{
    std::vector<std::string> remote;
    for (const std::string& peer : side.peers) {
        const auto local = m_sides.find(peer);
        if (local == m_sides.end() || local->second.callId != side.callId)
            remote.push_back(peer);
    }
    return remote;
}

void CallMedia::cameraFrame(uint32_t width, uint32_t height, uint32_t stride, const uint8_t* yuy2,
                            const std::vector<uint8_t>& rgba)
{
    std::vector<std::pair<std::string, MediaLink::Message>> outgoing;
    std::vector<uint8_t> packed;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [account, side] : m_sides) {
            if (!side.sendsVideo)
                continue;
            for (const std::string& peer : side.peers) {
                const auto local = m_sides.find(peer);
                if (local != m_sides.end() && local->second.callId == side.callId) {
                    // Replaces the previous picture, so a slow reader skips frames and no queue
                    // builds up.
                    local->second.peerFrame = PluginCameras::Frame{int32_t(width), int32_t(height), rgba};
                    ++local->second.framesReceived;
                    ++side.framesSent;
                }
            }
            const std::vector<std::string> remote = remotePeersLocked(side);
            if (remote.empty())
                continue;
            // The rows as they go on the wire: 2 × width bytes each.
            if (packed.empty()) {
                // Packing drops the padding at the end of each row: with width 640 and stride
                // 1344, 1280 bytes are copied and 64 skipped. It is done once, and only if some
                // peer is remote.
                const size_t row = size_t(width) * 2;
                packed.resize(row * height);
                for (uint32_t y = 0; y < height; ++y)
                    std::copy_n(yuy2 + size_t(y) * stride, row, packed.data() + y * row);
            }
            for (const std::string& peer : remote) {
                // The first newline separates service and peer again below, so a service name must
                // not contain one.
                outgoing.push_back({side.service + '\n' + peer,
                                    {MediaLink::Video, account, side.callId, width, height, {}}});
                ++side.framesSent;
            }
        }
    }
    // The messages were collected under the lock and are sent without it. Payloads are filled in
    // here, so the copies are not all made in advance.
    for (size_t index = 0; index < outgoing.size(); ++index) {
        auto& [to, message] = outgoing[index];
        // (The last one takes the packed rows, the others a copy.)
        message.payload = index + 1 == outgoing.size() ? std::move(packed) : packed;
        const size_t split = to.find('\n');
        MediaLink::instance().send(to.substr(0, split), to.substr(split + 1), std::move(message));
    }
}

void CallMedia::capturedAudio(const std::string& account, const int16_t* samples, uint32_t frames)
{
    if (samples == nullptr || frames == 0)
        return;
    std::string service;
    std::string callId;
    std::vector<std::string> remote;
    {
        std::lock_guard lock(m_mutex);
        const auto own = m_sides.find(account);
        if (own == m_sides.end())
            return;
        remote = remotePeersLocked(own->second);
        service = own->second.service;
        callId = own->second.callId;
        // Counts samples once per remote peer: 480 frames for two peers add 960. Peers on the same
        // call in this process get no sound from here.
        own->second.audioSent += uint64_t(frames) * remote.size();
    }
    for (const std::string& peer : remote) {
        // Sound goes in pieces no larger than one message may carry.
        for (uint32_t from = 0; from < frames; from += MediaLink::kMaxAudioSamples) {
            // The last piece takes the rest: were the limit 1000, 2500 frames would go as 1000,
            // 1000 and 500.
            const uint32_t count = std::min(frames - from, MediaLink::kMaxAudioSamples);
            const auto* bytes = reinterpret_cast<const uint8_t*>(samples + from);
            MediaLink::instance().send(service, peer,
                                       {MediaLink::Audio, account, callId, 0, 0, {bytes, bytes + count * 2}});
        }
    }
}

std::optional<PluginCameras::Frame> CallMedia::peerFrame(const Uuid& account, const std::string& callId)
{
    std::lock_guard lock(m_mutex);
    const auto side = m_sides.find(account.toString());
    // A picture is handed out only for the call it belongs to, so a caller still showing an
    // earlier call gets none.
    if (side == m_sides.end() || side->second.callId != callId)
        return std::nullopt;
    return side->second.peerFrame;
}

void CallMedia::received(const std::string& account, MediaLink::Message&& message)
{
    {
        std::lock_guard lock(m_mutex);
        const auto side = m_sides.find(account);
        if (side == m_sides.end())
            return;
        // Only the account's current call, only from its other participants.
        if (side->second.callId != message.callId || !side->second.peers.contains(message.sender)) {
            ++side->second.refused;
            return;
        }
        if (message.kind == MediaLink::Audio)
            side->second.audioReceived += message.payload.size() / 2;
    }
    if (message.kind == MediaLink::Audio) {
        // The bytes are copied into 16-bit samples because the payload need not be aligned for
        // them; an odd last byte is left out.
        std::vector<int16_t> samples(message.payload.size() / 2);
        std::memcpy(samples.data(), message.payload.data(), samples.size() * 2);
        PluginAudio::instance().received(account, message.callId, samples.data(), uint32_t(samples.size()));
        return;
    }
    // Converted without the lock, as this goes through the whole picture. The call may end or
    // change meanwhile, so the side is looked up and compared again before the frame is stored.
    PluginCameras::Frame frame{int32_t(message.width), int32_t(message.height),
                               PluginCameras::toRgba(message.width, message.height, message.width * 2,
                                                     message.payload.data())};
    std::lock_guard lock(m_mutex);
    const auto side = m_sides.find(account);
    if (side == m_sides.end() || side->second.callId != message.callId)
        return;
    side->second.peerFrame = std::move(frame);
    ++side->second.framesReceived;
}

JsonValue CallMedia::json()
{
    JsonValue sides = JsonValue::object();
    {
        std::lock_guard lock(m_mutex);
        // The counters are those of each side's current call and start from zero with the next
        // one.
        for (const auto& [account, side] : m_sides) {
            JsonValue item = JsonValue::object();
            item.set("callId", side.callId);
            item.set("framesSent", JsonValue::fromU64(side.framesSent));
            item.set("framesReceived", JsonValue::fromU64(side.framesReceived));
            item.set("audioSent", JsonValue::fromU64(side.audioSent));
            item.set("audioReceived", JsonValue::fromU64(side.audioReceived));
            item.set("refused", JsonValue::fromU64(side.refused));
            sides.set(account, std::move(item));
        }
    }
    // Read after the lock is released, so the link totals can be slightly newer than the sides.
    const MediaLink::Counts counts = MediaLink::instance().counts();
    JsonValue link = JsonValue::object();
    link.set("sent", JsonValue::fromU64(counts.sent));
    link.set("received", JsonValue::fromU64(counts.received));
    link.set("dropped", JsonValue::fromU64(counts.dropped));
    JsonValue answer = JsonValue::object();
    answer.set("sides", std::move(sides));
    answer.set("link", std::move(link));
    return answer;
}

} // namespace localcore
