#pragma once

#include "api/transport/core_library.h"
#include "messaging_abi.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace mervanta {

// The process-wide entry point of the bindings: uninitialised, then
// initialised once (there is no way back). Initialising loads the core
// library, checks its interface hash, and hands it the post-message
// function and the native interface table.
class BindingEntryPoint {
public:
    static BindingEntryPoint& instance();

    // Throws StateError when already initialised or when the interface hash
    // differs, LibraryLoadError when the library cannot be loaded, and a
    // LookupError (with the loader's debug text) when api_content_hash or
    // store_post_message_function is missing.
    void initialize();
    void initialize(const CoreLibrary::SearchInputs& inputs);

    bool isInitialized() const { return m_initialized.load(std::memory_order_acquire); }
    // Throws the not-initialised StateError unless initialised.
    void requireInitialized() const;

    // The loaded library, or nullptr before loading.
    CoreLibrary* library() const { return m_library.get(); }

    // Looks an export up in the loaded library; throws LookupError when it is
    // missing and the not-initialised StateError when nothing is loaded.
    static void* lookup(const char* name);

    // Runs `hook` once the library is loaded and handed its functions: at
    // once when that happened already, else at the end of the
    // initialisation (on its thread), before the library gets any call. For
    // the platform's providers that register themselves with the library.
    void whenInitialized(std::function<void()> hook);

private:
    BindingEntryPoint() = default;

    void* lookupRuntimeExport(const char* name) const;

    std::unique_ptr<CoreLibrary> m_library;
    MessagingNativeApi m_nativeApi{};
    std::atomic<bool> m_initialized{false};
    std::vector<std::function<void()>> m_initializedHooks;
};

} // namespace mervanta
