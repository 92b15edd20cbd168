#pragma once

#include "stream_sink.h"
#include "video_source.h"

#include <vector>

namespace localcore {

class Core;

// The cameras this core offers (App.videoDevices). There is no camera
// hardware behind them: the list is empty unless the environment variable
// LOCALCORE_CAMERAS names cameras (names separated by ",", ids from 1) or a
// test replaced it. Every open camera stream gets the new list at each
// replacement.
class Cameras {
public:
    static std::vector<VideoSource> list();
    static void replace(std::vector<VideoSource> cameras);
    // Back to the list the environment gives.
    static void restore();
    // Posts the current list now and every later one to the sink.
    static void follow(Core& core, const StreamSink::Ptr& sink);
};

} // namespace localcore
