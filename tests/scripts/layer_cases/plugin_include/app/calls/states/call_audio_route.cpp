#include "plugin/audio/audio_router.h"

// A feature reaching into the native plug-in.
int callAudioRoute() { return audioRouterValue(); }
