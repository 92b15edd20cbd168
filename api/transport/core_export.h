#pragma once

#include <atomic>
#include <bit>
#include <functional>

namespace mervanta {

// One export of the core library, looked up by name at its first use and
// kept from then on, so calls pay one relaxed load. The lookup function
// throws when the export is missing; the failure repeats at every use.
template <typename Fn>
class CoreExport {
public:
    using Lookup = void* (*)(const char* name);

    explicit constexpr CoreExport(const char* name) : m_name(name) {}

    Fn get(Lookup lookup) const
    {
        void* address = m_address.load(std::memory_order_acquire);
        if (address == nullptr) {
            address = lookup(m_name);
            m_address.store(address, std::memory_order_release);
        }
        return std::bit_cast<Fn>(address);
    }

    const char* name() const { return m_name; }
    void reset() { m_address.store(nullptr, std::memory_order_release); }

private:
    const char* m_name;
    mutable std::atomic<void*> m_address{nullptr};
};

} // namespace mervanta
