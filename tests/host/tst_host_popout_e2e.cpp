// A mail moved into a pop-out compose window, both engines in one process
// as the program runs them (offscreen): the main window's compose session
// over a mail core in memory, the program's in-process windows, and each
// pop-out engine running the real entry point, composer and host plug-in.
// A prewarmed spare becomes the window on pop-out ("New mail" its title,
// the focus its own, its size remembered when resized), text typed in
// either window reaches the other, sending from the pop-out
// closes it, and a pop-out closed from its title bar leaves the mail open
// where the main window shows it. (The time from pop-out to the window
// shown and a keystroke's trip are figures of bench/mail/mail_popout_bench.)

#include "api/async/detached_task.h"
#include "app/core/core_service.h"
#include "app/mail/compose/engine/mail_compose_remote.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/compose/states/mail_compose_window_app_state.h"
#include "app/mail/engine/mail_store.h"
#include "app/shell/app_entry_point.h"
#include "app/shell/default_startup_steps.h"
#include "app/shell/host_facilities.h"
#include "app/widgets/engine_context.h"
#include "host/in_process_multi_window.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_mail_access.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace {

Uid personUid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

QString bodyText(const QJsonArray& body)
{
    QString text;
    for (const QJsonValue& op : body)
        text += op.toObject().value("insert").toString();
    return text;
}

QJsonArray insertAt(int position, const QString& text)
{
    QJsonArray delta;
    if (position > 0)
        delta.append(QJsonObject{{"retain", position}});
    delta.append(QJsonObject{{"insert", text}});
    return delta;
}

// The longest wait for anything the test waits for: a minute (stretched in
// sanitized runs), far beyond what a loaded machine takes.
const int kWaitMs = test::scaledTimeout(60000);

// Runs the event loop until `done` holds; false after the longest wait.
bool spinUntil(const std::function<bool()>& done)
{
    return test::spinUntil(done, 60000);
}

// A view of a compose session that the test holds: given back however the
// test function ends, so that the session, once closed, goes.
class HeldView {
public:
    explicit HeldView(MailComposeSession* session) : m_session(session) { session->addView(); }
    ~HeldView()
    {
        if (m_session)
            m_session->removeView();
    }
    HeldView(const HeldView&) = delete;
    HeldView& operator=(const HeldView&) = delete;

private:
    QPointer<MailComposeSession> m_session;
};

// Makes an engine's objects only when the test says: one step at a time
// (a view's objects, then one binding or completion per step), or, once
// let run, a few milliseconds per turn of the event loop. Owned by the
// engine.
class HeldIncubation : public QObject, public QQmlIncubationController {
public:
    explicit HeldIncubation(QQmlEngine* engine) : QObject(engine) { engine->setIncubationController(this); }

    void step()
    {
        std::atomic<bool> going = false;
        incubateWhile(&going);
    }

    void runFreely()
    {
        m_free = true;
        incubatingObjectCountChanged(incubatingObjectCount());
    }

protected:
    void incubatingObjectCountChanged(int count) override
    {
        if (!m_free || count == 0 || m_queued)
            return;
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            incubateFor(5);
            incubatingObjectCountChanged(incubatingObjectCount());
        });
    }

private:
    bool m_free = false;
    bool m_queued = false;
};

// Collects, while it lives, the warnings printed (script errors of the
// views, the engine's own), but the offscreen platform's note that it
// cannot raise a window; every message is passed on as before.
class ViewMessages {
public:
    ViewMessages() : m_previous(qInstallMessageHandler(&ViewMessages::handle))
    {
        s_seen = &m_seen;
        s_previous = m_previous;
    }
    ~ViewMessages()
    {
        qInstallMessageHandler(m_previous);
        s_seen = nullptr;
    }
    ViewMessages(const ViewMessages&) = delete;
    ViewMessages& operator=(const ViewMessages&) = delete;

    QStringList seen() const { return m_seen; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_seen && type != QtDebugMsg && type != QtInfoMsg
            && !message.startsWith(QLatin1String("This plugin does not support")))
            s_seen->append(message);
        if (s_previous)
            s_previous(type, context, message);
    }

    static inline QStringList* s_seen = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QtMessageHandler m_previous;
    QStringList m_seen;
};

} // namespace

class TestHostPopoutEndToEnd : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeMailAccess::Core> m_core;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<QQuickWindow> m_main;
    std::unique_ptr<InProcessMultiWindow> m_windows;
    // Run on each pop-out engine before its program starts.
    std::function<void(EngineContext&)> m_engineStarts;
    int m_stepsToMakeTheSpare = 0;

    MailComposeRemote* remoteOf(const QString& id) const
    {
        EngineContext* context = m_windows->context(id);
        if (!context)
            return nullptr;
        // The connected proxy: the one whose window shows it.
        for (MailComposeRemote* remote : context->findChildren<MailComposeRemote*>()) {
            if (remote->channel()->name() != QLatin1String("mail_compose/warmup"))
                return remote;
        }
        return nullptr;
    }

    // A spare window whose engine makes objects only when the test steps
    // it, once its hidden composer has begun to be made; empty on failure.
    QString prewarmHeld(QPointer<HeldIncubation>& held)
    {
        m_engineStarts = [&held](EngineContext& context) { held = new HeldIncubation(context.engine()); };
        MailComposeSession::prewarm();
        const bool begun = spinUntil([&] {
            return test::awaitTask(m_windows->windowIds()).size() == 1 && held && held->incubatingObjectCount() > 0;
        });
        m_engineStarts = nullptr;
        return begun ? test::awaitTask(m_windows->windowIds()).first() : QString();
    }

    // How many steps the engine takes to make the spare's hidden composer
    // (measured once, on a spare then let go); 0 on failure.
    int stepsToMakeTheSpare()
    {
        if (m_stepsToMakeTheSpare > 0)
            return m_stepsToMakeTheSpare;
        QPointer<HeldIncubation> held;
        const QString spare = prewarmHeld(held);
        if (spare.isEmpty())
            return 0;
        int steps = 0;
        while (held && held->incubatingObjectCount() > 0) {
            held->step();
            ++steps;
        }
        const bool made = spinUntil([&] {
            const auto* window = qobject_cast<QQuickWindow*>(m_windows->window(spare));
            return window && window->contentItem()->findChild<QQuickItem*>(QStringLiteral("warmup"));
        });
        MailComposeSession::releaseSpare();
        if (!made || !spinUntil([&] { return test::awaitTask(m_windows->windowIds()).isEmpty(); }))
            return 0;
        m_stepsToMakeTheSpare = steps;
        return steps;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installHostFacilities();
    }

    void init()
    {
        m_core = std::make_shared<FakeMailAccess::Core>();
        m_core->me = MailDirectoryMe{personUid(1), QStringLiteral("ann@x.org"), QStringLiteral("Ann"), std::nullopt};
        m_store = std::make_unique<MailStore>();
        m_store->setCoreAccessFactory([this] { return std::make_unique<FakeMailAccess>(m_core); });
        m_store->directory().uidText = [](const Uid& value) { return value.value().toString(QUuid::WithoutBraces); };
        m_store->start();
        QTRY_VERIFY_WITH_TIMEOUT(m_store->ready(), kWaitMs);
        // Ben is a contact: mail goes only to contacts' addresses.
        m_core->contactStreams.last()->addItem(MailContactSnapshot{1, [](int64_t) {
            return FakeMailAccess::answer(MailDirectoryContact{personUid(2), QStringLiteral("Ben"), std::nullopt,
                                                               QStringLiteral("ben@x.org"), {}, false, std::nullopt});
        }});
        QTRY_VERIFY_WITH_TIMEOUT(m_store->directory().contains(QStringLiteral("ben@x.org")), kWaitMs);
        m_main = std::make_unique<QQuickWindow>();
        m_main->resize(800, 600);
        m_main->show();
        m_windows = std::make_unique<InProcessMultiWindow>(m_main.get(), [this](EngineContext& context, QStringList arguments) {
            if (m_engineStarts)
                m_engineStarts(context);
            auto steps = std::make_shared<DefaultStartupSteps>(context);
            auto entry = std::make_shared<AppEntryPoint>(*steps);
            DetachedTask::start(entry->main(std::move(arguments)));
            return std::shared_ptr<void>(
                std::make_shared<std::pair<std::shared_ptr<DefaultStartupSteps>, std::shared_ptr<AppEntryPoint>>>(steps,
                                                                                                            entry));
        });
        MultiWindowFacility::install(m_windows.get());
    }

    void cleanup()
    {
        MailComposeSession::releaseSpare();
        (void)MailComposeSession::closeAllForSignOut(true);
        if (m_windows) {
            QTRY_VERIFY_WITH_TIMEOUT(test::awaitTask(m_windows->windowIds()).isEmpty(), kWaitMs);
            QTest::qWait(50);
        }
        MultiWindowFacility::install(nullptr);
        m_windows.reset();
        // One more frame of the main window before it goes. Qt Quick's
        // software scene graph frees the textures of the pop-outs' images
        // (released with their windows) only when a later frame is
        // synchronised, and Qt 6.4's render context does not free them when
        // its last window goes; without that frame they would stay
        // allocated at exit and read as a leak of the images.
        QSignalSpy frameEnded(m_main.get(), &QQuickWindow::afterFrameEnd);
        m_main->update();
        QTRY_VERIFY_WITH_TIMEOUT(!frameEnded.isEmpty(), kWaitMs);
        m_main.reset();
        m_store.reset();
    }

    void aMailPopsOutTypesBothWaysAndSends()
    {
        MailComposeSession::prewarm();
        QTRY_COMPARE_WITH_TIMEOUT(test::awaitTask(m_windows->windowIds()).size(), 1, kWaitMs);
        const QString spare = test::awaitTask(m_windows->windowIds()).first();
        // The warm-up composer is built while the spare is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QQuickWindow*>(m_windows->window(spare))
                                     ->contentItem()
                                     ->findChild<QQuickItem*>(QStringLiteral("mailComposeWindowComposer")),
                                 kWaitMs);
        QVERIFY(!m_windows->window(spare)->isVisible());

        auto draft = std::make_shared<MailDraft>();
        draft->recipients = {QStringLiteral("ben@x.org")};
        draft->body = QJsonArray{QJsonObject{{"insert", "\n"}}};
        QPointer<MailComposeSession> session = new MailComposeSession(draft, {}, *m_store);
        const HeldView view(session);
        session->popOut();
        QVERIFY(spinUntil([&] { return m_windows->window(spare)->isVisible(); }));
        QCOMPARE(session->windowId(), std::optional<QString>(spare));
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->window(spare)->title(), QStringLiteral("New mail"), kWaitMs);
        QVERIFY(qobject_cast<QQuickWindow*>(m_windows->window(spare))->contentItem()->findChild<QQuickItem*>(QStringLiteral("mailComposeWindowComposer")));
        MailComposeRemote* remote = remoteOf(spare);
        QVERIFY(remote);
        // The shown window has the focus: the program counts as active.
        QTRY_VERIFY_WITH_TIMEOUT(session->windowFocused(), kWaitMs);
        QVERIFY(MailComposeSession::shared().focused());
        // Resized by the user: the outer size is remembered once quiet.
        QWindow* popout = m_windows->window(spare);
        popout->resize(720, 610);
        QTRY_COMPARE_WITH_TIMEOUT(CoreService::instance().preferences().emailComposeWindowWidth(),
                                  std::optional<int>(popout->frameGeometry().width()), kWaitMs);
        QCOMPARE(CoreService::instance().preferences().emailComposeWindowHeight(),
                 std::optional<int>(popout->frameGeometry().height()));

        // Keystrokes both ways, each one seen by the other engine.
        int mainView = 0;
        for (int i = 0; i < 40; ++i) {
            bool arrived = false;
            auto connection = connect(session, &MailComposeLink::edited, this, [&arrived](const MailComposeEdit& edit) {
                arrived = arrived || edit.source == MailComposeSession::popoutSource();
            });
            remote->editBody(insertAt(i, QStringLiteral("a")), i + 2, this);
            QVERIFY(spinUntil([&arrived] { return arrived; }));
            disconnect(connection);

            arrived = false;
            connection = connect(remote, &MailComposeLink::edited, this,
                                 [&arrived](const MailComposeEdit& edit) { arrived = arrived || edit.source == nullptr; });
            session->editBody(insertAt(2 * i + 1, QStringLiteral("b")), 2 * i + 3, &mainView);
            QVERIFY(spinUntil([&arrived] { return arrived; }));
            disconnect(connection);
        }
        QCOMPARE(bodyText(session->body()), bodyText(remote->body()));
        QCOMPARE(bodyText(session->body()).count(QLatin1Char('a')), 40);
        QCOMPARE(bodyText(session->body()).count(QLatin1Char('b')), 40);

        // The subject typed in the pop-out titles its window.
        remote->editFields(remote->to(), {}, {}, QStringLiteral("  Plans  "), this);
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->window(spare)->title(), QStringLiteral("Plans"), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(session->topic(), QStringLiteral("  Plans  "), kWaitMs);

        // Sent from the pop-out: the window closes, the session is done.
        QVERIFY(test::awaitTask(remote->send(QStringLiteral("(No subject)"))));
        QTRY_VERIFY_WITH_TIMEOUT(!test::awaitTask(m_windows->windowIds()).contains(spare), kWaitMs);
        QVERIFY(session->closed());
        QCOMPARE(m_core->count(QStringLiteral("sendDraft")), 1);
    }

    // The spare's hidden composer, made a step at a time by the engine,
    // ends before it is finished: handed over to a mail that pops out, the
    // spare let go (its window closes), or every window ending with the
    // program. Whatever was made of it goes, its state with it, and nothing
    // is printed: no script of its view runs without its state (a half-made
    // view kept reading a state already deleted), and the engine is left
    // with nothing counted as still being made. Rows: how many of the
    // engine's steps were taken (a step makes the view's objects or sets
    // up one binding or completion).
    void theSparesComposerEndsWhileBeingMade_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("ending");
        for (const char* ending : {"handed over", "let go", "program ends"}) {
            QTest::addRow("%s, not begun", ending) << 0 << QString::fromLatin1(ending);
            QTest::addRow("%s, one step", ending) << 1 << QString::fromLatin1(ending);
            QTest::addRow("%s, half made", ending) << -1 << QString::fromLatin1(ending);
            QTest::addRow("%s, all but the last step", ending) << -2 << QString::fromLatin1(ending);
            QTest::addRow("%s, made", ending) << -3 << QString::fromLatin1(ending);
        }
    }

    void theSparesComposerEndsWhileBeingMade()
    {
        QFETCH(int, steps);
        QFETCH(QString, ending);
        const int whole = stepsToMakeTheSpare();
        QVERIFY(whole > 2);
        if (steps == -1)
            steps = whole / 2;
        else if (steps == -2)
            steps = whole - 1;
        else if (steps == -3)
            steps = whole;
        const ViewMessages messages;

        QPointer<HeldIncubation> held;
        const QString spare = prewarmHeld(held);
        QVERIFY(!spare.isEmpty());
        EngineContext* context = m_windows->context(spare);
        QPointer<MailComposeWindowAppState> warmState =
            context->contentParent()->findChild<MailComposeWindowAppState*>();
        QVERIFY(warmState);
        for (int i = 0; i < steps; ++i)
            held->step();
        QCOMPARE(held->incubatingObjectCount() > 0, steps < whole);

        if (ending == QLatin1String("handed over")) {
            held->runFreely();
            auto draft = std::make_shared<MailDraft>();
            draft->topic = QStringLiteral("Straight away");
            draft->body = QJsonArray{QJsonObject{{"insert", "Now\n"}}};
            QPointer<MailComposeSession> session = new MailComposeSession(draft, {}, *m_store);
            const HeldView view(session);
            session->popOut();
            QTRY_VERIFY_WITH_TIMEOUT(session->windowReady(), kWaitMs);
            QCOMPARE(session->windowId(), std::optional<QString>(spare));
            auto* window = qobject_cast<QQuickWindow*>(m_windows->window(spare));
            QVERIFY(spinUntil([&] { return window->isVisible(); }));
            QTRY_COMPARE_WITH_TIMEOUT(window->title(), QStringLiteral("Straight away"), kWaitMs);
            QVERIFY(!warmState);
            QVERIFY(spinUntil([&] { return held->incubatingObjectCount() == 0; }));
            QCOMPARE(window->contentItem()->findChildren<QQuickItem*>(QStringLiteral("mailComposeWindowComposer")).size(),
                     1);
            QVERIFY(!window->contentItem()->findChild<QQuickItem*>(QStringLiteral("warmup")));
            QVERIFY(remoteOf(spare));
        } else if (ending == QLatin1String("let go")) {
            held->runFreely();
            MailComposeSession::releaseSpare();
            QTRY_VERIFY_WITH_TIMEOUT(!test::awaitTask(m_windows->windowIds()).contains(spare), kWaitMs);
            QVERIFY(!warmState);
        } else {
            MultiWindowFacility::install(nullptr);
            m_windows.reset();
            QVERIFY(!warmState);
        }
        // What was deleted later goes when the event loop gets to it.
        QTest::qWait(0);
        QVERIFY2(messages.seen().isEmpty(), qPrintable(messages.seen().join(QLatin1Char('\n'))));
    }

    // A pop-out closed from its title bar while the main window still shows
    // the mail: the mail stays open there; without a view it closes.
    void closedFromTheTitleBar()
    {
        auto draft = std::make_shared<MailDraft>();
        draft->body = QJsonArray{QJsonObject{{"insert", "Draft\n"}}};
        QPointer<MailComposeSession> shown = new MailComposeSession(draft, {}, *m_store);
        const HeldView view(shown);
        shown->popOut();
        QTRY_VERIFY_WITH_TIMEOUT(shown->windowId() && m_windows->window(*shown->windowId())
                                     && m_windows->window(*shown->windowId())->isVisible(),
                                 kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(shown->windowReady(), kWaitMs);
        m_windows->window(*shown->windowId())->close();
        QTRY_VERIFY_WITH_TIMEOUT(!shown->windowId(), kWaitMs);
        QVERIFY(!shown->closed());
        QVERIFY(MailComposeSession::sessions().contains(shown));

        auto* alone = new MailComposeSession(std::make_shared<MailDraft>(*draft), {}, *m_store);
        alone->popOut();
        QTRY_VERIFY_WITH_TIMEOUT(alone->windowId() && m_windows->window(*alone->windowId())
                                     && m_windows->window(*alone->windowId())->isVisible(),
                                 kWaitMs);
        QPointer<MailComposeSession> guard(alone);
        m_windows->window(*alone->windowId())->close();
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->windowId(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!guard || guard->closed(), kWaitMs);
    }
};

QTEST_MAIN(TestHostPopoutEndToEnd)
#include "tst_host_popout_e2e.moc"
