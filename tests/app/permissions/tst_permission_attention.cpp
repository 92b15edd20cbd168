/*
 * Drives a router and the application state signal and counts how often the attention state
 * announces a refresh. Going to one of the three tab locations or the application becoming active
 * triggers one, while the status keeps reading as cleared. Spies are attached after the routers
 * are set, so only what follows is counted.
 */
#include "app/core/core_service.h"
#include "app/permissions/states/permission_attention_scope_state.h"
#include "app/routing/app_router.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_uids.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;

class PermissionAttentionTest : public QObject {
    Q_OBJECT

    static std::unique_ptr<AppRouter> makeRouter()
    {
        auto router = std::make_unique<AppRouter>();
        router->setUidCheck(&test::isTestUid);
        return router;
    }

private slots:
    // CoreService is one shared instance, so it is reset before each test to keep state from
    // leaking into the next.
    void init() { CoreService::instance().resetForTest(); }

    // The three tab locations refresh; deeper locations do not. The status
    // stays cleared whatever happens.
    void tabLocationsRefresh()
    {
        auto router = makeRouter();
        PermissionAttentionScopeState state;
        state.setRouter(router.get());
        QSignalSpy refreshed(&state, &PermissionAttentionScopeState::refreshed);
        router->go(QStringLiteral("/conversations"));
        router->go(QStringLiteral("/contacts"));
        router->go(QStringLiteral("/settings"));
        QCOMPARE(refreshed.count(), 3);
        // A page pushed below a tab and a location that is not one of the three leave the count at
        // 3.
        router->push(QStringLiteral("/settings/about"));
        router->go(QStringLiteral("/mail"));
        QCOMPARE(refreshed.count(), 3);
        QVERIFY(!state.status().needsAttention());
        QCOMPARE(state.status().flags, (QList<bool>{false, false, false, false}));
    }

    // A new router takes the old one's place.
    void anotherRouterReplacesTheFirst()
    {
        auto first = makeRouter();
        auto second = makeRouter();
        PermissionAttentionScopeState state;
        state.setRouter(first.get());
        state.setRouter(second.get());
        QSignalSpy refreshed(&state, &PermissionAttentionScopeState::refreshed);
        // The replaced router still moves, but its moves must no longer reach the state.
        first->go(QStringLiteral("/contacts"));
        QCOMPARE(refreshed.count(), 0);
        second->go(QStringLiteral("/contacts"));
        QCOMPARE(refreshed.count(), 1);
    }

    void returningToTheApplicationRefreshes()
    {
        PermissionAttentionScopeState state;
        QSignalSpy refreshed(&state, &PermissionAttentionScopeState::refreshed);
        // Invoking the signal by name delivers the change without a real window losing focus. No
        // router is set here, so the refresh comes from the application state alone.
        QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
        QCOMPARE(refreshed.count(), 0);
        QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
        QCOMPARE(refreshed.count(), 1);
        QVERIFY(!state.status().needsAttention());
    }
};

MERVANTA_TEST_MAIN(PermissionAttentionTest)
#include "tst_permission_attention.moc"
