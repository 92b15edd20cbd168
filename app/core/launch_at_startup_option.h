#pragma once

namespace mervanta {

// What happens at login: nothing, start into the tray, or start with the
// window shown.
enum class LaunchAtStartupOption { disabled, systemTray, enabled };

} // namespace mervanta
