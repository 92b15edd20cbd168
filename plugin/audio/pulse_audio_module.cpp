// The module liblynthorn_pulse.so: the PulseAudio endpoints and call audio's
// streams, which the plug-in loads on first use (see pulse_audio_loader.h).

#include "plugin/audio/pulse_audio_endpoints.h"
#include "plugin/audio/pulse_audio_loader.h"
#include "plugin/audio/pulse_audio_stream.h"

extern "C" __attribute__((visibility("default"))) messaging::EndpointBackend* lynthorn_pulse_endpoints_new()
{
    return new messaging::PulseAudioEndpoints();
}

extern "C" __attribute__((visibility("default"))) messaging::AudioStreamBackend* lynthorn_pulse_stream_new()
{
    return new messaging::PulseAudioStream();
}
