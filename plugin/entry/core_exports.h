#pragma once

#include "messaging_abi.h"

#include <functional>

namespace lynthorn {

// The core library's functions that the plug-in calls, looked up in the
// loaded core library (never linked). An export the library lacks stays
// null: the step that needs it is left out and a line says so.
struct CoreExports {
    messaging_log_fn log = nullptr;
    messaging_device_info_register_fixed_fn deviceInfoRegisterFixed = nullptr;
    messaging_video_driver_register_fn videoDriverRegister = nullptr;
    messaging_video_screencast_register_fn videoScreencastRegister = nullptr;
    messaging_audio_bridge_register_fn audioBridgeRegister = nullptr;
    messaging_call_kit_service_register_fn callKitServiceRegister = nullptr;
    messaging_notification_provider_register_fn notificationProviderRegister = nullptr;
    messaging_rendering_ui_surface_provider_register_fn surfaceProviderRegister = nullptr;
    messaging_rendering_ui_surface_provider_allocate_callback_fn surfaceAllocateCallback = nullptr;

    // Looks every export up with `lookup`, which gives the address of an
    // export by name, or null or throws when there is none.
    static CoreExports resolve(const std::function<void*(const char*)>& lookup);
};

} // namespace lynthorn
