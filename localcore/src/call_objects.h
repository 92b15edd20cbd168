#pragma once

#include "audio_endpoint.h"
#include "phone_snapshot.h"
#include "render_surface.h"
#include "state_object.h"

namespace localcore {

// The handle objects of the phone, its devices and the call's surfaces.
using PhoneStateObject = StateObject<HandleType::PhoneState, PhoneSnapshot>;
using AudioDeviceObject = StateObject<HandleType::AudioDevice, AudioEndpoint>;
using RenderWidgetObject = StateObject<HandleType::RenderWidget, RenderSurface>;

} // namespace localcore
