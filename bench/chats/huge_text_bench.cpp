// A received text of 200 MiB, as a core that does not refuse it would hand
// it over: planted through the local core's test control (from a thread of
// its own, as a core stores what arrives on its own threads) while the
// conversations dashboard shows beside the open chat with that peer; then
// the chat is closed and opened again. Offscreen with the software renderer,
// the UI thread draws frame after frame and handles what arrives in between.
// Prints:
//  - the longest gap between two frames while the text arrives (until the
//    dashboard and the chat show it) and while the chat opens again (until
//    its newest row shows it);
//  - the process's resident memory growth: the peak (VmHWM, reset before the
//    text is planted) and what stays after the chat opened again, against
//    the text's size.
// HUGE_TEXT_BENCH_MIB sets another size.

#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "bench/support/bench_support.h"
#include "tests/support/local_core.h"
#include "tests/support/open_accounts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

using namespace mervanta;
using namespace mervanta::bench;
using mervanta::test::LocalCore;
using mervanta::test::OpenAccounts;

namespace {

// Makes VmHWM start again from the current resident size.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

QQuickItem* newestRow(QQuickItem* list)
{
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 0));
    return row;
}

// Draws frames, handling events between them, until `done` holds after a
// frame or `timeoutMs` passed; the longest gap between two frames in ms, or
// -1 on a time-out.
double drawUntil(QQuickWindow& window, const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double longest = 0;
    while (clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        renderFrame(window);
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, double(now - last) / 1e6);
        last = now;
        if (done())
            return longest;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    useOffscreenRendering();
    QGuiApplication app(argc, argv);
    prepareViews();
    const int mib = envInt("HUGE_TEXT_BENCH_MIB", 200);

    OpenAccounts people;
    people.open({"ben", "ann"});
    people.addContacts("ann", {"ben"});
    const Uid ben = people.uid("ben");
    const Messaging ann = people.session("ann");
    const ConversationList writeOnly = MessagingCalls::writeOnlyConversationList(ann);
    const auto plant = [&](const QJsonObject& payload) {
        return LocalCore::control({{"cmd", "append_item"}, {"profile", people.profileDir("ann")},
                                   {"conversation", ben.toString()}, {"payload", payload}})
            .value("id")
            .toString();
    };
    const QString firstId = plant(QJsonObject{{"kind", "text"}, {"text", "hello"}});
    if (firstId.isEmpty()) {
        std::fprintf(stderr, "the first text was not planted\n");
        return 1;
    }
    ChatScreenState::setSourceForTest(
        ChatScreenState::Source{writeOnly, MessagingCalls::writeOnlyContactList(ann), people.uid("ann"),
                                MessagingCalls::writeOnlyAttachmentList(ann)});

    const std::unique_ptr<QQmlEngine> engine = makeViewEngine();
    AppRouter router;
    QQuickWindow window;
    window.resize(1280, 800);
    window.show();
    const std::unique_ptr<QQmlComponent> chatView =
        loadView(*engine, QStringLiteral("qrc:/Mervanta/Chats/chat/qml/ChatScreen.qml"));
    const std::unique_ptr<QQmlComponent> dashboardView =
        loadView(*engine, QStringLiteral("qrc:/Mervanta/Chats/dashboard/qml/ConversationsDashboard.qml"));
    if (!chatView || !dashboardView)
        return 1;
    auto* dashboard = qobject_cast<QQuickItem*>(dashboardView->create());
    if (!dashboard)
        return 1;
    dashboard->setParentItem(window.contentItem());
    dashboard->setSize(QSizeF(400, 800));

    const auto openChat = [&] {
        router.go(QStringLiteral("/conversations"));
        router.push(QStringLiteral("/conversations/") + ben.toString());
        RoutePage* route = router.branchNavigator(0)->pages().last();
        auto* page = qobject_cast<QQuickItem*>(chatView->createWithInitialProperties({{"route", QVariant::fromValue(route)}}));
        page->setParentItem(window.contentItem());
        page->setX(400);
        page->setSize(QSizeF(880, 800));
        return page;
    };
    const auto showsRow = [](QQuickItem* page, const QString& id) {
        QQuickItem* row = newestRow(page->property("list").value<QQuickItem*>());
        return row && row->property("messageId").toString() == id && row->height() > 0;
    };
    // Opened, closed and opened again over a short text first: what a chat
    // costs without a long text, and the views' first-use costs out of the
    // way.
    QQuickItem* page = openChat();
    drawUntil(window, [&] { return showsRow(page, firstId); }, 20000);
    delete page;
    drawUntil(window, [] { return true; }, 1000);
    QElapsedTimer shortOpening;
    shortOpening.start();
    page = openChat();
    const double shortReopen = drawUntil(window, [&] { return showsRow(page, firstId); }, 20000);
    const double shortReopenMs = double(shortOpening.nsecsElapsed()) / 1e6;

    // The text arrives.
    const double before = statusMiB("VmRSS");
    resetPeak();
    std::atomic<bool> planted = false;
    QString hugeId;
    std::thread planter([&] {
        hugeId = plant(QJsonObject{{"kind", "text"}, {"text", "0123456789abcdef"}, {"repeat", mib * 65536}});
        planted = true;
    });
    const double arrival = drawUntil(window, [&] { return planted.load() && showsRow(page, hugeId); }, 600000);
    planter.join();
    if (arrival < 0 || hugeId.isEmpty()) {
        std::fprintf(stderr, "the text never showed\n");
        return 1;
    }
    const double arrivedPeak = statusMiB("VmHWM") - before;

    // The chat is closed and opened again.
    delete page;
    drawUntil(window, [] { return true; }, 1000);
    QElapsedTimer opening;
    opening.start();
    page = openChat();
    const double reopen = drawUntil(window, [&] { return showsRow(page, hugeId); }, 600000);
    const double reopenMs = double(opening.nsecsElapsed()) / 1e6;
    if (reopen < 0) {
        std::fprintf(stderr, "the reopened chat never showed the text\n");
        return 1;
    }
    const double peak = statusMiB("VmHWM") - before;
    const double after = statusMiB("VmRSS") - before;

    std::printf("text %d MiB received while the dashboard and the chat show, then the chat opened again\n", mib);
    std::printf("over a short text: longest gap while the chat opens again %.1f ms (opening took %.1f ms)\n",
                shortReopen, shortReopenMs);
    std::printf("longest gap between frames: while it arrives %.1f ms, while the chat opens again %.1f ms "
                "(opening took %.1f ms)\n",
                arrival, reopen, reopenMs);
    std::printf("resident memory growth: peak while it arrives %.1f MiB, peak overall %.1f MiB (%.2f x the text), "
                "after %.1f MiB\n",
                arrivedPeak, peak, peak / mib, after);
    delete page;
    delete dashboard;
    ChatScreenState::setSourceForTest(std::nullopt);
    return 0;
}
