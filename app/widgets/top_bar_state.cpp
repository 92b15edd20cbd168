/*
 * Holds a router, a call flag and a connection state name, and derives from them what a bar shows
 * and where its back step leads. The setters share one changed() signal and emit it only on a real
 * change; derived values are computed on each read. connectionKey() groups the state names, and
 * statusLine() lets that group override the chat's own text.
 */
#include "app/widgets/top_bar_state.h"

#include "api/messaging/online_state.h"
#include "app/routing/app_router.h"
#include "app/widgets/show_action_results.h"

#include <QClipboard>
#include <QGuiApplication>

namespace mervanta {

TopBarState::TopBarState(QObject* parent) : QObject(parent) {}

void TopBarState::setRouter(AppRouter* router)
{
    if (router == m_router)
        return;
    m_router = router;
    emit changed();
}

void TopBarState::setInCall(bool inCall)
{
    if (inCall == m_inCall)
        return;
    m_inCall = inCall;
    emit changed();
}

void TopBarState::setOnlineState(const QString& state)
{
    if (state == m_onlineState)
        return;
    m_onlineState = state;
    emit changed();
}

QString TopBarState::connectionKey() const
{
    if (m_onlineState == QLatin1String("connecting"))
        return QStringLiteral("connecting");
    if (m_onlineState == QLatin1String("offlineMode") || m_onlineState == QLatin1String("authFailure"))
        return QStringLiteral("offline");
    // Names other than these three also end here, so an unknown state reads as online.
    return {};
}

QString TopBarState::onlineStateName(int index)
{
    const auto& names = EnumTraits<OnlineState>::names;
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= names.size())
        return QStringLiteral("online");
    return QString::fromLatin1(names[size_t(index)]);
}

QString TopBarState::statusLine(bool isGroup, int memberCount, const QString& alias, const QString& groupText,
                                const QString& membersText, const QString& connectingText,
                                const QString& offlineText) const
{
    const QString key = connectionKey();
    if (key == QLatin1String("connecting"))
        return connectingText;
    if (key == QLatin1String("offline"))
        return offlineText;
    if (!isGroup)
        return alias;
    // A count of 0 is a known count and is shown; only a negative one hides it.
    if (memberCount < 0)
        return groupText;
    return groupText + QStringLiteral(" • ") + QString::number(memberCount) + QLatin1Char(' ') + membersText.toLower();
}

void TopBarState::goBack()
{
    // The pointer becomes null when the router is destroyed, so it is tested on each use.
    if (!m_router || m_router->hasLockPage())
        return;
    if (!m_router->maybePop())
        m_router->go(QStringLiteral("/splash"));
}

void TopBarState::copyValue(const QString& value, const QString& sheetText)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(value);
    showActionResults(sheetText, ActionResultState::success);
}

} // namespace mervanta

#include "moc_top_bar_state.cpp"
