/*
 * Keeps the application's one reference to a core object in an atomic address, where 0 means there
 * is nothing left to release. Borrowing adds a reference and leaves the address in place, while
 * moving takes the address out, so the destructor then does nothing. Each has an undo that takes
 * back the address it returned.
 */
#include "api/handles/handle_state.h"

#include "api/errors/disposed_handle_error.h"
#include "api/handles/handle_exports.h"

namespace mervanta {

std::shared_ptr<HandleState> HandleState::receive(HandleKind kind, uint64_t address, int32_t sizeHint)
{
    // Resolved before the object exists, so a missing export throws here and not in the
    // destructor.
    const messaging_handle_ref_fn release = HandleExports::release(kind);
    return std::make_shared<HandleState>(kind, address, sizeHint, release);
}

HandleState::HandleState(HandleKind kind, uint64_t address, int32_t sizeHint, messaging_handle_ref_fn release)
    : m_kind(kind), m_address(address), m_sizeHint(sizeHint), m_release(release)
{
}

HandleState::~HandleState()
{
    const uint64_t address = m_address.load(std::memory_order_acquire);
    if (address != 0 && m_release != nullptr) {
        m_release(reinterpret_cast<void*>(address));
    }
}

void HandleState::throwDisposed() const
{
    throw DisposedHandleError(QStringLiteral("%1 was used after it had been disposed (moved into the core library)")
                                  .arg(QString::fromLatin1(handleKindInfo(m_kind).typeName)));
}

// The address stays set, so the handle remains usable and its own reference is still released at
// the end.
uint64_t HandleState::retainForCore() const
{
    const uint64_t address = m_address.load(std::memory_order_acquire);
    if (address == 0) {
        throwDisposed();
    }
    HandleExports::retain(m_kind)(reinterpret_cast<void*>(address));
    return address;
}

uint64_t HandleState::moveToCore()
{
    // Reading and clearing in one atomic step lets only one of two racing moves get the address;
    // the other sees 0 and throws.
    const uint64_t address = m_address.exchange(0, std::memory_order_acq_rel);
    if (address == 0) {
        throwDisposed();
    }
    return address;
}

// Takes the address as an argument because m_address may have been cleared by a move since the
// retain.
void HandleState::releaseForCore(uint64_t address) const
{
    HandleExports::release(m_kind)(reinterpret_cast<void*>(address));
}

void HandleState::restoreFromCore(uint64_t address)
{
    uint64_t expected = 0;
    // Writes only if the address is still 0, so a value already there is never overwritten.
    m_address.compare_exchange_strong(expected, address, std::memory_order_acq_rel);
}

} // namespace mervanta
