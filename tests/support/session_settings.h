#pragma once

#include "api/app/app.h"
#include "api/messaging/messaging_calls.h"
#include "api/settings/settings_storage_calls.h"
#include "tests/support/await_task.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"

#include <QLatin1String>

#include <optional>
#include <stdexcept>
#include <string>

namespace mervanta::test {

// The settings store of the open session; throws when no session is open.
inline SettingsStorage sessionStore()
{
    const std::optional<Messaging> messaging = App::messaging();
    if (!messaging)
        throw std::runtime_error("no session");
    return MessagingCalls::settings(*messaging);
}

// The value stored under `name`, read once the local core has carried out
// every write asked of it before.
inline SettingValue storedSetting(const char* name)
{
    LocalCore::waitIdle();
    const SettingKey key = SettingKey::create(QLatin1String(name));
    return awaitTask(SettingsStorageCalls::read(sessionStore(), key).first()).settingValue();
}

// Writes `value` under `name` straight into the store of the open session,
// as an older build or another page would have left it; throws when the
// store refuses the value.
inline void putStoredSetting(const char* name, const SettingValue& value)
{
    const std::optional<StoreSettingOperation> operation = SettingKey::create(QLatin1String(name)).withValue(value);
    if (!operation)
        throw std::runtime_error(std::string("the store refuses the value for ") + name);
    LocalAccounts::itemsOf(SettingsStorageCalls::write(sessionStore(), {*operation}));
}

} // namespace mervanta::test
