#pragma once

#include "api/async/stream.h"
#include "api/codec/done.h"
#include "api/handles/handle_types.h"
#include "api/settings/read_setting_value.h"
#include "api/settings/setting_key.h"
#include "api/settings/store_setting_operation.h"

#include <QList>

namespace mervanta {

// The operations of the encrypted settings store. The store goes first,
// borrowed; every read and every write is a stream of its own.
class SettingsStorageCalls {
public:
    // The key's current value, then its new value at every change.
    static Stream<ReadSettingValue> read(const SettingsStorage& storage, const SettingKey& key);
    // Writes the operations in the given order as one call; one Done for the
    // whole list.
    static Stream<Done> write(const SettingsStorage& storage, const QList<StoreSettingOperation>& operations);
};

} // namespace mervanta
