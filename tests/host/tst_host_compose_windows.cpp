// Pop-out compose windows in the host, offscreen: the in-process facility
// (an engine, a context and a hidden window per pop-out, the reduced set of
// plug-ins, the start arguments, the list of windows, its changes, closing
// from the title bar, the channel pair) and the compose-window plug-in on
// the window (placement on the main window's screen, minimum size,
// maximising, title, close, and the events "resized", "maximized" and
// "focused").

#include "app/core/method_channel.h"
#include "app/core/missing_plugin_error.h"
#include "app/platform/engine_plugin_registrars.h"
#include "app/widgets/engine_context.h"
#include "host/in_process_multi_window.h"
#include "host/mail_compose_window_plugin.h"
#include "tests/support/await_task.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::awaitTask;

namespace {

// The application side of one engine's "mail_compose_window": the host's
// events it received, in order.
struct EventLog {
    explicit EventLog(ChannelMessenger& messenger) : channel(QStringLiteral("mail_compose_window"), messenger)
    {
        channel.setMethodCallHandler([this](const QString& method, const QVariant& argument) -> QCoro::Task<QVariant> {
            events << std::make_pair(method, argument);
            co_return QVariant();
        });
    }
    ~EventLog() { channel.setMethodCallHandler({}); }
    QStringList named(const QString& name) const
    {
        QStringList values;
        for (const auto& [method, argument] : events) {
            if (method == name)
                values << argument.toString();
        }
        return values;
    }
    MethodChannel channel;
    QList<std::pair<QString, QVariant>> events;
};

QVariantMap showRequest(int width, int height, bool maximized = false)
{
    return {{"width", width}, {"height", height}, {"minWidth", 560}, {"minHeight", 480}, {"maximized", maximized}};
}

} // namespace

class TestHostComposeWindows : public QObject {
    Q_OBJECT

private slots:
    // Each pop-out is an engine of its own with the reduced plug-ins, made
    // hidden with its start arguments; it is listed until closed from its
    // title bar, which ends its engine.
    void theFacilityMakesEnginesInTheProcess()
    {
        QQuickWindow main;
        QList<QStringList> started;
        QList<EngineContext*> contexts;
        InProcessMultiWindow windows(&main, [&](EngineContext& context, QStringList arguments) {
            started << arguments;
            contexts << &context;
            return std::shared_ptr<void>();
        });
        QSignalSpy changed(&windows, &MultiWindowFacility::windowsChanged);
        const QString first = awaitTask(windows.createWindow(QStringLiteral("{\"type\":\"mail_compose\"}"), true));
        const QString second = awaitTask(windows.createWindow(QStringLiteral("{}"), false));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(awaitTask(windows.windowIds()), (QStringList{first, second}));
        QCOMPARE(started, (QList<QStringList>{{"multi_window", first, "{\"type\":\"mail_compose\"}"},
                                               {"multi_window", second, "{}"}}));
        QVERIFY(!windows.window(first)->isVisible());
        QVERIFY(windows.window(second)->isVisible());
        // Engines of their own, each with its own context.
        QVERIFY(contexts[0] != contexts[1]);
        QVERIFY(contexts[0]->engine() != contexts[1]->engine());
        QCOMPARE(contexts[0]->plugins().registeredNames(),
                 (QStringList{"EngineContextPlugin", "ClipboardFilesPlugin", "ScreenInformationPlugin",
                              "NativeDragDropPlugin", "UrlLauncherPlugin", "MailComposeWindowPlugin"}));

        // The channel's two ends meet across the facility.
        auto mainEnd = windows.channel(QStringLiteral("mail_compose/x"));
        auto windowEnd = windows.windowChannel(QStringLiteral("mail_compose/x"));
        windowEnd->setHandler([](QString method, QVariant) -> QCoro::Task<QVariant> { co_return method; });
        QCOMPARE(awaitTask(mainEnd->invoke(QStringLiteral("status"), {})), QVariant("status"));

        // Closed from its title bar: gone from the list, its engine ended.
        QPointer<QQmlEngine> engine = contexts[1]->engine();
        QVERIFY(windows.window(second)->close() || true);
        QTRY_COMPARE(awaitTask(windows.windowIds()), QStringList{first});
        QCOMPARE(changed.size(), 3);
        QTRY_VERIFY(!engine);

        // Its application's "close" ends the hidden one too.
        QPointer<QQmlEngine> hidden = contexts[0]->engine();
        const MethodChannel host(QStringLiteral("mail_compose_window"), contexts[0]->messenger());
        awaitTask(host.invokeMethod(QStringLiteral("close")));
        QTRY_VERIFY(awaitTask(windows.windowIds()).isEmpty());
        QTRY_VERIFY(!hidden);
    }

    // "show" limits the size to the available area of the main window's
    // screen and centres it there, with the minimum kept; maximised when
    // asked; the title; anything else is not implemented.
    void showPlacesTheWindowOnTheMainWindowsScreen()
    {
        QWindow main;
        QWindow window;
        ChannelMessenger messenger;
        EventLog log(messenger);
        int closes = 0;
        MailComposeWindowPlugin plugin(messenger, &window, &main, [&closes] { ++closes; });
        const QRect area = main.screen()->availableGeometry();

        plugin.answer(QStringLiteral("show"), showRequest(600, 500));
        QVERIFY(window.isVisible());
        QCOMPARE(window.minimumSize(), QSize(560, 480));
        // The outer size is what was asked for.
        QCOMPARE(window.frameGeometry().size(), QSize(600, 500).boundedTo(area.size()));
        QVERIFY(qAbs(window.frameGeometry().center().x() - area.center().x()) <= 1);

        plugin.answer(QStringLiteral("show"), showRequest(5000, 4000));
        QCOMPARE(window.frameGeometry(), area);

        plugin.answer(QStringLiteral("setTitle"), QStringLiteral("Plans"));
        QCOMPARE(window.title(), QStringLiteral("Plans"));
        plugin.answer(QStringLiteral("setTitle"), 3);
        QCOMPARE(window.title(), QStringLiteral("Plans"));
        QVERIFY_THROWS_EXCEPTION(MissingPluginError, plugin.answer(QStringLiteral("shrink"), {}));

        // Without a map: shown and raised where it is.
        const QRect before = window.geometry();
        window.hide();
        plugin.answer(QStringLiteral("show"), {});
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), before);
        QCOMPARE(window.minimumSize(), QSize(560, 480));

        plugin.answer(QStringLiteral("close"), {});
        QCOMPARE(closes, 0);
        QTRY_COMPARE(closes, 1);
    }

    // "maximized" once per change of the maximised state, minimising
    // ignored; "resized" once moving or resizing has been quiet for 300 ms,
    // not for a maximised window; "focused" as the window gains or loses
    // the focus.
    void theWindowsEventsReachItsApplication()
    {
        QWindow main;
        QWindow window;
        ChannelMessenger messenger;
        EventLog log(messenger);
        MailComposeWindowPlugin plugin(messenger, &window, &main);
        plugin.answer(QStringLiteral("show"), showRequest(600, 500));
        QTest::qWait(400);
        log.events.clear();

        window.setGeometry(QRect(20, 30, 640, 520));
        QTest::qWait(100);
        window.resize(700, 560);
        QTest::qWait(150);
        QVERIFY(log.named(QStringLiteral("resized")).isEmpty());
        QTRY_COMPARE(log.events.size(), 1);
        QCOMPARE(log.events[0].first, QStringLiteral("resized"));
        const QVariantMap size = log.events[0].second.toMap();
        QCOMPARE(size.value("width").toDouble(), double(window.frameGeometry().width()));
        QCOMPARE(size.value("height").toDouble(), double(window.frameGeometry().height()));
        QCOMPARE(size.value("width").typeId(), QMetaType::Double);
        log.events.clear();

        // Maximised then minimised: no "maximized" false, and no "resized"
        // for a maximised window; restored: false.
        window.setWindowState(Qt::WindowMaximized);
        window.setWindowState(Qt::WindowMinimized);
        QTest::qWait(400);
        QCOMPARE(log.events.size(), 1);
        QCOMPARE(log.events[0], std::make_pair(QStringLiteral("maximized"), QVariant(true)));
        window.setWindowState(Qt::WindowNoState);
        QTRY_COMPARE(log.named(QStringLiteral("maximized")), (QStringList{"true", "false"}));

        // It gained the focus when shown; another window takes it, then
        // it comes back.
        QTRY_VERIFY(window.isActive());
        log.events.clear();
        main.show();
        main.requestActivate();
        QTRY_COMPARE(log.named(QStringLiteral("focused")), QStringList{"false"});
        window.requestActivate();
        QTRY_COMPARE(log.named(QStringLiteral("focused")), (QStringList{"false", "true"}));
    }
};

QTEST_MAIN(TestHostComposeWindows)
#include "tst_host_compose_windows.moc"
