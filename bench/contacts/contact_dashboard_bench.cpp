// The Contacts tab of a user with 10,000 contacts, in the real dashboard view
// over the local core, offscreen with the software renderer. Prints:
//  - opening the tab to the first rendered frame that shows rows with their
//    contacts, p50 and p95 over several openings;
//  - how many contact streams (ContactList.get, one per built row) and row
//    delegates are open then: only the rows on screen should have one;
//  - typing a search into the open tab, one keystroke at a time, each to the
//    next rendered frame (p50 and the slowest); then the finished search:
//    from the last keystroke until every contact has been read for matching
//    and the next frame shows the result, with the rows shown then and how
//    many row streams are open. Twice, each in a fresh process: typed at
//    once after the first frame, and typed once the open tab has settled
//    (nothing left to read), with the time it took to settle.
// The search runs in a child process that is stopped after a time limit, so
// a list that builds its hidden rows cannot hang the benchmark; it then
// reports "not measured" and the benchmark exits with 1.
// CONTACT_BENCH_CONTACTS, CONTACT_BENCH_OPENINGS and
// CONTACT_BENCH_SEARCH_LIMIT_S set other sizes.

#include "api/app/app.h"
#include "api/contacts/contact_filter.h"
#include "api/contacts/contact_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/transport/core_calls.h"
#include "app/contacts/models/contact_list_model.h"
#include "app/contacts/states/contact_row_state.h"
#include "bench/support/bench_support.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

using namespace mervanta;
using namespace mervanta::bench;
using mervanta::test::LocalAccounts;

namespace {

const QString kSearchText = QStringLiteral("Person 12");

// CPU time of the process, every thread, in milliseconds.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The row delegates the list holds, and those showing their contact.
struct Rows {
    int delegates = 0;
    int shown = 0;
};

Rows rowsOf(QQuickItem* list)
{
    Rows rows;
    const auto* content = list->property("contentItem").value<QQuickItem*>();
    for (const QQuickItem* child : content->childItems()) {
        if (!child->objectName().startsWith(QLatin1String("contactRow_")))
            continue;
        ++rows.delegates;
        if (child->isVisible() && child->height() > 0)
            ++rows.shown;
    }
    return rows;
}

// The signed-in user "ann" with `contacts` contacts, and a view engine.
struct Fixture {
    LocalAccounts accounts;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQmlComponent> dashboard;

    bool setUp(int contacts)
    {
        accounts.start();
        accounts.useProfile(QStringLiteral("ann"));
        App::open(LocalAccounts::signUp(QStringLiteral("ann"), QStringLiteral("Ann-Pass")));
        const Messaging messaging = test::currentSession();
        CoreCalls::sync<Unit>(fn::Test_addDirectoryContacts, MessagingCalls::writeOnlyContactList(messaging),
                              int64_t(contacts));
        const ContactList list = test::firstOf(MessagingCalls::contactList(messaging, ContactFilter::contact));
        if (ContactListCalls::length(list) != contacts) {
            std::fprintf(stderr, "the contact list has %lld rows, not %d\n",
                         static_cast<long long>(ContactListCalls::length(list)), contacts);
            return false;
        }
        engine = makeViewEngine();
        dashboard = loadView(*engine, QStringLiteral("qrc:/Mervanta/Contacts/qml/ContactDashboard.qml"));
        return dashboard != nullptr;
    }
};

// Opens the tab in `window`; gives the dashboard and the time to the first
// frame showing rows with their contacts (negative when none came in 10 s).
QQuickItem* openTab(Fixture& f, QQuickWindow& window, int contacts, double* openedMs)
{
    QElapsedTimer timer;
    timer.start();
    auto* dashboard = qobject_cast<QQuickItem*>(f.dashboard->create());
    dashboard->setParentItem(window.contentItem());
    dashboard->setSize(window.size());
    QQuickItem* list = dashboard->findChild<QQuickItem*>(QStringLiteral("contactList"));
    *openedMs = -1;
    while (timer.elapsed() < 10000) {
        renderFrame(window);
        if (list->property("count").toInt() == contacts && rowsOf(list).shown > 0) {
            *openedMs = double(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    return dashboard;
}

int measureOpenings(Fixture& f, int contacts, int openings)
{
    QQuickWindow window;
    window.resize(400, 800);
    window.show();
    renderFrame(window);
    std::vector<double> opens;
    int streams = 0;
    Rows rows;
    for (int i = 0; i < openings; ++i) {
        double opened = 0;
        QQuickItem* dashboard = openTab(f, window, contacts, &opened);
        if (opened < 0) {
            std::fprintf(stderr, "the tab showed no rows within 10 s\n");
            return 1;
        }
        opens.push_back(opened);
        streams = ContactRowState::openRowStreams();
        rows = rowsOf(dashboard->findChild<QQuickItem*>(QStringLiteral("contactList")));
        delete dashboard;
    }
    std::printf("contacts %d, openings %d\n", contacts, openings);
    std::printf("open to first frame with rows: p50 %.1f ms, p95 %.1f ms\n", percentile(opens, 0.5),
                percentile(opens, 0.95));
    std::printf("at the first frame: %d contact row streams open, %d row delegates, %d rows shown\n", streams,
                rows.delegates, rows.shown);
    return 0;
}

// Types the search into an open tab, one keystroke a frame; when `settled`,
// only once the tab has nothing left to read.
int measureSearch(Fixture& f, int contacts, bool settled)
{
    QQuickWindow window;
    window.resize(400, 800);
    window.show();
    double opened = 0;
    QQuickItem* dashboard = openTab(f, window, contacts, &opened);
    if (opened < 0)
        return 1;
    QQuickItem* list = dashboard->findChild<QQuickItem*>(QStringLiteral("contactList"));
    auto* state = dashboard->property("dashboardState").value<QObject*>();
    auto* model = dashboard->property("shownList").value<ContactListModel*>();
    if (settled) {
        QElapsedTimer settling;
        settling.start();
        const double cpuAtOpen = processCpuMs();
        while (model && model->reading() && settling.elapsed() < 60000)
            renderFrame(window);
        std::printf("the open tab settled %.1f ms after its first frame (CPU %.1f ms): %d contacts read\n",
                    double(settling.nsecsElapsed()) / 1e6, processCpuMs() - cpuAtOpen,
                    model ? model->readsStarted() : 0);
    }
    std::vector<double> keystrokes;
    QElapsedTimer sinceLastKeystroke;
    double cpuAtLastKeystroke = 0;
    for (qsizetype typed = 1; typed <= kSearchText.size(); ++typed) {
        QElapsedTimer timer;
        timer.start();
        sinceLastKeystroke.start();
        cpuAtLastKeystroke = processCpuMs();
        state->setProperty("searchText", kSearchText.left(typed));
        renderFrame(window);
        keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
        std::printf("keystroke %lld: %.2f ms, %d row streams open\n", static_cast<long long>(typed),
                    keystrokes.back(), ContactRowState::openRowStreams());
        std::fflush(stdout);
    }
    // The finished search: every contact read for matching (a row is hidden
    // until its contact is known), then the frame that shows the result.
    while (model && model->reading() && sinceLastKeystroke.elapsed() < 60000)
        renderFrame(window);
    renderFrame(window);
    const double finished = double(sinceLastKeystroke.nsecsElapsed()) / 1e6;
    const double finishedCpu = processCpuMs() - cpuAtLastKeystroke;
    double load[1] = {-1};
    getloadavg(load, 1);
    if (!model || model->reading()) {
        std::printf("search keystroke to next frame: p50 %.2f ms, slowest %.2f ms; the search did not finish\n",
                    percentile(keystrokes, 0.5), *std::max_element(keystrokes.begin(), keystrokes.end()));
        delete dashboard;
        return 1;
    }
    std::printf("search %s: keystroke to next frame: p50 %.2f ms, slowest %.2f ms; search finished %.1f ms after "
                "the last keystroke (CPU %.1f ms, load %.1f): %d contacts match, %d rows shown, %d row delegates, %d "
                "row streams open\n",
                settled ? "typed once the tab settled" : "typed at once", percentile(keystrokes, 0.5), *std::max_element(keystrokes.begin(), keystrokes.end()), finished,
                finishedCpu, load[0], model->shownRows()->count(), rowsOf(list).shown, rowsOf(list).delegates,
                ContactRowState::openRowStreams());
    delete dashboard;
    return 0;
}

// Runs the search case in a child process, stopped after `limitS` seconds;
// whether it measured.
bool runSearchChild(const QString& program, const QString& mode, int limitS)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {mode});
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    while (!child.waitForFinished(200) && timer.elapsed() < qint64(limitS) * 1000)
        output += child.readAllStandardOutput();
    output += child.readAllStandardOutput();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
        output += child.readAllStandardOutput();
        std::fputs(output.constData(), stdout);
        std::printf("search keystroke: not measured (the search did not finish within %d s)\n", limitS);
        return false;
    }
    std::fputs(output.constData(), stdout);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::printf("search keystroke: not measured (the search run failed)\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    useOffscreenRendering();
    QGuiApplication app(argc, argv);
    prepareViews();
    const int contacts = envInt("CONTACT_BENCH_CONTACTS", 10000);
    const QString searchAtOnce = QStringLiteral("--search");
    const QString searchSettled = QStringLiteral("--search-settled");
    const bool settled = app.arguments().contains(searchSettled);
    const bool searchChild = settled || app.arguments().contains(searchAtOnce);
    int result = 0;
    {
        Fixture f;
        if (!f.setUp(contacts))
            return 1;
        result = searchChild ? measureSearch(f, contacts, settled)
                             : measureOpenings(f, contacts, envInt("CONTACT_BENCH_OPENINGS", 10));
        f.dashboard.reset();
        f.engine.reset();
    }
    // A run that measured nothing fails, and with it the smoke test.
    const int limitS = envInt("CONTACT_BENCH_SEARCH_LIMIT_S", 60);
    for (const QString& mode : {searchAtOnce, searchSettled}) {
        if (!searchChild && result == 0 && !runSearchChild(app.applicationFilePath(), mode, limitS))
            result = 1;
    }
    return result;
}
