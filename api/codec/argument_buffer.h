#pragma once

#include "messaging_abi.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <vector>

namespace mervanta {

// The two exports that create and grow the core library's byte vectors.
struct ByteVectorAllocator {
    messaging_byte_vector_new_fn create = nullptr;
    messaging_byte_vector_resize_fn resize = nullptr;
};

// Arguments of one call, written straight into a byte vector that the core
// library allocated, so handing the vector over copies nothing. Created with
// capacity 8; growth takes the larger of the needed size and twice the
// capacity. Handed over exactly once; afterwards the core library owns it.
class ArgumentBuffer {
public:
    static constexpr int32_t InitialCapacity = 8;

    struct Handover {
        uint8_t* data;
        int32_t capacity;
        int32_t length;
    };

    explicit ArgumentBuffer(const ByteVectorAllocator& allocator);
    ArgumentBuffer(const ArgumentBuffer&) = delete;
    ArgumentBuffer& operator=(const ArgumentBuffer&) = delete;
    // A buffer that is never handed over (a later argument failed to write,
    // or the call failed before dispatching) undoes what writing its
    // arguments did, newest first.
    ~ArgumentBuffer();

    // Registers the undoing of a side effect of writing an argument (a
    // reference taken or a handle moved for the core library).
    void onAbandon(std::function<void()> undo);

    // Appends n bytes; grows first when the new end reaches the capacity.
    void appendBytes(const void* bytes, qsizetype count);
    // Appends one byte; grows first when the buffer is full.
    void appendByte(uint8_t byte);

    // Passes pointer, capacity and length on and forgets the vector.
    Handover handOver();

    const uint8_t* data() const { return m_data; }
    int32_t capacity() const { return m_capacity; }
    int32_t length() const { return m_position; }
    bool handedOver() const { return m_handedOver; }

private:
    void grow(qint64 required);

    ByteVectorAllocator m_allocator;
    uint8_t* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_position = 0;
    bool m_handedOver = false;
    std::vector<std::function<void()>> m_undo;
};

} // namespace mervanta
