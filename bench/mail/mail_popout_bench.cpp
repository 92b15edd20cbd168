// A mail moved into a pop-out compose window, both engines in one process
// as the program runs them (offscreen): the main window's compose session
// over a mail core in memory and the program's in-process windows, each
// pop-out engine running the real entry point, composer and host plug-in.
// Timed: from popOut() to the prewarmed spare window shown, and a
// keystroke's trip from one engine to the other, both ways.
//   MAIL_POPOUT_RUNS        pop-outs (default 5), each with a fresh spare
//   MAIL_POPOUT_KEYSTROKES  keystrokes each way per pop-out (default 40)
// Prints its figures.

#include "api/async/detached_task.h"
#include "app/mail/compose/engine/mail_compose_remote.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_store.h"
#include "app/shell/app_entry_point.h"
#include "app/shell/default_startup_steps.h"
#include "app/shell/host_facilities.h"
#include "app/widgets/engine_context.h"
#include "host/in_process_multi_window.h"
#include "tests/support/await_task.h"
#include "tests/support/fake_mail_access.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace mervanta;
using mervanta::test::FakeMailAccess;

namespace {

Uid personUid(int n)
{
    return Uid(QUuid::fromString(QStringLiteral("00000000-0000-4000-a000-%1").arg(n, 12, 10, QLatin1Char('0'))));
}

QJsonArray insertAt(int position, const QString& text)
{
    QJsonArray delta;
    if (position > 0)
        delta.append(QJsonObject{{"retain", position}});
    delta.append(QJsonObject{{"insert", text}});
    return delta;
}

// Runs the event loop until `done` holds, in steps of at most 1 ms (finer
// than the figures); false after a minute.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qsizetype(p * double(values.size() - 1) + 0.5)];
}

int envCount(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

MailComposeRemote* remoteOf(InProcessMultiWindow& windows, const QString& id)
{
    EngineContext* context = windows.context(id);
    if (!context)
        return nullptr;
    for (MailComposeRemote* remote : context->findChildren<MailComposeRemote*>()) {
        if (remote->channel()->name() != QLatin1String("mail_compose/warmup"))
            return remote;
    }
    return nullptr;
}

struct Figures {
    QList<double> shownMs;
    QList<double> toMainMs;
    QList<double> toWindowMs;
};

// One pop-out of a new mail into a prewarmed spare, its keystrokes, and the
// mail sent from the pop-out. False when a step did not happen.
bool popOutOnce(InProcessMultiWindow& windows, MailStore& store, int keystrokes, Figures& figures)
{
    MailComposeSession::prewarm();
    if (!spinUntil([&] { return test::awaitTask(windows.windowIds()).size() == 1; }))
        return false;
    const QString spare = test::awaitTask(windows.windowIds()).first();
    if (!spinUntil([&] {
            auto* window = qobject_cast<QQuickWindow*>(windows.window(spare));
            return window && window->contentItem()->findChild<QQuickItem*>(QStringLiteral("mailComposeWindowComposer"));
        }))
        return false;

    auto draft = std::make_shared<MailDraft>();
    draft->recipients = {QStringLiteral("ben@x.org")};
    draft->body = QJsonArray{QJsonObject{{"insert", "\n"}}};
    QPointer<MailComposeSession> session = new MailComposeSession(draft, {}, store);
    session->addView();
    QElapsedTimer clock;
    clock.start();
    session->popOut();
    if (!spinUntil([&] { return windows.window(spare)->isVisible(); }))
        return false;
    figures.shownMs << clock.nsecsElapsed() / 1e6;
    MailComposeRemote* remote = nullptr;
    if (!spinUntil([&] { return (remote = remoteOf(windows, spare)) != nullptr; }))
        return false;

    int mainView = 0;
    QObject receiver;
    for (int i = 0; i < keystrokes; ++i) {
        bool arrived = false;
        auto connection = QObject::connect(session, &MailComposeLink::edited, &receiver,
                                           [&arrived](const MailComposeEdit& edit) {
                                               arrived = arrived || edit.source == MailComposeSession::popoutSource();
                                           });
        clock.restart();
        remote->editBody(insertAt(i, QStringLiteral("a")), i + 2, &receiver);
        if (!spinUntil([&arrived] { return arrived; }))
            return false;
        figures.toMainMs << clock.nsecsElapsed() / 1e6;
        QObject::disconnect(connection);

        arrived = false;
        connection = QObject::connect(remote, &MailComposeLink::edited, &receiver,
                                      [&arrived](const MailComposeEdit& edit) { arrived = arrived || edit.source == nullptr; });
        clock.restart();
        session->editBody(insertAt(2 * i + 1, QStringLiteral("b")), 2 * i + 3, &mainView);
        if (!spinUntil([&arrived] { return arrived; }))
            return false;
        figures.toWindowMs << clock.nsecsElapsed() / 1e6;
        QObject::disconnect(connection);
    }

    const bool sent = test::awaitTask(remote->send(QStringLiteral("(No subject)")), 60000);
    const bool gone = spinUntil([&] { return !test::awaitTask(windows.windowIds()).contains(spare); });
    if (session)
        session->removeView();
    return sent && gone;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    installHostFacilities();
    const int runs = envCount("MAIL_POPOUT_RUNS", 5);
    const int keystrokes = envCount("MAIL_POPOUT_KEYSTROKES", 40);

    auto core = std::make_shared<FakeMailAccess::Core>();
    core->me = MailDirectoryMe{personUid(1), QStringLiteral("ann@x.org"), QStringLiteral("Ann"), std::nullopt};
    auto store = std::make_unique<MailStore>();
    store->setCoreAccessFactory([core] { return std::make_unique<FakeMailAccess>(core); });
    store->directory().uidText = [](const Uid& value) { return value.value().toString(QUuid::WithoutBraces); };
    store->start();
    if (!spinUntil([&] { return store->ready(); })) {
        std::fprintf(stderr, "the mail store did not start\n");
        return 1;
    }
    // Ben is a contact: mail goes only to contacts' addresses.
    core->contactStreams.last()->addItem(MailContactSnapshot{1, [](int64_t) {
        return FakeMailAccess::answer(MailDirectoryContact{personUid(2), QStringLiteral("Ben"), std::nullopt,
                                                           QStringLiteral("ben@x.org"), {}, false, std::nullopt});
    }});
    if (!spinUntil([&] { return store->directory().contains(QStringLiteral("ben@x.org")); })) {
        std::fprintf(stderr, "the contact did not arrive\n");
        return 1;
    }
    auto main = std::make_unique<QQuickWindow>();
    main->resize(800, 600);
    main->show();
    auto windows = std::make_unique<InProcessMultiWindow>(main.get(), [](EngineContext& context, QStringList arguments) {
        auto steps = std::make_shared<DefaultStartupSteps>(context);
        auto entry = std::make_shared<AppEntryPoint>(*steps);
        DetachedTask::start(entry->main(std::move(arguments)));
        return std::shared_ptr<void>(
            std::make_shared<std::pair<std::shared_ptr<DefaultStartupSteps>, std::shared_ptr<AppEntryPoint>>>(steps,
                                                                                                        entry));
    });
    MultiWindowFacility::install(windows.get());

    Figures figures;
    bool ok = true;
    for (int run = 0; run < runs && ok; ++run)
        ok = popOutOnce(*windows, *store, keystrokes, figures);

    MailComposeSession::releaseSpare();
    (void)MailComposeSession::closeAllForSignOut(true);
    spinUntil([&] { return test::awaitTask(windows->windowIds()).isEmpty(); });
    MultiWindowFacility::install(nullptr);
    windows.reset();
    // One more frame of the main window before it goes: the software scene
    // graph frees the textures of a closed pop-out's images (deleted later)
    // only when a later frame is synchronised.
    bool drawn = false;
    QObject::connect(main.get(), &QQuickWindow::afterFrameEnd, main.get(), [&drawn] { drawn = true; });
    main->update();
    spinUntil([&drawn] { return drawn; });
    main.reset();
    store.reset();
    if (!ok) {
        std::fprintf(stderr, "a pop-out did not complete\n");
        return 1;
    }
    std::printf("pop-out with a prewarmed spare, popOut to window shown, %lld runs: median %.1f ms, max %.1f ms\n",
                static_cast<long long>(figures.shownMs.size()), percentile(figures.shownMs, 0.5),
                percentile(figures.shownMs, 1.0));
    std::printf("keystroke trip, pop-out to main, %lld: median %.3f ms, p95 %.3f ms, max %.3f ms\n",
                static_cast<long long>(figures.toMainMs.size()), percentile(figures.toMainMs, 0.5),
                percentile(figures.toMainMs, 0.95), percentile(figures.toMainMs, 1.0));
    std::printf("keystroke trip, main to pop-out, %lld: median %.3f ms, p95 %.3f ms, max %.3f ms\n",
                static_cast<long long>(figures.toWindowMs.size()), percentile(figures.toWindowMs, 0.5),
                percentile(figures.toWindowMs, 0.95), percentile(figures.toWindowMs, 1.0));
    return 0;
}
