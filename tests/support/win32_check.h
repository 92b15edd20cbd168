#pragma once

// A few checks for the Windows test programs that run under Wine: each case
// is a function; a failed check prints where and what and fails the case;
// the program's exit code is the number of failed cases.

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace win32_check {

struct Case {
    const char* name;
    std::function<void()> run;
};

inline bool& caseFailed()
{
    static bool failed = false;
    return failed;
}

inline void fail(const char* file, int line, const std::string& what)
{
    std::printf("  FAIL %s:%d: %s\n", file, line, what.c_str());
    caseFailed() = true;
}

inline int runCases(const std::vector<Case>& cases)
{
    int failures = 0;
    for (const Case& c : cases) {
        caseFailed() = false;
        c.run();
        std::printf("%s %s\n", caseFailed() ? "FAIL" : "PASS", c.name);
        failures += caseFailed() ? 1 : 0;
    }
    std::printf("%d of %zu cases failed\n", failures, cases.size());
    std::fflush(stdout);
    return failures;
}

inline std::string show(const std::string& text)
{
    return "\"" + text + "\"";
}
inline std::string show(const std::wstring& text)
{
    std::string out = "L\"";
    for (wchar_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out + "\"";
}
inline std::string show(const char* text)
{
    return show(std::string(text ? text : "(null)"));
}
inline std::string show(bool value)
{
    return value ? "true" : "false";
}
template <typename T>
std::string show(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return std::to_string(reinterpret_cast<unsigned long long>(value));
    else
        return std::to_string(value);
}

} // namespace win32_check

// Fails the case (and goes on) when the condition does not hold.
#define WIN32_CHECK(condition)                                                                                        \
    do {                                                                                                              \
        if (!(condition))                                                                                             \
            win32_check::fail(__FILE__, __LINE__, #condition);                                                        \
    } while (false)

// Fails the case (and goes on) when the two values differ, showing both.
#define WIN32_CHECK_EQUAL(actual, expected)                                                                           \
    do {                                                                                                              \
        const auto& actualValue = (actual);                                                                           \
        const auto& expectedValue = (expected);                                                                       \
        if (!(actualValue == expectedValue))                                                                          \
            win32_check::fail(__FILE__, __LINE__,                                                                     \
                              std::string(#actual) + " is " + win32_check::show(actualValue) + ", expected "          \
                                  + win32_check::show(expectedValue));                                                \
    } while (false)
