// The conversations dashboard over 10,000 conversations, offscreen with the
// software renderer, its list in memory (readings of the peers' names answer
// on a later turn of the event loop, as the core's streams do). Prints:
//  - opening to the first rendered frame with rows;
//  - a first search keystroke: to the next rendered frame, and to the frame
//    that shows the complete result (every peer read once);
//  - a second keystroke (names known): to the next rendered frame;
//  - the delegates built and the rows made (each with its two streams).
// DASHBOARD_BENCH_CONVERSATIONS and DASHBOARD_BENCH_RUNS set other sizes.

#include "app/chats/dashboard/states/conversations_dashboard_state.h"
#include "bench/support/bench_support.h"
#include "tests/support/fake_conversation_list.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace mervanta;
using namespace mervanta::bench;
using mervanta::test::FakeConversationList;

namespace {

int builtRows(QQuickItem* list)
{
    int built = 0;
    const auto* content = list->property("contentItem").value<QQuickItem*>();
    for (const QQuickItem* child : content->childItems()) {
        if (child->objectName().startsWith(QStringLiteral("conversationRow_")))
            ++built;
    }
    return built;
}

} // namespace

int main(int argc, char** argv)
{
    useOffscreenRendering();
    QGuiApplication app(argc, argv);
    prepareViews();
    const int conversations = envInt("DASHBOARD_BENCH_CONVERSATIONS", 10000);
    const int runs = envInt("DASHBOARD_BENCH_RUNS", 5);

    const std::unique_ptr<QQmlEngine> engine = makeViewEngine();
    QQuickWindow window;
    window.resize(400, 800);
    window.show();
    const std::unique_ptr<QQmlComponent> component =
        loadView(*engine, QStringLiteral("qrc:/Mervanta/Chats/dashboard/qml/ConversationsDashboard.qml"));
    if (!component)
        return 1;

    std::vector<double> opens, firstKeys, results, secondKeys;
    int built = 0, builtAfterSearch = 0, rowsMade = 0, reads = 0, matches = 0;
    for (int run = 0; run < runs; ++run) {
        auto source = std::make_shared<FakeConversationList>(FakeConversationList::people(conversations));
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QQuickItem> dashboard(qobject_cast<QQuickItem*>(component->create()));
        dashboard->setParentItem(window.contentItem());
        dashboard->setSize(QSizeF(400, 800));
        auto* state = dashboard->property("dashboardState").value<ConversationsDashboardState*>();
        auto* list = dashboard->findChild<QQuickItem*>(QStringLiteral("conversationsList"));
        state->model()->setSource(source);
        // Without a session the state has no snapshot of its own.
        list->setVisible(true);
        renderUntil(window, [&] { return builtRows(list) > 0; });
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);
        built = builtRows(list);

        // "Person 1": 1,111 of 10,000 match.
        timer.restart();
        state->setSearchText(QStringLiteral("Person 1"));
        renderFrame(window);
        firstKeys.push_back(double(timer.nsecsElapsed()) / 1e6);
        renderUntil(window, [&] { return source->reads >= conversations && state->model()->factReadsRunning() == 0; });
        renderFrame(window);
        results.push_back(double(timer.nsecsElapsed()) / 1e6);
        matches = list->property("count").toInt();

        timer.restart();
        state->setSearchText(QStringLiteral("Person 12"));
        renderFrame(window);
        secondKeys.push_back(double(timer.nsecsElapsed()) / 1e6);
        builtAfterSearch = builtRows(list);
        rowsMade = source->contactStreams;
        reads = source->reads;
        dashboard.reset();
    }
    std::printf("conversations %d, runs %d\n", conversations, runs);
    std::printf("open to first frame with rows: median %.1f ms; delegates built %d\n", percentile(opens, 0.5), built);
    std::printf("first keystroke to next frame: median %.1f ms; to the complete result: median %.1f ms (%d rows)\n",
                percentile(firstKeys, 0.5), percentile(results, 0.5), matches);
    std::printf("second keystroke to next frame: median %.1f ms; delegates built %d\n", percentile(secondKeys, 0.5),
                builtAfterSearch);
    std::printf("rows made (two streams each) %d, peers read for the search %d\n", rowsMade, reads);
    return 0;
}
