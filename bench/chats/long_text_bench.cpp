// Opening a chat whose newest message is a stored text of 1 MiB (planted
// through the local core's test control, as if stored before the core
// refused long texts), offscreen with the software renderer, beside a chat
// whose newest message is the long one's first line. Prints, over several openings of each:
//  - the route's push to the first rendered frame that shows the newest
//    message's row, p50 and most, in wall time, and the CPU time of the
//    process and of the UI thread (the renderer draws in it) meanwhile: on
//    a busy machine the wall time counts other programs' turns, and the
//    process's time the local core's workers that run beside the UI;
//  - for the long text, the process's resident memory (VmRSS) before the
//    push and after that frame, the growth p50 and most, and the peak
//    (VmHWM) growth over all openings;
//  - "Read more ..." to the first frame of the full-text view, and the
//    pieces it built.
// Each chat is opened once before the figures are taken, so that they leave
// out what a first chat costs (its views' types and caches).
// LONG_TEXT_BENCH_UNITS and LONG_TEXT_BENCH_OPENINGS set other sizes.

#include "api/app/app.h"
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "bench/support/bench_support.h"
#include "tests/support/open_accounts.h"
#include "tests/support/local_core.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace mervanta;
using namespace mervanta::bench;
using mervanta::test::OpenAccounts;
using mervanta::test::LocalCore;

namespace {

// CPU time of the process (CLOCK_PROCESS_CPUTIME_ID) or of the calling
// thread (CLOCK_THREAD_CPUTIME_ID) in ms.
double cpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QQuickItem* newestRow(QQuickItem* list)
{
    QQuickItem* row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 0));
    return row;
}

// The first item named `name` in the visual tree below `root`.
QQuickItem* visualChild(QQuickItem* root, const QString& name)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = visualChild(child, name))
            return found;
    }
    return nullptr;
}

int builtPieces(QQuickItem* pieces)
{
    QQuickItem* content = pieces->property("contentItem").value<QQuickItem*>();
    int count = 0;
    for (QQuickItem* child : content->childItems()) {
        if (child->objectName() == QLatin1String("fullTextPiece"))
            ++count;
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    useOffscreenRendering();
    QGuiApplication app(argc, argv);
    prepareViews();
    const int units = envInt("LONG_TEXT_BENCH_UNITS", 1024 * 1024);
    const int openings = envInt("LONG_TEXT_BENCH_OPENINGS", 9);

    OpenAccounts people;
    people.open({"ben", "cleo", "ann"});
    people.addContacts("ann", {"ben", "cleo"});
    const Uid ben = people.uid("ben");
    const Uid cleo = people.uid("cleo");
    const Messaging ann = people.session("ann");
    const Uid annUid = people.uid("ann");
    const ConversationList writeOnly = MessagingCalls::writeOnlyConversationList(ann);

    QString text;
    for (int i = 0; text.size() < units; ++i)
        text += QStringLiteral("line %1 of a long text, see www.example.com/%1\n").arg(i);
    text.truncate(units);
    // Both received and stored the same way; the short one is the long
    // one's first line.
    const auto plant = [&](const Uid& peer, const QString& contents) {
        return LocalCore::control({{"cmd", "append_item"}, {"profile", people.profileDir("ann")},
                                   {"conversation", peer.toString()},
                                   {"payload", QJsonObject{{"kind", "text"}, {"text", contents}}}})
            .value("id")
            .toString();
    };
    const QString id = plant(ben, text);
    if (id.isEmpty() || plant(cleo, text.section(QLatin1Char('\n'), 0, 0)).isEmpty()) {
        std::fprintf(stderr, "the texts were not planted\n");
        return 1;
    }
    text.clear();
    text.squeeze();
    ChatScreenState::setSourceForTest(
        ChatScreenState::Source{writeOnly, MessagingCalls::writeOnlyContactList(ann), annUid,
                                MessagingCalls::writeOnlyAttachmentList(ann)});

    const std::unique_ptr<QQmlEngine> engine = makeViewEngine();
    AppRouter router;
    QQuickWindow window;
    window.resize(1280, 800);
    window.show();
    const std::unique_ptr<QQmlComponent> component =
        loadView(*engine, QStringLiteral("qrc:/Mervanta/Chats/chat/qml/ChatScreen.qml"));
    if (!component)
        return 1;

    // Opens the chat with `peer` and renders until `shown` holds for its
    // newest row; the page, or nothing after 10 s.
    const auto openChat = [&](const Uid& peer, const std::function<bool(QQuickItem*)>& shown) -> QQuickItem* {
        router.push(QStringLiteral("/conversations/") + peer.toString());
        RoutePage* route = router.branchNavigator(0)->pages().last();
        auto* page =
            qobject_cast<QQuickItem*>(component->createWithInitialProperties({{"route", QVariant::fromValue(route)}}));
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        QQuickItem* list = page->property("list").value<QQuickItem*>();
        renderUntil(window, [&] { return shown(newestRow(list)); }, 10000);
        return shown(newestRow(list)) ? page : nullptr;
    };
    const auto anyRow = [](QQuickItem* row) { return row != nullptr; };
    const auto longRow = [&id](QQuickItem* row) {
        return row && row->property("messageId").toString() == id && row->height() > 0;
    };

    // Warm-up: each chat once.
    router.go(QStringLiteral("/conversations"));
    delete openChat(cleo, anyRow);
    router.go(QStringLiteral("/conversations"));
    delete openChat(ben, longRow);

    struct Figures {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> uiCpu;
    };
    Figures shortText;
    Figures longText;
    std::vector<double> growths;
    const double peakBefore = statusMiB("VmHWM");
    QQuickItem* page = nullptr;
    for (int i = 0; i < 2 * openings; ++i) {
        const bool isLong = i % 2 == 1;
        delete page;
        router.go(QStringLiteral("/conversations"));
        renderFrame(window);
        const double before = statusMiB("VmRSS");
        const double cpuBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const double uiBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        QElapsedTimer timer;
        timer.start();
        page = isLong ? openChat(ben, longRow) : openChat(cleo, anyRow);
        const double took = double(timer.nsecsElapsed()) / 1e6;
        const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
        const double uiCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - uiBefore;
        if (!page) {
            std::fprintf(stderr, "the message never showed\n");
            return 1;
        }
        Figures& figures = isLong ? longText : shortText;
        figures.wall.push_back(took);
        figures.cpu.push_back(cpu);
        figures.uiCpu.push_back(uiCpu);
        if (isLong)
            growths.push_back(statusMiB("VmRSS") - before);
    }
    const double peakGrowth = statusMiB("VmHWM") - peakBefore;

    // "Read more ...": the whole text in the full-text view.
    QQuickItem* row = newestRow(page->property("list").value<QQuickItem*>());
    // The bubble is made by the row's own delegate, a visual child only.
    QQuickItem* bubble = row ? visualChild(row, QStringLiteral("chatTextBubble")) : nullptr;
    auto* state = page->property("chatState").value<ChatScreenState*>();
    QQuickItem* view = page->findChild<QQuickItem*>(QStringLiteral("fullTextPieces"));
    QElapsedTimer timer;
    timer.start();
    if (!bubble || !view) {
        std::fprintf(stderr, "the long text's bubble or the full-text view was not found\n");
        return 1;
    }
    QMetaObject::invokeMethod(bubble, "showRest");
    renderUntil(window, [&] { return view && view->isVisible() && builtPieces(view) > 0; }, 10000);
    const double readMore = double(timer.nsecsElapsed()) / 1e6;
    const int pieces = builtPieces(view);

    std::printf("text %d UTF-16 units, openings %d of each chat\n", units, openings);
    const auto print = [](const char* name, const Figures& figures) {
        std::printf("%s: push to the first frame showing it: wall p50 %.1f ms, most %.1f ms; "
                    "CPU of the process p50 %.1f ms, of the UI thread p50 %.1f ms, most %.1f ms\n",
                    name, percentile(figures.wall, 0.5), percentile(figures.wall, 1), percentile(figures.cpu, 0.5),
                    percentile(figures.uiCpu, 0.5), percentile(figures.uiCpu, 1));
    };
    print("short text", shortText);
    print("long text", longText);
    std::printf("long text: resident memory growth per opening: p50 %.1f MiB, most %.1f MiB; peak growth %.1f MiB\n",
                percentile(growths, 0.5), percentile(growths, 1), peakGrowth);
    std::printf("read more to the first frame of the full text: %.1f ms, %d of %d pieces built\n", readMore, pieces,
                state->fullText()->rowCount());
    // A run whose full-text view never showed a piece measured nothing.
    if (pieces == 0) {
        std::fprintf(stderr, "the full-text view showed no piece\n");
        delete page;
        return 1;
    }
    delete page;
    ChatScreenState::setSourceForTest(std::nullopt);
    return 0;
}
