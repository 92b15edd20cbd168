/*
 * Builds the complete answer of a failed call, the action byte and then the error value or text,
 * and keeps a text for what().
 */
#include "call_error.h"

#include "byte_writer.h"
#include "messaging_abi.h"

namespace localcore {

CallError CallError::coreError(const std::string& message)
{
    ByteWriter writer;
    writer.writeU8(MESSAGING_ACTION_ERROR);
    writer.writeText(message);
    return CallError(writer.take(), message);
}

CallError CallError::coreError(std::vector<uint8_t> errorValue)
{
    std::vector<uint8_t> message;
    // Room for the action byte too: a 4-byte error value gives a 5-byte message.
    message.reserve(errorValue.size() + 1);
    message.push_back(MESSAGING_ACTION_ERROR);
    message.insert(message.end(), errorValue.begin(), errorValue.end());
    return CallError(std::move(message), "core error");
}

CallError CallError::panic(const std::string& message)
{
    ByteWriter writer;
    writer.writeU8(MESSAGING_ACTION_PANIC);
    writer.writeText(message);
    return CallError(writer.take(), message);
}

} // namespace localcore
