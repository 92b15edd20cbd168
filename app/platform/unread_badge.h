#pragma once

#include "app/platform/taskbar_badge.h"

namespace mervanta {

class ChannelMessenger;
class CoreService;

// The session's unread total on the taskbar button: a TaskbarBadge on the
// messenger's badge channel that follows CoreService::unreadTotalChanged
// for as long as it lives.
class UnreadBadge {
public:
    UnreadBadge(CoreService& core, ChannelMessenger& messenger);

    TaskbarBadge& badge() { return m_badge; }

private:
    TaskbarBadge m_badge;
};

} // namespace mervanta
