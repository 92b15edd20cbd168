#pragma once

#include <cstdint>
#include <ios>
#include <sstream>
#include <string_view>
#include <type_traits>

namespace lynthorn {

// One line of the plug-in's log, sent to the core library's log. Made on the
// stack (a temporary or a local of a short block), appended to with <<
// (texts, integers, and integers in hexadecimal after std::hex), and sent
// once when it is destroyed: one call of the sink with its level and exactly
// the text appended (no prefix, time or line end). Usable on any thread;
// each line is its own object and is sent from the thread that made it.
class LogLine {
public:
    // Levels in use.
    static constexpr int32_t failure = 0;
    static constexpr int32_t notice = 2;

    using Sink = void (*)(int32_t level, const char* text);

    explicit LogLine(int32_t level);
    ~LogLine();

    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    // A null text appends nothing.
    LogLine& operator<<(const char* text);
    LogLine& operator<<(std::string_view text);
    // Integers (in hexadecimal after std::hex, in decimal again after
    // std::dec). Characters are appended as numbers, never as letters.
    template <typename Integer>
        requires std::is_integral_v<Integer>
    LogLine& operator<<(Integer value)
    {
        if constexpr (std::is_same_v<Integer, bool>)
            m_text << (value ? 1 : 0);
        else if constexpr (sizeof(Integer) == 1)
            m_text << static_cast<int>(value);
        else
            m_text << value;
        return *this;
    }
    LogLine& operator<<(std::ios_base& (*manipulator)(std::ios_base&));

    // Where lines go: the core library's messaging_log once it is loaded.
    // Before that (or with none), lines go to the standard error output.
    static void setSink(Sink sink);
    static Sink sink();

private:
    int32_t m_level;
    std::ostringstream m_text;
};

} // namespace lynthorn
