#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace localcore {

// Compresses the core log into an xz file (liblzma, default preset, CRC-64).
class LogExtractor {
public:
    // Progress in bytes of the log read so far, finished on the last call;
    // returns false to stop.
    using Progress = std::function<bool(int64_t total, int64_t done, bool finished)>;

    // Writes the log as it is when the extraction starts (later lines are
    // left out) into target, replacing it; a missing log gives an empty
    // archive. Reports progress after every block and, finished, once the file
    // is complete.
    // Returns false when progress asked to stop; throws std::runtime_error
    // when the target cannot be written.
    static bool extract(const std::filesystem::path& log, const std::filesystem::path& target, const Progress& progress);

    static const char* libraryVersion();
};

} // namespace localcore
