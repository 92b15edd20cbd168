#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace localcore {

// The core's own log: one line per entry, appended to <profile>/logs/core.log
// (folders 0700, file 0600). Lines below the configured level are dropped.
class CoreLog {
public:
    // Level indices as the log filter sends them.
    enum Level : int32_t { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4 };
    static constexpr int32_t kLevelCount = 5;

    ~CoreLog();

    void setFilter(int32_t level) { m_filter.store(level); }
    int32_t filter() const { return m_filter.load(); }
    // False when the line could not be written.
    bool write(std::string_view target, int32_t level, std::string_view message);

    static std::string_view levelName(int32_t level);

private:
    bool openFor(const std::filesystem::path& file);

    std::atomic<int32_t> m_filter{Trace};
    std::mutex m_mutex;
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
    bool m_reportedFailure = false;
};

} // namespace localcore
