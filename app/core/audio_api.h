#pragma once

#include <optional>

namespace mervanta {

// The audio back-end preference; read and kept, acted on by nothing here.
enum class AudioApi { autoDetect, aaudio, openSles, androidMedia };

class AudioApiExtension {
public:
    // 1, 2 and 3 give the back-ends in order; anything else or none
    // `autoDetect`.
    static AudioApi fromStored(std::optional<long long> value);
};

} // namespace mervanta
