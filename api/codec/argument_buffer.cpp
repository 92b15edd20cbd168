/*
 * Collects one call's arguments in a vector allocated by the core library, then passes that vector
 * on. Appends advance a write position and grow the vector on demand, and side effects of writing
 * can register undo steps. After handOver, appends throw and the undo steps are dropped; without
 * it, the destructor runs them.
 */
#include "api/codec/argument_buffer.h"

#include "api/errors/state_error.h"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define MERVANTA_LSAN_IGNORE(pointer) __lsan_ignore_object(pointer)
#else
#define MERVANTA_LSAN_IGNORE(pointer) ((void)(pointer))
#endif

namespace mervanta {

ArgumentBuffer::ArgumentBuffer(const ByteVectorAllocator& allocator) : m_allocator(allocator)
{
    m_data = m_allocator.create(InitialCapacity);
    if (m_data == nullptr) {
        throw StateError(QStringLiteral("byte_vector_new returned no vector"));
    }
    m_capacity = InitialCapacity;
}

ArgumentBuffer::~ArgumentBuffer()
{
    if (m_handedOver) {
        return;
    }
    // The core library's exports can create and grow a vector but not free
    // one that was never handed over, so the few bytes of a call that failed
    // before dispatching stay allocated. Leak checks are told that this is
    // deliberate.
    MERVANTA_LSAN_IGNORE(m_data);
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program.
        try {
            (*it)();
        } catch (...) {
            // Undoing is best effort; the others still run.
        }
    }
}

void ArgumentBuffer::onAbandon(std::function<void()> undo)
{
    m_undo.push_back(std::move(undo));
}

void ArgumentBuffer::grow(qint64 required)
{
    // At capacity 8, a required 10 gives 16 and a required 20 gives 20.
    const qint64 wanted = std::max<qint64>(required, qint64(m_capacity) * 2);
    if (wanted > std::numeric_limits<int32_t>::max()) {
        throw StateError(QStringLiteral("Arguments of %1 bytes do not fit into one call").arg(required));
    }
    uint8_t* moved = m_allocator.resize(m_data, m_capacity, int32_t(wanted));
    if (moved == nullptr) {
        throw StateError(QStringLiteral("byte_vector_resize returned no vector"));
    }
    // Stored only once the resize has succeeded, so a failure leaves both members unchanged.
    m_data = moved;
    m_capacity = int32_t(wanted);
}

void ArgumentBuffer::appendBytes(const void* bytes, qsizetype count)
{
    if (m_handedOver) {
        throw StateError(QStringLiteral("Argument buffer written after hand-over"));
    }
    const qint64 newEnd = qint64(m_position) + count;
    // Reaching the capacity already counts as full: 8 bytes into a fresh buffer make newEnd 8, so
    // it grows to 16 before copying.
    if (newEnd >= m_capacity) {
        grow(newEnd);
    }
    if (count > 0) {
        std::memcpy(m_data + m_position, bytes, size_t(count));
    }
    m_position = int32_t(newEnd);
}

void ArgumentBuffer::appendByte(uint8_t byte)
{
    if (m_handedOver) {
        throw StateError(QStringLiteral("Argument buffer written after hand-over"));
    }
    if (m_position == m_capacity) {
        // Zero leaves the new size to doubling, so a full 8 becomes 16.
        grow(0);
    }
    m_data[m_position++] = byte;
}

ArgumentBuffer::Handover ArgumentBuffer::handOver()
{
    if (m_handedOver) {
        throw StateError(QStringLiteral("Argument buffer handed over twice"));
    }
    m_handedOver = true;
    // The core library now owns what these steps would have taken back.
    m_undo.clear();
    Handover result{m_data, m_capacity, m_position};
    // data() is null from here on, while capacity() and length() keep their last values.
    m_data = nullptr;
    return result;
}

} // namespace mervanta
