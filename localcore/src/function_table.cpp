/*
 * Maps function ids to their rows; add throws on a null handler or an id already present, which
 * emplace refuses, and find answers null for an unknown id.
 */
#include "function_table.h"

#include <stdexcept>
#include <string>

namespace localcore {

void FunctionTable::add(std::initializer_list<FunctionEntry> entries)
{
    for (const FunctionEntry& entry : entries) {
        if (!entry.handler || !m_entries.emplace(entry.id, entry).second)
            throw std::logic_error("function " + std::to_string(entry.id) + " registered twice or without handler");
    }
}

const FunctionEntry* FunctionTable::find(int32_t id) const
{
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

} // namespace localcore
