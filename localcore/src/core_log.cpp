/*
 * Formats log entries as single UTC-stamped lines and appends them to the core's log file. An
 * entry is filtered and put together without the lock; the mutex then covers opening, writing and
 * flushing. The file is opened by the first entry that needs it and stays open until the path
 * changes.
 */
#include "core_log.h"

#include "core_paths.h"

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace localcore {

namespace {

std::string timestamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The remainder keeps only the part within the second: 5250 ms gives 250.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[64];
    // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024-01.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return buffer;
}

// Keeps an entry on one line: line breaks in a target or message would
// otherwise start what reads as another entry.
void appendOneLine(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
}

} // namespace

CoreLog::~CoreLog()
{
    if (m_file)
        std::fclose(m_file);
}

std::string_view CoreLog::levelName(int32_t level)
{
    switch (level) {
    case Trace: return "TRACE";
    case Debug: return "DEBUG";
    case Info: return "INFO";
    case Warn: return "WARN";
    case Error: return "ERROR";
    default: return "?";
    }
}

bool CoreLog::openFor(const std::filesystem::path& file)
{
    if (m_file && m_path == file)
        return true;
    if (m_file) {
        std::fclose(m_file);
        // Cleared so that a failed reopening leaves no dangling handle and the next entry tries
        // again.
        m_file = nullptr;
    }
    try {
        CorePaths::ensurePrivateDirectory(file.parent_path());
    } catch (const std::exception&) {
        return false;
    }
    // O_NOFOLLOW makes the open fail when the file name itself is a symbolic link. The mode
    // applies only to a file created here.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // From here the stream owns the descriptor; only a failed fdopen leaves it to be closed by
    // hand.
    m_file = ::fdopen(fd, "a");
    if (!m_file) {
        ::close(fd);
        return false;
    }
    m_path = file;
    return true;
}

bool CoreLog::write(std::string_view target, int32_t level, std::string_view message)
{
    // A filtered entry counts as success, so false always means a failed write.
    if (level < m_filter.load())
        return true;
    std::string line = timestamp();
    line += ' ';
    line += levelName(level);
    line += ' ';
    appendOneLine(line, target);
    line += ": ";
    appendOneLine(line, message);
    line += '\n';

    std::lock_guard lock(m_mutex);
    const std::filesystem::path file = CorePaths::logFile();
    bool ok = openFor(file);
    if (ok) {
        ok = std::fwrite(line.data(), 1, line.size(), m_file) == line.size();
        // The flush stands first in the condition so that it runs even after a short write.
        ok = std::fflush(m_file) == 0 && ok;
    }
    // Reported once per log object, even if writing recovers and fails again.
    if (!ok && !m_reportedFailure) {
        m_reportedFailure = true;
        std::fprintf(stderr, "localcore: cannot write the log file %s\n", file.c_str());
    }
    return ok;
}

} // namespace localcore
