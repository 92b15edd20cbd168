// The module liblynthorn_pulse.so: the PulseAudio endpoints, which the
// plug-in loads on first use (see pulse_audio_loader.h).

#include "api/windows/pulse_audio_endpoints.h"
#include "api/windows/pulse_audio_loader.h"

extern "C" __attribute__((visibility("default"))) messaging::EndpointBackend* lynthorn_pulse_endpoints_new()
{
    return new messaging::PulseAudioEndpoints();
}
