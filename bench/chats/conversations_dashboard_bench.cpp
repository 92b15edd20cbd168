// The conversations dashboard over 10,000 conversations, offscreen with the
// software renderer, its list in memory (readings of the peers' names answer
// on a later turn of the event loop, as the core's streams do). Prints:
//  - opening to the first rendered frame with rows;
//  - a first search keystroke: to the next rendered frame, and to the frame
//    that shows the complete result (every peer read once);
//  - a second keystroke (names known): to the next rendered frame;
//  - the delegates built and the rows made (each with its two streams).
// DASHBOARD_BENCH_CONVERSATIONS and DASHBOARD_BENCH_RUNS set other sizes.

#include "app/chats/dashboard/conversations_dashboard_state.h"
#include "app/platform/fake_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/ui/engine_context.h"
#include "tests/support/fake_conversation_list.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace mervanta;
using mervanta::test::FakeConversationList;

namespace {

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Renders frames until `done` holds after one; the time in milliseconds.
double untilFrame(QQuickWindow& window, const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    bool swapped = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    while (timer.elapsed() < timeoutMs) {
        swapped = false;
        window.update();
        while (!swapped && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            break;
    }
    QObject::disconnect(connection);
    return double(timer.nsecsElapsed()) / 1e6;
}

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    RuntimeFolder::ensureEnvironment();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const int conversations = envInt("DASHBOARD_BENCH_CONVERSATIONS", 10000);
    const int runs = envInt("DASHBOARD_BENCH_RUNS", 5);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    new EngineContext(&engine, new FakeWindowManager(&engine), &engine);
    QQuickWindow window;
    window.resize(400, 800);
    window.show();
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Mervanta/chats/dashboard/qml/ConversationsDashboard.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    std::vector<double> opens, firstKeys, results, secondKeys;
    int built = 0, builtAfterSearch = 0, rowsMade = 0, reads = 0, matches = 0;
    for (int run = 0; run < runs; ++run) {
        auto source = std::make_shared<FakeConversationList>(FakeConversationList::people(conversations));
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QQuickItem> dashboard(qobject_cast<QQuickItem*>(component.create()));
        dashboard->setParentItem(window.contentItem());
        dashboard->setSize(QSizeF(400, 800));
        auto* state = dashboard->property("dashboardState").value<ConversationsDashboardState*>();
        auto* list = dashboard->findChild<QQuickItem*>(QStringLiteral("conversationsList"));
        state->model()->setSource(source);
        // Without a session the state has no snapshot of its own.
        list->setVisible(true);
        untilFrame(window, [&] { return builtRows(list) > 0; });
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);
        built = builtRows(list);

        // "Person 1": 1,111 of 10,000 match.
        timer.restart();
        state->setSearchText(QStringLiteral("Person 1"));
        untilFrame(window, [] { return true; });
        firstKeys.push_back(double(timer.nsecsElapsed()) / 1e6);
        untilFrame(window, [&] { return source->reads >= conversations && state->model()->factReadsRunning() == 0; });
        untilFrame(window, [] { return true; });
        results.push_back(double(timer.nsecsElapsed()) / 1e6);
        matches = list->property("count").toInt();

        timer.restart();
        state->setSearchText(QStringLiteral("Person 12"));
        untilFrame(window, [] { return true; });
        secondKeys.push_back(double(timer.nsecsElapsed()) / 1e6);
        builtAfterSearch = builtRows(list);
        rowsMade = source->contactStreams;
        reads = source->reads;
        dashboard.reset();
    }
    std::printf("conversations %d, runs %d\n", conversations, runs);
    std::printf("open to first frame with rows: median %.1f ms; delegates built %d\n", median(opens), built);
    std::printf("first keystroke to next frame: median %.1f ms; to the complete result: median %.1f ms (%d rows)\n",
                median(firstKeys), median(results), matches);
    std::printf("second keystroke to next frame: median %.1f ms; delegates built %d\n", median(secondKeys),
                builtAfterSearch);
    std::printf("rows made (two streams each) %d, peers read for the search %d\n", rowsMade, reads);
    return 0;
}
