#pragma once

#include <QString>

namespace mervanta {

// The video playback library (libmpv), used through dlopen so that a
// system without it still runs everything else. Start-up only locates it:
// loading it pulls in a large set of media libraries whose start-up code,
// next to Mesa's software renderer, corrupted the heap of about every
// second window start. The player loads it when the first video plays.
class VideoPlayback {
public:
    // Finds the library once; false with `error` filled when it is missing.
    static bool ensureInitialized(QString* error = nullptr);
    static bool available();
    // The library's file, once found.
    static QString libraryPath();
    // Loads the library (the player calls it before the first video).
    static void* load(QString* error = nullptr);
    // From now on the library counts as missing (tests of a system
    // without it).
    static void hideForTest();
};

} // namespace mervanta
