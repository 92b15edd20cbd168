#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace localcore {

// Thrown by a handler to answer its call with something other than success:
// a core error (action 1 followed by the error value) or a panic (action 3
// followed by its text). The message bytes are complete, action byte first.
class CallError : public std::exception {
public:
    static CallError coreError(const std::string& message);
    static CallError coreError(std::vector<uint8_t> errorValue);
    static CallError panic(const std::string& message);

    const std::vector<uint8_t>& message() const { return m_message; }
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    CallError(std::vector<uint8_t> message, std::string text) : m_message(std::move(message)), m_text(std::move(text)) {}

    std::vector<uint8_t> m_message;
    std::string m_text;
};

} // namespace localcore
