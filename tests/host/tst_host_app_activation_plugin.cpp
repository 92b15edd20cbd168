// The host's end of the activation channel over the in-process messenger:
// the application's state as the desktop reports it becomes "active" true or
// false, each change once.

#include "api/async/uncaught_error_hook.h"
#include "app/core/channel_messenger.h"
#include "app/core/method_channel.h"
#include "app/shell/root_view_state.h"
#include "host/app_activation_plugin.h"

#include <QGuiApplication>
#include <QtTest>

using namespace mervanta;

class TestAppActivationPlugin : public QObject {
    Q_OBJECT

    ChannelMessenger m_messenger;
    QList<QVariant> m_received;
    MethodChannel m_listener{QString::fromLatin1(RootViewState::activationChannel), m_messenger};

private slots:
    void init()
    {
        m_received.clear();
        m_listener.setMethodCallHandler([this](const QString& method, const QVariant& arguments) -> QCoro::Task<QVariant> {
            m_received.append(QVariant(QVariantList{method, arguments}));
            co_return QVariant();
        });
    }

    // What the desktop reports reaches the plug-in through the application;
    // only changes between active and not active are sent.
    void statesBecomeActiveOnce()
    {
        const AppActivationPlugin plugin(m_messenger);
        const Qt::ApplicationState states[] = {Qt::ApplicationActive,   Qt::ApplicationInactive, Qt::ApplicationHidden,
                                               Qt::ApplicationActive,   Qt::ApplicationActive,   Qt::ApplicationSuspended,
                                               Qt::ApplicationInactive, Qt::ApplicationActive};
        for (const Qt::ApplicationState state : states)
            emit qGuiApp->applicationStateChanged(state);
        const auto active = [](bool on) { return QVariant(QVariantList{QStringLiteral("active"), on}); };
        const QList<QVariant> expected = {active(true), active(false), active(true), active(false), active(true)};
        QTRY_COMPARE(m_received, expected);
        // Sent as a boolean, which is what the application accepts.
        QCOMPARE(m_received.first().toList().at(1).metaType(), QMetaType::fromType<bool>());
    }

    // Before the root view listens, a change goes nowhere and fails nothing.
    void nobodyListening()
    {
        m_listener.setMethodCallHandler({});
        int uncaught = 0;
        setUncaughtErrorHandler([&uncaught](std::exception_ptr) { ++uncaught; });
        {
            AppActivationPlugin plugin(m_messenger);
            plugin.applicationStateChanged(Qt::ApplicationActive);
            QTest::qWait(50);
        }
        setUncaughtErrorHandler({});
        QCOMPARE(uncaught, 0);
    }

    // A plug-in that is gone follows the application no more.
    void goneWithItsEngine()
    {
        {
            const AppActivationPlugin plugin(m_messenger);
        }
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTest::qWait(50);
        QVERIFY(m_received.isEmpty());
    }
};

QTEST_MAIN(TestAppActivationPlugin)
#include "tst_host_app_activation_plugin.moc"
