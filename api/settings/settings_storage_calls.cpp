/*
 * Opens a stream for a settings read or a batch of writes. The operations of a batch come from
 * SettingKey::withValue, whose absent results must be left out beforehand.
 */
#include "api/settings/settings_storage_calls.h"

#include "api/codec/union_codec.h"
#include "api/transport/core_calls.h"

namespace mervanta {

Stream<ReadSettingValue> SettingsStorageCalls::read(const SettingsStorage& storage, const SettingKey& key)
{
    return CoreCalls::stream<ReadSettingValue>(fn::SettingsStorage_read, storage, key);
}

// The list is passed on whole, so there is no result for a single operation.
Stream<Done> SettingsStorageCalls::write(const SettingsStorage& storage, const QList<StoreSettingOperation>& operations)
{
    return CoreCalls::stream<Done>(fn::SettingsStorage_write, storage, operations);
}

} // namespace mervanta
