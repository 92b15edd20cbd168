#pragma once

#include "call_view.h"
#include "json_value.h"
#include "media_link.h"
#include "plugin_cameras.h"
#include "uuid.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace localcore {

// What the participants of a call see and hear of each other, beyond the
// plug-in's devices of this process: while an account whose phone is open
// here is in an established call, the plug-in camera's pictures go to each
// participant when the account's video flows (to the peer's view of a
// participant in this process directly, to one in another process over the
// MediaLink), and so does its captured sound for participants in other
// processes (PluginAudio carries it within this process). What arrives for
// the account is taken only for its current call and only from one of that
// call's other participants; the newest picture is kept for its peer view.
// The camera captures while an account of this process sends video.
class CallMedia {
public:
    // Never freed: the camera's and the link's threads may call it until the
    // process ends.
    static CallMedia& instance();

    // The call of `account` (of the service with this folder) as one of its
    // phones showed it at a change (none: no call).
    void observe(const std::string& service, const Uuid& account, const std::optional<CallView>& view);

    // A camera picture (YUY2 rows of `stride` bytes, and the same as RGBA).
    void cameraFrame(uint32_t width, uint32_t height, uint32_t stride, const uint8_t* yuy2,
                     const std::vector<uint8_t>& rgba);
    // Sound the account's capture recorded.
    void capturedAudio(const std::string& account, const int16_t* samples, uint32_t frames);

    // The newest picture of the other side of the account's call `callId`.
    std::optional<PluginCameras::Frame> peerFrame(const Uuid& account, const std::string& callId);

    // {"sides":{"<account>":{"callId":s,"framesSent":n,"framesReceived":n,
    //  "audioSent":n,"audioReceived":n,"refused":n}},"link":{"sent":n,
    //  "received":n,"dropped":n}}: pictures and sound samples per account.
    JsonValue json();

    // What arrives from another process for an account listening here.
    void received(const std::string& account, MediaLink::Message&& message);

private:
    CallMedia();

    struct Side {
        std::string service;
        std::string callId;
        std::set<std::string> peers;
        bool sendsVideo = false;
        std::optional<PluginCameras::Frame> peerFrame;
        uint64_t framesSent = 0;
        uint64_t framesReceived = 0;
        uint64_t audioSent = 0;
        uint64_t audioReceived = 0;
        uint64_t refused = 0;
    };

    // The participants of the side's call in other processes.
    std::vector<std::string> remotePeersLocked(const Side& side) const;

    std::mutex m_mutex;
    std::map<std::string, Side> m_sides;
    // Held while the camera is taken or let go (never with m_mutex: stopping
    // the camera waits for a picture it may be handing over).
    std::mutex m_cameraMutex;
    bool m_usesCamera = false;
};

} // namespace localcore
