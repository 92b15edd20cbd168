/*
 * Signals when the permission attention should be worked out again: on the application becoming
 * active and on arrival at one of three main pages. It checks no permission itself; listeners of
 * refreshed do that.
 */
#include "app/permissions/states/permission_attention_scope_state.h"

#include "app/routing/app_router.h"

#include <QGuiApplication>
#include <QUrl>

namespace mervanta {

PermissionAttentionScopeState::PermissionAttentionScopeState(QObject* parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            refresh();
        }
    });
}

void PermissionAttentionScopeState::setRouter(AppRouter* router)
{
    if (m_router == router) {
        return;
    }
    // Drops the old router's connection first, so its moves no longer trigger refreshes.
    disconnect(m_routerConnection);
    m_router = router;
    if (router != nullptr) {
        m_routerConnection = connect(router, &AppRouter::locationChanged, this,
                                     &PermissionAttentionScopeState::locationChanged);
    }
    emit routerChanged();
}

void PermissionAttentionScopeState::refresh()
{
    emit refreshed();
}

void PermissionAttentionScopeState::locationChanged()
{
    // Only the path is compared, and in full: "/settings?tab=1" refreshes, "/settings/profile"
    // does not.
    const QString location = QUrl(m_router->location()).path();
    if (location == QLatin1String("/conversations") || location == QLatin1String("/contacts")
        || location == QLatin1String("/settings")) {
        refresh();
    }
}

} // namespace mervanta

#include "moc_permission_attention_scope_state.cpp"
