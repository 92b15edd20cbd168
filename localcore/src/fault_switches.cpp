/*
 * Keeps armed faults by function id and builds the encoded reply that stands in for a call. set
 * and clear keep m_any in step with the map, so take can leave without the mutex when no fault is
 * armed.
 */
#include "fault_switches.h"

#include "byte_writer.h"
#include "messaging_abi.h"

namespace localcore {

void FaultSwitches::set(int32_t functionId, Reply reply, std::string text, uint8_t action, int64_t times)
{
    std::lock_guard lock(m_mutex);
    if (times == 0) {
        m_faults.erase(functionId);
    } else {
        m_faults[functionId] = Fault{reply, std::move(text), action, times};
    }
    m_any.store(!m_faults.empty());
}

void FaultSwitches::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
    m_any.store(false);
}

std::optional<std::vector<uint8_t>> FaultSwitches::take(int32_t functionId)
{
    if (!m_any.load(std::memory_order_relaxed))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    auto it = m_faults.find(functionId);
    if (it == m_faults.end())
        return std::nullopt;
    ByteWriter writer;
    switch (it->second.reply) {
    case Reply::Panic:
        writer.writeU8(MESSAGING_ACTION_PANIC);
        writer.writeText(it->second.text);
        break;
    case Reply::Error:
        writer.writeU8(MESSAGING_ACTION_ERROR);
        writer.writeText(it->second.text);
        break;
    case Reply::Action:
        writer.writeU8(it->second.action);
        break;
    }
    // With times 2, the first call leaves 1 and the second reaches 0 and erases the fault. A
    // negative count is not touched, so that fault lasts until set or clear changes it.
    if (it->second.remaining > 0 && --it->second.remaining == 0) {
        m_faults.erase(it);
        m_any.store(!m_faults.empty());
    }
    return writer.take();
}

} // namespace localcore
