#pragma once

#include "json_value.h"

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace localcore {

// Records every call of an export, in call order, for the test-control
// channel. Bounded: once full, further events are counted but not kept, so a
// benchmark of millions of calls does not grow the process.
class TraceLog {
public:
    // One argument: a signed or an unsigned 64-bit value.
    struct Arg {
        enum class Kind : uint8_t { Signed, Unsigned, Bool };
        Arg(int64_t v) : bits(static_cast<uint64_t>(v)), kind(Kind::Signed) {}
        Arg(int32_t v) : Arg(static_cast<int64_t>(v)) {}
        Arg(bool v) : bits(v ? 1 : 0), kind(Kind::Bool) {}
        Arg(uint64_t v) : bits(v), kind(Kind::Unsigned) {}
        Arg(const void* p) : bits(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))), kind(Kind::Unsigned) {}
        uint64_t bits;
        Kind kind;
    };

    // name must be a string literal (it is kept, not copied); at most three
    // arguments are kept.
    void record(const char* name, std::initializer_list<Arg> args);
    JsonValue eventsJson() const;
    // Events not kept because the log was full.
    uint64_t dropped() const;
    void clear();

private:
    // 40 bytes: a scroll through a long chat makes about sixteen calls a row.
    struct Event {
        const char* name;
        uint64_t bits[3];
        Arg::Kind kinds[3];
        uint8_t argCount;
    };

    static constexpr size_t kMaxEvents = 200000;

    static_assert(sizeof(Event) == 40);

    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    uint64_t m_dropped = 0;
};

} // namespace localcore
