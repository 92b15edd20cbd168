#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace localcore {

// Test switches that answer chosen functions with a panic, a core error or a
// bare action byte instead of running them.
class FaultSwitches {
public:
    enum class Reply { Panic, Error, Action };

    // times < 0: every call from now on.
    void set(int32_t functionId, Reply reply, std::string text, uint8_t action, int64_t times);
    void clear();
    // The reply message for this call of the function, if a fault is armed.
    std::optional<std::vector<uint8_t>> take(int32_t functionId);

private:
    struct Fault {
        Reply reply;
        std::string text;
        uint8_t action;
        int64_t remaining;
    };

    std::atomic<bool> m_any{false};
    std::mutex m_mutex;
    std::map<int32_t, Fault> m_faults;
};

} // namespace localcore
