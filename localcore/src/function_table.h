#pragma once

#include "function_entry.h"

#include <cstddef>
#include <initializer_list>
#include <unordered_map>

namespace localcore {

// The functions the core answers, by id. Each group of operations adds its
// rows once at start-up (before any call), so lookups need no lock.
class FunctionTable {
public:
    void add(std::initializer_list<FunctionEntry> entries);
    const FunctionEntry* find(int32_t id) const;
    size_t size() const { return m_entries.size(); }

private:
    std::unordered_map<int32_t, FunctionEntry> m_entries;
};

} // namespace localcore
