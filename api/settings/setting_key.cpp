/*
 * Obtains a key record from its name and lets the core library prepare writes for it. A withValue
 * result is what SettingsStorageCalls::write takes in its list.
 */
#include "api/settings/setting_key.h"

#include "api/codec/union_codec.h"
#include "api/transport/core_calls.h"

namespace mervanta {

SettingKey SettingKey::create(const QString& name)
{
    return CoreCalls::sync<SettingKey>(fn::SettingKey_new, name);
}

std::optional<StoreSettingOperation> SettingKey::withValue(const SettingValue& value) const
{
    return CoreCalls::sync<std::optional<StoreSettingOperation>>(fn::SettingKey_withValue, *this, value);
}

} // namespace mervanta
