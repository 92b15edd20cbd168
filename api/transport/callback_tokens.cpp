/*
 * Keeps a process-wide, mutex-guarded table that maps functions to integer tokens and back.
 * Registration fills both maps under one lock, so they always agree, and entries are never
 * removed, so a token stays valid for the life of the process.
 */
#include "api/transport/callback_tokens.h"

#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace mervanta {

namespace {
struct Entry {
    void (*function)();
    std::type_index type;
};

struct Table {
    std::mutex mutex;
    std::unordered_map<int64_t, Entry> byToken;
    std::map<std::pair<void (*)(), std::type_index>, int64_t> byFunction;
    // Counting starts at 1, so 0 never names a function.
    int64_t next = 1;
};

Table& table()
{
    static Table* instance = new Table;
    return *instance;
}
} // namespace

int64_t CallbackTokens::registerFunction(ErasedFunction function, const std::type_info& type)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const auto key = std::make_pair(function, std::type_index(type));
    auto it = t.byFunction.find(key);
    // Registering the same function and type again returns the first token and uses up no number.
    if (it != t.byFunction.end()) {
        return it->second;
    }
    const int64_t token = t.next++;
    t.byToken.emplace(token, Entry{function, std::type_index(type)});
    t.byFunction.emplace(key, token);
    return token;
}

CallbackTokens::ErasedFunction CallbackTokens::lookup(int64_t token, const std::type_info& type)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.byToken.find(token);
    // The type must match too, since calling a function through a pointer of another type is
    // undefined.
    if (it == t.byToken.end() || it->second.type != std::type_index(type)) {
        return nullptr;
    }
    return it->second.function;
}

} // namespace mervanta
