/*
 * Collects one log line in a string stream and delivers it on destruction, to a process-wide sink
 * or, while that is null, to standard error. The sink is read only at that moment, so a line begun
 * before setSink can still reach the new sink.
 */
#include "plugin/entry/log_line.h"

#include <atomic>
#include <cstdio>
#include <locale>
#include <string>

namespace lynthorn {

namespace {
std::atomic<LogLine::Sink> s_sink{nullptr};
} // namespace

LogLine::LogLine(int32_t level) : m_level(level)
{
    // Digits as the core library reads them, whatever the process's locale.
    m_text.imbue(std::locale::classic());
}

LogLine::~LogLine()
{
    const std::string text = m_text.str();
    // The sink's text pointer is valid only during the call, because `text` dies with this
    // destructor.
    if (const Sink target = s_sink.load(std::memory_order_acquire)) {
        target(m_level, text.c_str());
        return;
    }
    std::fprintf(stderr, "lynthorn [%d]: %s\n", static_cast<int>(m_level), text.c_str());
}

LogLine& LogLine::operator<<(const char* text)
{
    // Inserting a null char pointer into a stream is undefined behaviour.
    if (text != nullptr)
        m_text << text;
    return *this;
}

LogLine& LogLine::operator<<(std::string_view text)
{
    m_text << text;
    return *this;
}

LogLine& LogLine::operator<<(std::ios_base& (*manipulator)(std::ios_base&))
{
    m_text << manipulator;
    return *this;
}

void LogLine::setSink(Sink sink)
{
    s_sink.store(sink, std::memory_order_release);
}

LogLine::Sink LogLine::sink()
{
    return s_sink.load(std::memory_order_acquire);
}

} // namespace lynthorn
