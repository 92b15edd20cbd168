/*
 * Takes the core library from loading to ready in one pass: load, compare hashes, hand over the
 * post function and native table, publish the flag, run the waiting hooks. Other code reaches
 * exports through the static lookup, which works from the moment the library is loaded, while
 * requireInitialized and whenInitialized depend on the flag set at the end.
 */
#include "api/transport/binding_entry_point.h"

#include "api/errors/lookup_error.h"
#include "api/errors/state_error.h"
#include "api/handles/handle_exports.h"
#include "api/transport/call_trace.h"
#include "api/transport/port_registry.h"

#include <bit>
#include <utility>

namespace mervanta {

namespace {
// Shows a hash as eight padded hex digits plus decimal: 255 becomes "0x000000FF (255)".
QString hashText(uint32_t value)
{
    return QStringLiteral("0x%1 (%2)")
        .arg(QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0')))
        .arg(value);
}
} // namespace

BindingEntryPoint& BindingEntryPoint::instance()
{
    static BindingEntryPoint* entry = new BindingEntryPoint; // lives as long as the core library
    return *entry;
}

void BindingEntryPoint::requireInitialized() const
{
    if (!isInitialized()) {
        throw StateError(QStringLiteral("The core library bindings have not been initialised"));
    }
}

void* BindingEntryPoint::lookup(const char* name)
{
    BindingEntryPoint& entry = instance();
    // Tests for a loaded library, not for the initialised flag, so exports also resolve while
    // initialize is still running.
    if (!entry.m_library) {
        throw StateError(QStringLiteral("The core library bindings have not been initialised"));
    }
    return entry.m_library->symbol(name);
}

// Needs m_library to be set, so call it only after load has succeeded.
void* BindingEntryPoint::lookupRuntimeExport(const char* name) const
{
    try {
        return m_library->symbol(name);
    } catch (const LookupError& e) {
        throw LookupError(e.message() + QStringLiteral("\nThis often means that the core library was not loaded "
                                                       "correctly.\n") +
                          m_library->debugText() + QLatin1Char('\n') + CallTrace::current());
    }
}

void BindingEntryPoint::initialize()
{
    initialize(CoreLibrary::defaultInputs());
}

void BindingEntryPoint::initialize(const CoreLibrary::SearchInputs& inputs)
{
    if (isInitialized()) {
        throw StateError(QStringLiteral("The core library bindings are already initialised"));
    }

    m_library = CoreLibrary::load(inputs);

    const auto contentHash = std::bit_cast<messaging_api_content_hash_fn>(lookupRuntimeExport("api_content_hash"));
    const auto reported = uint32_t(contentHash());
    const auto expected = uint32_t(MESSAGING_API_CONTENT_HASH);
    // The comparison comes before any pointer is handed over, so a mismatching library never
    // receives one. The flag stays false after this throw, and a later initialize call is let in.
    if (reported != expected) {
        throw StateError(QStringLiteral("Core library interface mismatch: this application implements the call "
                                        "interface with hash %1, the core library reports %2")
                             .arg(hashText(expected), hashText(reported)));
    }

    // The handle exports are looked up in the loaded library from now on.
    HandleExports::setLookup(&BindingEntryPoint::lookup);

    const auto storePost =
        std::bit_cast<messaging_store_post_message_function_fn>(lookupRuntimeExport("store_post_message_function"));
    storePost(&PortRegistry::postMessage);

    const auto initNativeApi = std::bit_cast<messaging_init_native_api_fn>(m_library->symbol("init_native_api"));
    // The library receives the address of this table, so it is kept in a member of the
    // never-destroyed instance and not in a local.
    m_nativeApi = MessagingNativeApi{MESSAGING_NATIVE_API_MAJOR, MESSAGING_NATIVE_API_MINOR, &PortRegistry::postMessage};
    (void)initNativeApi(&m_nativeApi);

    // The release store pairs with the acquire load in isInitialized: a thread that sees true also
    // sees the library and table written above. It precedes the hooks, so a hook calling
    // whenInitialized runs its own hook at once.
    m_initialized.store(true, std::memory_order_release);
    for (const std::function<void()>& hook : std::exchange(m_initializedHooks, {}))
        hook();
}

void BindingEntryPoint::whenInitialized(std::function<void()> hook)
{
    if (isInitialized())
        hook();
    else
        m_initializedHooks.push_back(std::move(hook));
}

} // namespace mervanta
