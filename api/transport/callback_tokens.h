#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace mervanta {

// Callback tokens: signed 64-bit values that name top-level functions, can be
// handed to the core library and resolve back to the same function later.
// A token resolves only to a function of the type it was made from.
class CallbackTokens {
public:
    template <typename Fn>
        requires std::is_function_v<Fn>
    static int64_t tokenFor(Fn* function)
    {
        return registerFunction(reinterpret_cast<ErasedFunction>(function), typeid(Fn));
    }

    // The function named by the token, or nullptr when the token names no
    // function or one of another type.
    template <typename Fn>
        requires std::is_function_v<Fn>
    static Fn* resolve(int64_t token)
    {
        ErasedFunction erased = lookup(token, typeid(Fn));
        return reinterpret_cast<Fn*>(erased);
    }

private:
    using ErasedFunction = void (*)();
    static int64_t registerFunction(ErasedFunction function, const std::type_info& type);
    static ErasedFunction lookup(int64_t token, const std::type_info& type);
};

} // namespace mervanta
