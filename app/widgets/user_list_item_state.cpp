/*
 * Runs a one-shot timer while a drag stays over a row and opens the row's conversation when it
 * fires. dragHovered() records the timer, springLoaded() marks it fired, and cancelSpringTimer()
 * clears both, which is what allows another start. The recorded timer, not the fired flag, blocks
 * a restart.
 */
#include "app/widgets/user_list_item_state.h"

#include "app/routing/app_router.h"
#include "app/widgets/view_event_log.h"

namespace mervanta {

UserListItemState::UserListItemState(QObject* parent) : QObject(parent) {}

UserListItemState::~UserListItemState()
{
    cancelSpringTimer();
}

void UserListItemState::setRouter(AppRouter* router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit routerChanged();
}

void UserListItemState::setContactUid(const QString& uid)
{
    if (uid == m_contactUid)
        return;
    m_contactUid = uid;
    emit contactChanged();
}

void UserListItemState::setContactName(const QString& name)
{
    if (name == m_contactName)
        return;
    m_contactName = name;
    emit contactChanged();
}

QString UserListItemState::conversationLocation() const
{
    return QStringLiteral("/conversations/") + m_contactUid;
}

void UserListItemState::dragHovered()
{
    // Repeated hover reports leave the running timer alone, so the 500 ms count from the first one
    // and moving the drag does not extend them.
    if (m_timer)
        return;
    m_fired = false;
    m_timer = Clock::instance().singleShot(springDelay, this, [this] { springLoaded(); });
    emit springTimerChanged();
}

void UserListItemState::dragLeft()
{
    cancelSpringTimer();
}

void UserListItemState::cancelSpringTimer()
{
    if (!m_timer)
        return;
    // A timer that has fired is only forgotten; there is nothing pending to cancel.
    if (!m_fired)
        Clock::instance().cancel(*m_timer);
    m_timer.reset();
    m_fired = false;
    emit springTimerChanged();
}

void UserListItemState::springLoaded()
{
    // The timer stays recorded until the drag leaves, so one hover opens
    // the conversation at most once.
    m_fired = true;
    if (!m_router || m_contactUid.isEmpty())
        return;
    // The contact is read when the timer fires, not when the hover began.
    const QString location = conversationLocation();
    if (m_router->location() == location)
        return;
    OrderedJsonMap details;
    details.insert(QStringLiteral("contactName"), m_contactName);
    ViewEventLog::log(QStringLiteral("userlistitemstate_spring_loaded"), LogCategory::navigation,
                      QStringLiteral("conversations"), details);
    emit flashRequested();
    m_router->go(location);
}

} // namespace mervanta

#include "moc_user_list_item_state.cpp"
