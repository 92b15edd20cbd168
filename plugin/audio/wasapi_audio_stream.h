#pragma once

// The bridge's streams over the audio clients of Windows (WASAPI in shared
// mode, 48000 Hz mono 16-bit with the system's conversion, 30 ms of buffer,
// polled every 10 ms). Each stream thread joins the multithreaded COM
// apartment once. Failure lines are "Windows audio: <operation>: <system
// text> (0x<code>)", then the stream's "WASAPI stream error: <operation>".
// Qt-free; built for Windows only.

#include "plugin/audio/audio_stream_backend.h"

#include <memory>

namespace messaging {

std::shared_ptr<AudioStreamBackend> make_wasapi_audio_stream();

} // namespace messaging
