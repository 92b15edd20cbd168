// Fuzzes the decoding of conversation items and list entries (whose texts,
// reactions and reply chains come from peers), and of the unions of the
// settings store and the session. Decoding may fail, but only with the
// bindings' own failures; a value that decodes writes bytes that decode to
// the same value and write the same bytes again.

#include "api/codec/codec.h"
#include "api/contacts/group_permission.h"
#include "api/contacts/uid.h"
#include "api/conversations/conversation_item.h"
#include "api/conversations/conversation_list_entry.h"
#include "api/errors/mervanta_error.h"
#include "api/messaging/resolve_result.h"
#include "api/settings/read_setting_value.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

using namespace mervanta;

namespace {
const ByteVectorAllocator mallocAllocator{
    [](int32_t capacity) { return static_cast<uint8_t*>(std::malloc(size_t(capacity))); },
    [](uint8_t* data, int32_t, int32_t capacity) { return static_cast<uint8_t*>(std::realloc(data, size_t(capacity))); }};

template <typename T>
QByteArray encode(const T& value)
{
    ArgumentBuffer buffer(mallocAllocator);
    write(buffer, value);
    const auto handed = buffer.handOver();
    QByteArray bytes(reinterpret_cast<const char*>(handed.data), handed.length);
    std::free(handed.data);
    return bytes;
}

template <typename T>
void roundTrip(const uint8_t* data, size_t size)
{
    ByteReader reader(data, qsizetype(size));
    const T value = read<T>(reader);
    const QByteArray written = encode(value);
    ByteReader again(reinterpret_cast<const uint8_t*>(written.constData()), written.size());
    const T reread = read<T>(again);
    if (!(reread == value) || again.remaining() != 0 || encode(reread) != written) {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    try {
        switch (data[0] % 4) {
        case 0:
            roundTrip<ConversationItem>(data + 1, size - 1);
            break;
        case 1:
            roundTrip<std::optional<ConversationListEntry>>(data + 1, size - 1);
            break;
        case 2:
            roundTrip<ReadSettingValue>(data + 1, size - 1);
            break;
        default:
            roundTrip<std::pair<ResolveResult, std::optional<std::pair<Uid, GroupPermission>>>>(data + 1, size - 1);
            break;
        }
    } catch (const MervantaError&) {
        // Expected: the bytes were not a valid value of that shape.
    }
    return 0;
}
