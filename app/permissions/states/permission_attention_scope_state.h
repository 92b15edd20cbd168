#pragma once

#include "app/permissions/engine/permission_attention_status.h"
#include "app/routing/app_router.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The state of the permission-attention scope over the responsive shell:
// it keeps the status and refreshes it when the user comes back to one of
// the three tab locations or to the application. On this platform a refresh
// finds nothing to change and the status stays cleared.
class PermissionAttentionScopeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The router whose location changes are followed; a new router replaces
    // the old one, which is no longer followed.
    Q_PROPERTY(mervanta::AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(mervanta::PermissionAttentionStatus status READ status CONSTANT)

public:
    explicit PermissionAttentionScopeState(QObject* parent = nullptr);

    AppRouter* router() const { return m_router; }
    void setRouter(AppRouter* router);
    PermissionAttentionStatus status() const { return m_status; }

    // Looks at the permissions again (nothing to look at on this platform).
    Q_INVOKABLE void refresh();

signals:
    void routerChanged();
    // A refresh ran.
    void refreshed();

private:
    void locationChanged();

    QPointer<AppRouter> m_router;
    QMetaObject::Connection m_routerConnection;
    const PermissionAttentionStatus m_status;
};

} // namespace mervanta
