#pragma once

#include "api/app/app.h"
#include "api/messaging/messaging_calls.h"
#include "api/settings/settings_storage_calls.h"
#include "tests/support/await_task.h"
#include "tests/support/local_core.h"

#include <QLatin1String>

#include <optional>
#include <stdexcept>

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

} // namespace mervanta::test
