/*
 * Gives tests simple handlers for each kind of traffic across the bindings: raw bytes, stream
 * messages and handles. The synchronous and asynchronous echo share one handler. The counter
 * closes its stream itself, while the script handler posts just the messages it was given.
 */
#include "test_functions.h"

#include "call.h"
#include "call_error.h"
#include "core.h"
#include "function_table.h"
#include "test_object.h"

namespace localcore {

namespace {
// Size hint reported with a handle made for tests.
constexpr int32_t kTestHandleSizeHint = 64;
} // namespace

void TestFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Test_echo, &TestFunctions::echo},
        {fn::Test_streamScript, &TestFunctions::streamScript},
        {fn::Test_asyncEcho, &TestFunctions::echo},
        {fn::Test_makeHandle, &TestFunctions::makeHandle},
        {fn::Test_takeHandle, &TestFunctions::takeHandle},
        {fn::Test_streamCounter, &TestFunctions::streamCounter},
    });
}

void TestFunctions::echo(Call& call)
{
    ByteReader& args = call.args();
    // Takes all that is left of the arguments uninterpreted, so a value of any encoding comes back
    // byte for byte.
    const std::span<const uint8_t> bytes = args.readRaw(args.remaining());
    call.result().writeRaw(bytes);
}

void TestFunctions::streamScript(Call& call)
{
    ByteReader& args = call.args();
    const size_t count = args.readListCount(4);
    // The whole script is read from the arguments before the first message is posted.
    std::vector<std::vector<uint8_t>> messages;
    messages.reserve(count);
    for (size_t i = 0; i < count; ++i)
        messages.push_back(args.readBytes());
    StreamSink::Ptr sink = call.sink();
    for (const std::vector<uint8_t>& message : messages) {
        if (!sink->postRaw(message))
            break;
    }
}

void TestFunctions::makeHandle(Call& call)
{
    const int32_t index = call.args().readI32();
    const std::optional<HandleType> type = handleTypeFromIndex(index);
    if (!type)
        throw CallError::panic("no handle type with index " + std::to_string(index));
    TestObject* object = call.core().handles().adopt(new TestObject(*type));
    call.result().writeHandle(object, kTestHandleSizeHint);
}

void TestFunctions::takeHandle(Call& call)
{
    const uint64_t address = call.args().readU64();
    // The address is only passed to release(), not dereferenced here; a false result becomes a
    // panic that names it.
    void* object = reinterpret_cast<void*>(static_cast<uintptr_t>(address));
    if (!call.core().handles().release(object))
        throw CallError::panic("unknown handle " + std::to_string(address));
}

void TestFunctions::streamCounter(Call& call)
{
    const int32_t n = call.args().readI32();
    StreamSink::Ptr sink = call.sink();
    // With n = 3 this posts 0, 1 and 2 and then closes; zero or a negative n gives just the close.
    for (int32_t i = 0; i < n; ++i) {
        ByteWriter item = StreamSink::item();
        item.writeI64(i);
        // A refused item means the sink has already finished, so a close would be refused too.
        if (!sink->postItem(item))
            return;
    }
    sink->postClose();
}

} // namespace localcore
