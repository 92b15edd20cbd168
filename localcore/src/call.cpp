/*
 * Resolves handle arguments through the core's registry and opens a stream call's sink on first
 * request.
 */
#include "call.h"

#include "call_error.h"
#include "core.h"

namespace localcore {

CoreObject* Call::findHandle(uint64_t address, HandleType type)
{
    return m_core.handles().find(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), type);
}

HandleRegistry& Call::handles()
{
    return m_core.handles();
}

StreamSink::Ptr Call::sink()
{
    // The port can be read from the arguments only once, so later calls must get the sink already
    // made.
    if (m_sink)
        return m_sink;
    if (!m_streamQueue)
        throw CallError::panic("function " + std::to_string(m_functionId) + " is not a stream");
    const int64_t port = m_args.readSinkPort();
    // The sink is the last argument: nothing may follow it.
    m_args.requireEnd();
    m_sink = std::make_shared<StreamSink>(m_core.host(), port, m_streamQueue);
    return m_sink;
}

} // namespace localcore
