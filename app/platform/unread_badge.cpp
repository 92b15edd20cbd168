#include "app/platform/unread_badge.h"

#include "api/async/detached_task.h"
#include "app/core/channel_messenger.h"
#include "app/core/core_service.h"

namespace mervanta {

UnreadBadge::UnreadBadge(CoreService& core, ChannelMessenger& messenger)
    : m_badge(MethodChannel(QString::fromLatin1(TaskbarBadge::channelName), messenger))
{
    QObject::connect(&core, &CoreService::unreadTotalChanged, &m_badge,
                     [this](int total) { DetachedTask::start(m_badge.update(total)); });
}

} // namespace mervanta
