#pragma once

// The profile picture picker uses the camera facility under this name.

#include "app/platform/camera_facility.h"

namespace mervanta {

using ProfileCamera = CameraFacility;

} // namespace mervanta
