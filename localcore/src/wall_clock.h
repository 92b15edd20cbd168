#pragma once

#include <chrono>
#include <cstdint>

namespace localcore {

// Microseconds since the Unix epoch, the unit of every time stamp the stores
// and the service keep.
inline int64_t nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace localcore
