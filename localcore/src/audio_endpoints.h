#pragma once

#include "audio_endpoint.h"

#include <optional>
#include <vector>

namespace localcore {

// The audio endpoints this core offers to calls. There is no sound hardware
// behind them: the list is the same for every profile of the process, a
// headset, the speakers and the combined communications device unless a
// test replaced it.
class AudioEndpoints {
public:
    static std::vector<AudioEndpoint> list();
    static std::optional<AudioEndpoint> find(int64_t id);
    static void replace(std::vector<AudioEndpoint> endpoints);
    // Back to the built-in list.
    static void restore();
    // While set, list() and find() answer with these devices instead (the
    // native plug-in's call kit during its calls); nullopt ends it.
    static void overrideWith(std::optional<std::vector<AudioEndpoint>> endpoints);
};

} // namespace localcore
