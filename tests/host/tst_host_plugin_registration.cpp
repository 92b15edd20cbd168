// The main engine's plug-ins: registered in their fixed order, crash
// reporting obtained and not registered, then the host's own two; what is
// registered answers on its channels and goes with the engine.

#include "app/core/channel_messenger.h"
#include "app/core/method_channel.h"
#include "app/platform/engine_plugin_registrars.h"
#include "app/platform/fake_window_manager.h"
#include "app/platform/notification_service.h"
#include "app/platform/taskbar_badge.h"
#include "app/widgets/engine_context.h"
#include "app/shell/root_view_state.h"
#include "host/host_plugin_registration.h"
#include "tests/support/await_task.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QtTest>

using namespace mervanta;
using mervanta::test::awaitTask;

class TestHostPluginRegistration : public QObject {
    Q_OBJECT

private slots:
    void mainEngineOrder()
    {
        QQmlEngine engine;
        FakeWindowManager window;
        EngineContext context(&engine, &window);
        RegisterHostPlugins(context);

        using Entry = EnginePluginRegistrars::Entry;
        const auto registered = [](const char* name) { return Entry{QString::fromLatin1(name), true}; };
        const std::vector<Entry> expected = {
            registered("AudioPlayerPlugin"),
            registered("MultiWindowPlugin"),
            registered("UpdaterPlugin"),
            registered("FileSelectorPlugin"),
            registered("CloudServicesCorePlugin"),
            registered("EngineContextPlugin"),
            registered("MediaPlayerVideoLibrariesPlugin"),
            registered("MediaPlayerVideoOutputPlugin"),
            registered("Messaging"),
            registered("ClipboardFilesPlugin"),
            registered("PermissionsPlugin"),
            registered("PrintingPlugin"),
            registered("ScreenInformationPlugin"),
            Entry{QStringLiteral("CrashReportingPlugin"), false},
            registered("SharePlugin"),
            registered("NativeDragDropPlugin"),
            registered("TrayIconPlugin"),
            registered("UrlLauncherPlugin"),
            registered("VolumeControlPlugin"),
            registered("WindowManagerPlugin"),
            registered("TaskbarBadgePlugin"),
            registered("AppActivationPlugin"),
        };
        const std::vector<Entry>& entries = context.plugins().entries();
        QStringList actual;
        for (const Entry& entry : entries)
            actual << entry.name + (entry.registered ? QString() : QStringLiteral(" (not registered)"));
        QStringList wanted;
        for (const Entry& entry : expected)
            wanted << entry.name + (entry.registered ? QString() : QStringLiteral(" (not registered)"));
        QCOMPARE(actual, wanted);
        QVERIFY(!context.plugins().registeredNames().contains(QStringLiteral("CrashReportingPlugin")));
        // The native plug-in added its object to its registrar; the crash
        // reporting registrar holds nothing.
        QCOMPARE(context.plugins().obtain(QStringLiteral("Messaging")).pluginCount(), std::size_t(1));
        QCOMPARE(context.plugins().obtain(QStringLiteral("CrashReportingPlugin")).pluginCount(), std::size_t(0));
    }

    // The host's own plug-ins and the native plug-in's tray answer on their
    // channels while the engine lives, and are gone with it.
    void hostPluginsLiveWithTheEngine()
    {
        QQmlEngine engine;
        FakeWindowManager window;
        auto context = std::make_unique<EngineContext>(&engine, &window);
        RegisterHostPlugins(*context);

        {
            const MethodChannel badge(QLatin1String(TaskbarBadge::channelName), context->messenger());
            awaitTask(badge.invokeMethod(QStringLiteral("clear")));
            // The native plug-in's tray answers on the notifications
            // channel of this engine (an earlier engine's went with it).
            const MethodChannel notifications(QString::fromLatin1(NotificationService::channelName),
                                              context->messenger());
            awaitTask(notifications.invokeMethod(QStringLiteral("configureTray"),
                                                 QVariantMap{{QStringLiteral("tooltip"), QStringLiteral("Mervanta")}}));

            QList<QVariant> received;
            MethodChannel activation(QString::fromLatin1(RootViewState::activationChannel), context->messenger());
            activation.setMethodCallHandler(
                [&received](const QString& method, const QVariant& arguments) -> QCoro::Task<QVariant> {
                    received << method << arguments;
                    co_return QVariant();
                });
            emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
            QTRY_COMPARE(received, QList<QVariant>({QStringLiteral("active"), true}));
            activation.setMethodCallHandler({});
        }
        // Gone with the engine: the application's state changing later
        // reaches no plug-in (its messenger is gone too).
        context.reset();
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QTest::qWait(20);
    }
};

QTEST_MAIN(TestHostPluginRegistration)
#include "tst_host_plugin_registration.moc"
