#pragma once

// The endpoints of Windows: the system's device enumerator, read under the
// router's lock, and its endpoint notification client as the reports. Each
// querying thread joins the multithreaded COM apartment on its first query
// of each kind and leaves it as often as it joined when the thread ends.
// Qt-free; built for Windows only.

#include "plugin/audio/audio_endpoint_backend.h"

#include <memory>

namespace messaging {

std::unique_ptr<EndpointBackend> make_wasapi_audio_endpoints();

} // namespace messaging
