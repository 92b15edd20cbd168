#pragma once

#include "json_value.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace localcore {

class CoreLog;

// What the native media plug-in registered with this core: every call of a
// provider register export in the order it came (a second call of one
// export is recorded again, so a plug-in that registers twice shows it),
// the objects it handed over (kept until the process ends, never called:
// this core has no camera, screen, audio or tray of its own), and the device
// facts. Each registration is also a line of the core log, so that a test of
// the whole program can read it there.
class ProviderRegistry {
public:
    // The registry of the process (never freed: the plug-in may register
    // from a thread that outlives this library's exit handlers).
    static ProviderRegistry& instance();

    // Records a register call of `name` (the export's name without
    // "messaging_" and "_register"), with the object handed over.
    void record(CoreLog& log, std::string_view name, const void* object);
    // Records the device facts (null texts count as empty).
    void recordDeviceFacts(CoreLog& log, const char* device, const char* generation, const char* locale,
                           const char* platform);

    // {"registrations":[name, ...], "counts":{name: n}, "deviceInfo":[4 texts] or null}
    JsonValue json() const;
    // Forgets everything recorded (the objects stay alive).
    void clear();

private:
    ProviderRegistry() = default;

    mutable std::mutex m_mutex;
    std::vector<std::string> m_order;
    std::vector<const void*> m_objects;
    std::optional<std::array<std::string, 4>> m_deviceFacts;
};

} // namespace localcore
