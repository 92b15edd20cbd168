#pragma once

#include "byte_reader.h"
#include "byte_writer.h"
#include "call_error.h"
#include "core_ref.h"
#include "stream_sink.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace localcore {

class Core;
class SerialQueue;

// What a handler works with: the argument bytes, the writer of its result
// (synchronous and asynchronous calls; the dispatcher adds the action byte)
// and, for stream calls, the sink read from the last argument.
class Call {
public:
    Call(Core& core, int32_t functionId, ByteReader& args, ByteWriter& result,
         std::shared_ptr<SerialQueue> streamQueue = nullptr)
        : m_core(core), m_functionId(functionId), m_args(args), m_result(result), m_streamQueue(std::move(streamQueue))
    {
    }

    Core& core() { return m_core; }
    int32_t functionId() const { return m_functionId; }
    ByteReader& args() { return m_args; }
    ByteWriter& result() { return m_result; }

    // Reads a handle argument (u64 address) and takes over the reference the
    // application passed with it; it is dropped when the CoreRef goes. An
    // address that names no live object of the type fails the call.
    template <typename T>
    CoreRef<T> readHandle(HandleType type)
    {
        const uint64_t address = m_args.readU64();
        T* object = dynamic_cast<T*>(findHandle(address, type));
        if (!object)
            throw CallError::panic("argument is not a live " + std::string(handleTypeSuffix(type)) + " handle");
        return CoreRef<T>::adopt(handles(), object);
    }

    // Stream calls: reads the sink (the last argument) after the handler has
    // read every other argument, and returns it. Later calls return the same.
    StreamSink::Ptr sink();
    bool hasSink() const { return m_sink != nullptr; }

    // Synchronous calls: the whole answer (action byte first) held elsewhere,
    // handed to the application as it stands and kept alive until the
    // application frees it. What the result writer holds is then not sent.
    void answerWith(std::shared_ptr<const std::vector<uint8_t>> answer) { m_answer = std::move(answer); }
    const std::shared_ptr<const std::vector<uint8_t>>& heldAnswer() const { return m_answer; }

private:
    CoreObject* findHandle(uint64_t address, HandleType type);
    HandleRegistry& handles();

    Core& m_core;
    const int32_t m_functionId;
    ByteReader& m_args;
    ByteWriter& m_result;
    std::shared_ptr<SerialQueue> m_streamQueue;
    StreamSink::Ptr m_sink;
    std::shared_ptr<const std::vector<uint8_t>> m_answer;
};

} // namespace localcore
