#pragma once

#include "json_value.h"

#include <optional>
#include <string>

namespace localcore {

class Core;

// The control commands of calls and devices:
//   {"cmd":"call_timing","step_ms":40,"ring_ms":30000,"linger_ms":1500}
//   {"cmd":"call_setup_hold","held":true}   the timed set-up steps of calls
//                              wait until "held" is false again
//   {"cmd":"call_interrupt"}   every established call reconnects once
//   {"cmd":"call_logs"}        {"calls":[{"account","peer","callId","direction","endReason","conference"}]}
//   {"cmd":"audio_devices","devices":[{"id":1,"kind":5,"name":"..."}]}   (null: the built-in list)
//   {"cmd":"call_kit"}         the plug-in's call kit as driven so far (CallKitLink::json)
//   {"cmd":"call_audio"}       the plug-in's call audio streams (PluginAudio::json)
//   {"cmd":"call_media"}       pictures and sound carried to other
//                              participants (CallMedia::json)
//   {"cmd":"screencast_select"}  asks the plug-in's screen provider for a
//                              share; the chosen item is started at once
//   {"cmd":"screencast_state","x":0,"y":0}  {"phase","name","formats",
//                              "frames","width","height","pitch","pixel"}
//                              (pixel "#aarrggbb" at x, y, else the centre)
//   {"cmd":"screencast_stop"}  stops and frees the share
//   {"cmd":"surfaces"}         the test surface provider's textures
//   {"cmd":"media_reset"}      built-in timing and devices, no logged calls,
//                              the set-up let go
class MediaControl {
public:
    // The answer, or nothing when the command is not one of these. Throws
    // std::exception for a malformed request.
    static std::optional<JsonValue> handle(Core& core, const std::string& name, const JsonValue& request);
};

} // namespace localcore
