#pragma once

#include "alias_checker.h"
#include "contact_list_snapshot.h"
#include "contact_snapshot.h"
#include "member_list.h"
#include "service.h"
#include "session.h"
#include "state_object.h"
#include "user_contact_snapshot.h"
#include "video_source.h"

namespace localcore {

// The handle objects of the account and session operations.
using ApiEndpointObject = StateObject<HandleType::ApiEndpoint, Service>;
using AliasCheckerObject = StateObject<HandleType::UserAliasAvailability, AliasChecker>;
using MessagingObject = StateObject<HandleType::Messaging, Session>;
using VideoDeviceObject = StateObject<HandleType::VideoDevice, VideoSource>;
using OnlineObject = StateObject<HandleType::Online, Session>;
using UserAliasesObject = StateObject<HandleType::UserAliases, Session>;
using ContactResolverObject = StateObject<HandleType::ContactResolver, Session>;
using SettingsStorageObject = StateObject<HandleType::SettingsStorage, Session>;
using ContactListObject = StateObject<HandleType::ContactList, ContactListSnapshot>;
using ContactObject = StateObject<HandleType::Contact, ContactSnapshot>;
using MembersObject = StateObject<HandleType::Members, MemberList>;
using UserContactObject = StateObject<HandleType::UserContact, UserContactSnapshot>;

} // namespace localcore
