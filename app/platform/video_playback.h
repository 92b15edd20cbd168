#pragma once

#include <QString>

namespace mervanta {

// The video playback library (libmpv), loaded at run time so that a system
// without it still runs everything else.
class VideoPlayback {
public:
    // Loads the library once; false with `error` filled when it is missing.
    static bool ensureInitialized(QString* error = nullptr);
    static bool available();
};

} // namespace mervanta
