// Opening a conversation of 100,000 items in the chat screen, offscreen with
// the software renderer (Ann's conversation with Ben, filled on her side).
// Prints:
//  - the route's push to the first rendered frame that shows rows, p50 and
//    p95 over several openings;
//  - live delegates and cached items after opening and after scrolling
//    2,000 rows toward older messages;
//  - the time of each scroll frame (set the position, render), p50 and p95;
//  - the process's resident memory (VmRSS) before and after the scrolling,
//    and its growth per row that left the screen.
// CHAT_BENCH_ITEMS, CHAT_BENCH_OPENINGS and CHAT_BENCH_ROWS set other sizes.

#include "api/app/app.h"
#include "api/contacts/contact_list_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/transport/core_calls.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "app/routing/route_page.h"
#include "bench/support/bench_support.h"
#include "tests/support/open_accounts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <cstdio>
#include <memory>
#include <vector>

using namespace mervanta;
using namespace mervanta::bench;
using mervanta::test::OpenAccounts;

namespace {

int liveDelegates(QQuickItem* list)
{
    QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
    int count = 0;
    for (QQuickItem* child : content->childItems()) {
        if (child->objectName() == QLatin1String("chatRow") && child->isVisible())
            ++count;
    }
    return count;
}

// Anonymous resident kB of each mapping of /proc/self/smaps, keyed by its
// start address and name; the main heap is "[heap]".
std::map<std::string, double> anonymousByMapping()
{
    std::map<std::string, double> mappings;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return mappings;
    std::string current;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (std::isxdigit(static_cast<unsigned char>(line.at(0))) && line.contains('-')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            current = fields.value(0).split('-').value(0).toStdString() + ' ' + fields.value(5).toStdString();
        } else if (line.startsWith("Anonymous:")) {
            mappings[current] += line.mid(10).trimmed().split(' ').value(0).toDouble();
        }
    }
    return mappings;
}

// The mappings whose anonymous memory grew most between two readings.
void printGrowth(const std::map<std::string, double>& before, const std::map<std::string, double>& after)
{
    std::vector<std::pair<double, std::string>> growth;
    for (const auto& [name, kb] : after) {
        const auto it = before.find(name);
        const double grew = kb - (it == before.end() ? 0.0 : it->second);
        if (grew >= 256)
            growth.emplace_back(grew, name);
    }
    std::sort(growth.begin(), growth.end(), std::greater<>());
    for (std::size_t i = 0; i < growth.size() && i < 8; ++i)
        std::printf("  mapping %s grew %.1f MiB\n", growth[i].second.c_str(), growth[i].first / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    useOffscreenRendering();
    QGuiApplication app(argc, argv);
    prepareViews();
    const int items = envInt("CHAT_BENCH_ITEMS", 100000);
    const int openings = envInt("CHAT_BENCH_OPENINGS", 15);
    const int rows = envInt("CHAT_BENCH_ROWS", 2000);

    OpenAccounts people;
    people.open({"ben", "ann"});
    people.addContacts("ann", {"ben"});
    const Uid ben = people.uid("ben");
    const Messaging ann = people.session("ann");
    const Uid annUid = people.uid("ann");
    const ConversationList writeOnly = MessagingCalls::writeOnlyConversationList(ann);
    const Conversation handle = test::awaitTask(ConversationListCalls::writeOnlyByUid(writeOnly, ben).first());
    CoreCalls::sync<Unit>(fn::Test_fillConversation, handle, int64_t(items));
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

    std::vector<double> opens;
    QQuickItem* page = nullptr;
    for (int i = 0; i < openings; ++i) {
        delete page;
        renderFrame(window);
        router.go(QStringLiteral("/conversations"));
        // From the route's push: the router makes the page's route for the
        // conversation's address, then the page is made and rendered.
        QElapsedTimer timer;
        timer.start();
        router.push(QStringLiteral("/conversations/") + ben.toString());
        RoutePage* route = router.branchNavigator(0)->pages().last();
        page = qobject_cast<QQuickItem*>(component->createWithInitialProperties({{"route", QVariant::fromValue(route)}}));
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        QQuickItem* list = page->property("list").value<QQuickItem*>();
        while (timer.elapsed() < 10000) {
            renderFrame(window);
            if (list->property("count").toInt() > 0 && liveDelegates(list) > 0)
                break;
        }
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    QQuickItem* list = page->property("list").value<QQuickItem*>();
    auto* state = page->property("chatState").value<ChatScreenState*>();
    std::printf("items %d, openings %d\n", items, openings);
    std::printf("open to first rendered page: p50 %.1f ms, p95 %.1f ms\n", percentile(opens, 0.5),
                percentile(opens, 0.95));
    std::printf("after opening: live delegates %d, cached items %d, cached rows %d\n", liveDelegates(list),
                state->cachedItemCount(), state->cachedRowCount());

    // Scroll toward older messages, one step a frame, until `rows` rows passed.
    std::vector<double> frames;
    const double step = 120;
    QElapsedTimer total;
    total.start();
    int maxDelegates = 0;
    int passed = 0;
    malloc_trim(0);
    const double residentBefore = statusMiB("VmRSS");
    const double anonymousBefore = statusMiB("RssAnon");
    const std::map<std::string, double> mappingsBefore = anonymousByMapping();
    while (total.elapsed() < 120000) {
        int index = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(double, list->width() / 2),
                                  Q_ARG(double, list->property("contentY").toReal() + 1));
        passed = std::max(passed, index);
        if (index >= rows)
            break;
        list->setProperty("contentY", list->property("contentY").toReal() - step);
        frames.push_back(renderFrame(window));
        maxDelegates = std::max(maxDelegates, liveDelegates(list));
    }
    std::printf("scroll frames %zu: p50 %.2f ms, p95 %.2f ms\n", frames.size(), percentile(frames, 0.5),
                percentile(frames, 0.95));
    std::printf("after scrolling %d rows: live delegates %d (most %d), cached items %d, cached rows %d\n", rows,
                liveDelegates(list), maxDelegates, state->cachedItemCount(), state->cachedRowCount());
    const double residentAfter = statusMiB("VmRSS");
    std::printf("resident memory: %.1f MiB before scrolling, %.1f MiB after, growth %.1f MiB, %.2f kB a row passed\n",
                residentBefore, residentAfter, residentAfter - residentBefore,
                passed > 0 ? (residentAfter - residentBefore) * 1024.0 / passed : 0.0);
    // What of it is freed memory that the allocator kept rather than held
    // by anything: the growth once the free memory is given back.
    malloc_trim(0);
    const double anonymousTrimmed = statusMiB("RssAnon");
    std::printf("anonymous resident memory (not file pages) once free memory is given back: %.1f MiB before, "
                "%.1f MiB after, growth %.1f MiB, %.2f kB a row passed\n",
                anonymousBefore, anonymousTrimmed, anonymousTrimmed - anonymousBefore,
                passed > 0 ? (anonymousTrimmed - anonymousBefore) * 1024.0 / passed : 0.0);
    // The script engine's heap is not the allocator's: what a collection
    // of its garbage gives back, and where what stays lives.
    engine->collectGarbage();
    malloc_trim(0);
    const double anonymousCollected = statusMiB("RssAnon");
    std::printf("the same after a script garbage collection: growth %.1f MiB, %.2f kB a row passed; grown mappings:\n",
                anonymousCollected - anonymousBefore,
                passed > 0 ? (anonymousCollected - anonymousBefore) * 1024.0 / passed : 0.0);
    printGrowth(mappingsBefore, anonymousByMapping());
    if (frames.empty() || passed < rows) {
        std::fprintf(stderr, "the list did not scroll past %d rows\n", rows);
        delete page;
        return 1;
    }
    delete page;
    ChatScreenState::setSourceForTest(std::nullopt);
    return 0;
}
