#include "trace_log.h"

namespace localcore {

void TraceLog::record(const char* name, std::initializer_list<Arg> args)
{
    Event event{name, {0, 0, 0}, {Arg::Kind::Signed, Arg::Kind::Signed, Arg::Kind::Signed}, 0};
    for (const Arg& a : args) {
        if (event.argCount == 3)
            break;
        event.bits[event.argCount] = a.bits;
        event.kinds[event.argCount++] = a.kind;
    }
    std::lock_guard lock(m_mutex);
    // Room for the whole log at the first event: growing it would copy every
    // event kept so far, on the thread of the call being recorded. Only the
    // pages written are taken.
    if (m_events.capacity() == 0)
        m_events.reserve(kMaxEvents);
    if (m_events.size() >= kMaxEvents) {
        ++m_dropped;
        return;
    }
    m_events.push_back(event);
}

JsonValue TraceLog::eventsJson() const
{
    JsonValue events = JsonValue::array();
    std::lock_guard lock(m_mutex);
    for (const Event& e : m_events) {
        JsonValue event = JsonValue::object();
        event.set("name", e.name);
        JsonValue args = JsonValue::array();
        for (uint8_t i = 0; i < e.argCount; ++i) {
            switch (e.kinds[i]) {
            case Arg::Kind::Signed: args.push(JsonValue::fromI64Exact(static_cast<int64_t>(e.bits[i]))); break;
            case Arg::Kind::Unsigned: args.push(JsonValue::fromU64(e.bits[i])); break;
            case Arg::Kind::Bool: args.push(JsonValue(e.bits[i] != 0)); break;
            }
        }
        event.set("args", std::move(args));
        events.push(std::move(event));
    }
    return events;
}

uint64_t TraceLog::dropped() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

void TraceLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_dropped = 0;
}

} // namespace localcore
