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
#include "fuzz/api/round_trip.h"

#include <cstdint>
#include <optional>
#include <utility>

using namespace mervanta;
using mervanta::fuzz::RoundTrip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    try {
        switch (data[0] % 4) {
        case 0:
            RoundTrip::check<ConversationItem>(data + 1, size - 1);
            break;
        case 1:
            RoundTrip::check<std::optional<ConversationListEntry>>(data + 1, size - 1);
            break;
        case 2:
            RoundTrip::check<ReadSettingValue>(data + 1, size - 1);
            break;
        default:
            RoundTrip::check<std::pair<ResolveResult, std::optional<std::pair<Uid, GroupPermission>>>>(data + 1, size - 1);
            break;
        }
    } catch (const MervantaError&) {
        // Expected: the bytes were not a valid value of that shape.
    }
    return 0;
}
