#pragma once

#include "byte_reader.h"
#include "byte_writer.h"
#include "stream_sink.h"

#include <cstdint>
#include <memory>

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

    // Stream calls: reads the sink (the last argument) after the handler has
    // read every other argument, and returns it. Later calls return the same.
    StreamSink::Ptr sink();
    bool hasSink() const { return m_sink != nullptr; }

private:
    Core& m_core;
    const int32_t m_functionId;
    ByteReader& m_args;
    ByteWriter& m_result;
    std::shared_ptr<SerialQueue> m_streamQueue;
    StreamSink::Ptr m_sink;
};

} // namespace localcore
