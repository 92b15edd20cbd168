#pragma once

#include "alias_checker.h"
#include "service.h"
#include "session.h"
#include "state_object.h"
#include "video_source.h"

namespace localcore {

// The handle objects of the account and session operations.
using ApiEndpointObject = StateObject<HandleType::ApiEndpoint, Service>;
using AliasCheckerObject = StateObject<HandleType::UserAliasAvailability, AliasChecker>;
using MessagingObject = StateObject<HandleType::Messaging, Session>;
using VideoDeviceObject = StateObject<HandleType::VideoDevice, VideoSource>;

} // namespace localcore
