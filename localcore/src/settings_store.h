#pragma once

#include "setting_catalog.h"
#include "setting_data.h"
#include "stream_sink.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace localcore {

class Session;

// The settings store of a session: one value per key, kept in the profile
// database sealed with the profile key (names in the clear, values never).
// A key without a stored value reads as the store's default. Every write
// re-emits the live reads of the keys it touched.
class SettingsStore {
public:
    struct Value {
        bool specified = false;
        SettingData value;
    };
    // (key number, prepared value bytes)
    using Operation = std::pair<uint32_t, std::vector<uint8_t>>;

    static Value read(Session& session, uint32_t key);
    // All operations or none: a key that does not exist or a value that does
    // not fit its key fails the write with a core error before anything is
    // written. A reset removes the stored value.
    static void write(Session& session, const std::vector<Operation>& operations);
    // A live read: the value now and after every write of the key.
    static void follow(Session& session, uint32_t key, const StreamSink::Ptr& sink);
};

} // namespace localcore
