/*
 * Fills a CoreExports by asking the caller's lookup for one name after another. A name without an
 * address leaves its own pointer null and does not stop the ones after it, so a pointer has to be
 * tested before it is called.
 */
#include "plugin/entry/core_exports.h"

#include <exception>

namespace lynthorn {

namespace {

// Function is deduced from the field, so the cast takes the field's type. Nothing compares that
// type with the export, so resolve must pair each name with the right field.
template <typename Function>
void find(const std::function<void*(const char*)>& lookup, const char* name, Function& into)
{
    void* address = nullptr;
    try {
        address = lookup(name);
    } catch (const std::exception&) {
        // Only exceptions derived from std::exception count as "not found"; others pass through to
        // resolve's caller.
        address = nullptr;
    }
    into = reinterpret_cast<Function>(address);
}

} // namespace

CoreExports CoreExports::resolve(const std::function<void*(const char*)>& lookup)
{
    CoreExports exports;
    find(lookup, "messaging_log", exports.log);
    find(lookup, "messaging_device_info_register_fixed", exports.deviceInfoRegisterFixed);
    find(lookup, "messaging_video_driver_register", exports.videoDriverRegister);
    find(lookup, "messaging_video_screencast_register", exports.videoScreencastRegister);
    find(lookup, "messaging_audio_bridge_register", exports.audioBridgeRegister);
    find(lookup, "messaging_call_kit_service_register", exports.callKitServiceRegister);
    find(lookup, "messaging_notification_provider_register", exports.notificationProviderRegister);
    find(lookup, "messaging_rendering_ui_surface_provider_register", exports.surfaceProviderRegister);
    find(lookup, "messaging_rendering_ui_surface_provider_allocate_callback", exports.surfaceAllocateCallback);
    return exports;
}

} // namespace lynthorn
