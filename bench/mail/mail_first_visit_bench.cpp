// The first visit to the mail page in a running program, and what it keeps
// once the user has gone elsewhere. One process signs a user up and writes
// the store (an Inbox of MAIL_FIRST_VISIT_MAILS delivered mails, 1,000 by
// default, one a thread); a second process runs the program as the host
// starts it (the real entry point, services and root view, pop-out engines
// in the process, offscreen with the software renderer) on that profile and,
// once the conversations are shown and settled:
//  - goes to "/mail" as a link of the program does and renders until the
//    message list has drawn rows: the wall time and the process's CPU time
//    (every thread) to the frame that showed them (taken as that frame has
//    been rendered, so work done after it, such as the spare compose
//    window, is not counted), the time to the first frame with the
//    workspace, and
//    the time until the frame loop got control back after the rows' frame
//    (the queued work that ran before it: the window answers no input
//    meanwhile);
//  - renders on for 1.5 s and reports the longest gap between two frames
//    from the rows' frame on (what runs after the rows, such as making the
//    spare compose window, delays what the user does next) and when the
//    spare window's hidden composer was made;
//  - goes back to "/conversations", renders frames (the event loop's
//    deferred deletes run after each, as the program's loop runs them),
//    reports the longest gap between them (what leaving costs), renders on
//    for MAIL_FIRST_VISIT_SETTLE_MS (none by default) and reads the resident
//    memory (all of it, and apart its anonymous part and the pages of
//    mapped files) against what it was before the visit: as the program
//    leaves it, and once the allocator has been asked to give its free
//    memory back (malloc_trim);
//    of the latter, how much the allocator has handed out and not had back
//    (the rest: pages of the allocator's heaps that still hold something,
//    the script engine's heap, thread stacks);
//  - does the same a second time (the visit once its views' code is loaded),
//    and more times with MAIL_FIRST_VISIT_ROUNDS (what each visit keeps
//    over the last shows whether visits leak);
//  - comes back once more and times the first new mail of the process,
//    from New mail to the frame that drew the composer in the pane.
// Prints the machine's load average beside the figures. Exits non-zero when
// the list never showed rows or the program never showed the conversations.
// With MAIL_FIRST_VISIT_STOP=before or =after the visiting process ends at
// once before the first visit or after it has been left, so that a heap
// profiler's "leaked" figures of two runs compare what the visit kept; with
// MAIL_FIRST_VISIT_SMAPS=<prefix> the memory map is copied to <prefix>-before,
// -after (the first visit) and -again (the last) at those points.

#include "api/async/detached_task.h"
#include "api/startup/messaging_app_init.h"
#include "app/platform/quick_window_manager.h"
#include "app/platform/runtime_folder.h"
#include "app/routing/app_router.h"
#include "app/shell/app_entry_point.h"
#include "app/shell/default_startup_steps.h"
#include "app/shell/host_facilities.h"
#include "app/widgets/accessible_quick_items.h"
#include "app/widgets/engine_context.h"
#include "app/widgets/raster_style_effects.h"
#include "bench/support/bench_support.h"
#include "host/host_plugin_registration.h"
#include "host/in_process_multi_window.h"
#include "tests/support/await_task.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"
#include "tests/support/test_configuration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace mervanta;
using namespace mervanta::bench;

namespace {

// A line of /proc/self/status in MiB ("VmRSS", "RssAnon").
double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// CPU time of the whole process (every thread), in ms.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// The visible items called `name` below `item` in the visual tree.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    if (!item || !item->isVisible())
        return;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, name, found);
}

QQuickItem* visibleItem(QQuickWindow& window, const QString& name)
{
    QList<QQuickItem*> found;
    collect(window.contentItem(), name, found);
    return found.value(0);
}

// The writing process: the account opened in the profile and the Inbox.
int seed(int mails)
{
    test::awaitTask(messagingAppInit(&test::testAppCfg, &test::testInitProviders));
    App::open(test::LocalAccounts::signUp(QStringLiteral("ann"), QStringLiteral("Ann-Pass-1")));
    const QJsonObject answer = test::LocalCore::control(
        {{"cmd", "seed_mail"}, {"folder", "inbox"}, {"count", mails}, {"perThread", 1}});
    if (!answer.value("ok").toBool()) {
        std::fprintf(stderr, "seeding failed: %s\n", qPrintable(answer.value("error").toString()));
        return 1;
    }
    test::LocalCore::waitIdle();
    return App::state() == AppState::open ? 0 : 1;
}

struct Memory {
    double resident = 0;
    double anonymous = 0;
    // Pages of mapped files (libraries, fonts, ICU's data): clean ones the
    // kernel drops under memory pressure and reads again when touched.
    double file = 0;
    // Handed out by malloc and not freed, in every arena and mapping.
    double allocated = 0;
};

Memory memoryNow()
{
    const struct mallinfo2 heap = mallinfo2();
    return {statusMiB("VmRSS"), statusMiB("RssAnon"), statusMiB("RssFile") + statusMiB("RssShmem"),
            double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0)};
}

// Copies the process's memory map (`/proc/self/smaps`) to
// MAIL_FIRST_VISIT_SMAPS-`point`, and malloc's account of its arenas to the
// same name with ".heaps", when that variable names a file prefix, so that
// the mappings before and after a visit can be compared.
void saveMemoryMap(const char* point)
{
    const QByteArray prefix = qgetenv("MAIL_FIRST_VISIT_SMAPS");
    if (prefix.isEmpty())
        return;
    QFile map(QStringLiteral("/proc/self/smaps"));
    QFile copy(QFile::decodeName(prefix + '-' + point));
    if (map.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        copy.write(map.readAll());
    // And each malloc arena's size and free room.
    if (FILE* heaps = std::fopen((prefix + '-' + point + ".heaps").constData(), "w")) {
        malloc_info(0, heaps);
        std::fclose(heaps);
    }
}

// Ends the process at once, figures printed, when MAIL_FIRST_VISIT_STOP
// names `point`.
void stopAt(const char* point)
{
    if (qgetenv("MAIL_FIRST_VISIT_STOP") == point) {
        std::fflush(stdout);
        _exit(0);
    }
}

// Whether a pop-out engine holds the hidden composer of the spare window.
bool spareComposerMade(const InProcessMultiWindow& popouts)
{
    for (int id = 1; id <= 20; ++id) {
        const EngineContext* context = popouts.context(QString::number(id));
        if (context && context->contentParent()
            && context->contentParent()->findChild<QQuickItem*>(QStringLiteral("warmup")))
            return true;
    }
    return false;
}

int visit(int frames, double settle)
{
    QQmlApplicationEngine engine;
    RasterStyleEffects::install(engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls.Material
ApplicationWindow {
    width: 1280
    height: 720
    visible: false
    title: "Mervanta"
    font.family: "Roboto"
}
)");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    QuickWindowManager windowManager(window, [] { return false; });
    EngineContext context(&engine, &windowManager);
    context.setContentParent(window->contentItem());
    QObject::connect(&context, &EngineContext::contentStarted, window, [window] {
        if (!window->isVisible())
            window->show();
    });
    RegisterHostPlugins(context);
    InProcessMultiWindow popouts(window, [](EngineContext& popout, QStringList arguments) {
        auto steps = std::make_shared<DefaultStartupSteps>(popout);
        auto entry = std::make_shared<AppEntryPoint>(*steps);
        DetachedTask::start(entry->main(std::move(arguments)));
        return std::shared_ptr<void>(
            std::make_shared<std::pair<std::shared_ptr<DefaultStartupSteps>, std::shared_ptr<AppEntryPoint>>>(steps,
                                                                                                             entry));
    });
    MultiWindowFacility::install(&popouts);
    DefaultStartupSteps steps(context);
    AppEntryPoint entryPoint(steps);
    DetachedTask::start(entryPoint.main({}));

    int code = 0;
    const auto conversationsShown = [&] {
        return context.router() && context.router()->location() == QLatin1String("/conversations")
               && visibleItem(*window, QStringLiteral("responsiveShell"));
    };
    renderUntil(*window, conversationsShown, 120000);
    if (!conversationsShown()) {
        std::fprintf(stderr, "the program did not show the conversations\n");
        code = 1;
    }
    // Settled: what the start left queued has run.
    for (int i = 0; code == 0 && i < frames; ++i)
        renderFrame(*window);

    const auto rowsDrawn = [&] {
        QQuickItem* list = visibleItem(*window, QStringLiteral("mailListView"));
        return list && list->property("count").toInt() > 0 && visibleItem(*window, QStringLiteral("mailRowSubject"));
    };
    std::printf("load average %s\n", loadAverage().constData());
    malloc_trim(0);
    const Memory before = memoryNow();
    std::printf("before the first visit: resident %.1f MiB, anonymous %.1f MiB\n", before.resident, before.anonymous);
    saveMemoryMap("before");
    stopAt("before");
    for (int round = 1; code == 0 && round <= envInt("MAIL_FIRST_VISIT_ROUNDS", 2); ++round) {
        const QByteArray name = round == 1   ? QByteArray("first")
                                : round == 2 ? QByteArray("second")
                                             : QByteArray::number(round) + "th";
        const char* which = name.constData();
        const double cpu = cpuMs();
        QElapsedTimer timer;
        timer.start();
        double workspaceShown = -1;
        double wall = -1;
        double used = -1;
        // Taken as each frame has been rendered (the software render loop
        // renders on this thread), before the handlers of its swap run:
        // the items were drawn in that frame.
        const QMetaObject::Connection swaps = QObject::connect(window, &QQuickWindow::afterRendering, window, [&] {
            if (workspaceShown < 0 && visibleItem(*window, QStringLiteral("mailWorkspace")))
                workspaceShown = double(timer.nsecsElapsed()) / 1e6;
            if (wall < 0 && rowsDrawn()) {
                wall = double(timer.nsecsElapsed()) / 1e6;
                used = cpuMs() - cpu;
            }
        }, Qt::DirectConnection);
        context.router()->go(QStringLiteral("/mail"));
        renderUntil(*window, [&] { return wall >= 0; }, 120000);
        QObject::disconnect(swaps);
        const double answering = double(timer.nsecsElapsed()) / 1e6;
        if (wall < 0) {
            std::fprintf(stderr, "the %s visit showed no rows\n", which);
            code = 1;
            break;
        }
        const Memory shown = memoryNow();
        std::printf("%s visit, Mail chosen to rows drawn: %.1f ms wall, %.1f ms CPU (workspace's first frame after "
                    "%.1f ms; the frame loop back after %.1f ms); resident +%.1f MiB\n",
                    which, wall, used, workspaceShown, answering, shown.resident - before.resident);
        // What follows the rows (the spare compose window among it): the
        // longest gap between two frames from the rows' frame over the next
        // 1.5 s, and when the spare's hidden composer was made.
        double longest = answering - wall;
        double spareMade = -1;
        double last = answering;
        while (last - wall < 1500) {
            renderFrame(*window);
            const double now = double(timer.nsecsElapsed()) / 1e6;
            longest = std::max(longest, now - last);
            last = now;
            if (spareMade < 0 && spareComposerMade(popouts))
                spareMade = now;
        }
        std::printf("%s visit, after the rows: longest gap between frames over 1.5 s %.1f ms; the spare "
                    "window's composer made after %.1f ms\n",
                    which, longest, spareMade);

        context.router()->go(QStringLiteral("/conversations"));
        double leaving = 0;
        last = double(timer.nsecsElapsed()) / 1e6;
        for (int i = 0; i < frames; ++i) {
            renderFrame(*window);
            const double now = double(timer.nsecsElapsed()) / 1e6;
            leaving = std::max(leaving, now - last);
            last = now;
        }
        // With a settling time, what the program gives back a while after
        // leaving counts as given back too.
        const double leftAt = last;
        while (last - leftAt < settle) {
            renderFrame(*window);
            last = double(timer.nsecsElapsed()) / 1e6;
        }
        const Memory left = memoryNow();
        malloc_trim(0);
        const Memory trimmed = memoryNow();
        std::printf("after the %s visit, on the conversations: kept %+.1f MiB resident (%+.1f MiB anonymous, %+.1f "
                    "MiB file pages); once free memory is given back %+.1f MiB (%+.1f MiB anonymous, of it %+.1f MiB "
                    "allocated; %+.1f MiB file pages); longest gap between frames on leaving %.1f ms\n",
                    which, left.resident - before.resident, left.anonymous - before.anonymous, left.file - before.file,
                    trimmed.resident - before.resident, trimmed.anonymous - before.anonymous,
                    trimmed.allocated - before.allocated, trimmed.file - before.file, leaving);
        saveMemoryMap(round == 1 ? "after" : "again");
        stopAt("after");
    }
    // The first new mail of the process, in the compose pane of one more
    // visit: the composer's views are read and made when a mail is first
    // written, not with the workspace. From New mail to the frame that drew
    // the composer.
    if (code == 0) {
        context.router()->go(QStringLiteral("/mail"));
        renderUntil(*window, rowsDrawn, 120000);
        for (int i = 0; i < frames; ++i)
            renderFrame(*window);
        QQuickItem* workspace = visibleItem(*window, QStringLiteral("mailWorkspace"));
        QObject* state = workspace ? workspace->findChild<QObject*>(QStringLiteral("mailWorkspaceState")) : nullptr;
        const double cpu = cpuMs();
        QElapsedTimer timer;
        timer.start();
        double wall = -1;
        double used = -1;
        const QMetaObject::Connection swaps = QObject::connect(window, &QQuickWindow::afterRendering, window, [&] {
            if (wall < 0 && visibleItem(*window, QStringLiteral("mailComposer"))) {
                wall = double(timer.nsecsElapsed()) / 1e6;
                used = cpuMs() - cpu;
            }
        }, Qt::DirectConnection);
        if (state)
            QMetaObject::invokeMethod(state, "compose");
        renderUntil(*window, [&] { return wall >= 0; }, 120000);
        QObject::disconnect(swaps);
        if (wall < 0) {
            std::fprintf(stderr, "the new mail's composer never showed%s\n", state ? "" : " (no workspace)");
            code = 1;
        } else {
            std::printf("first new mail, New mail to the composer drawn: %.1f ms wall, %.1f ms CPU\n", wall, used);
        }
    }
    std::fflush(stdout);
    MultiWindowFacility::install(nullptr);
    const QList<QQuickItem*> views = window->contentItem()->childItems();
    qDeleteAll(views);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    const int mails = envInt("MAIL_FIRST_VISIT_MAILS", 1000);
    const int frames = envInt("MAIL_FIRST_VISIT_FRAMES", 30);
    const QString step = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!root.isEmpty()) {
        qputenv("MERVANTA_SERVICE_DIR", QFile::encodeName(root + QStringLiteral("/service")));
        qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(root + QStringLiteral("/profile")));
    }
    if (step == QLatin1String("seed")) {
        QCoreApplication app(argc, argv);
        return seed(mails);
    }
    if (step == QLatin1String("visit")) {
        RuntimeFolder::ensureEnvironment();
        useOffscreenRendering();
        // As the host sets it: a texture atlas the size of a few hundred
        // icons.
        qputenv("QSG_ATLAS_WIDTH", "1024");
        qputenv("QSG_ATLAS_HEIGHT", "512");
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Mervanta"));
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installHostFacilities();
        AccessibleQuickItems::install();
        return visit(frames, envInt("MAIL_FIRST_VISIT_SETTLE_MS", 0));
    }

    // The whole run: one process writes the store, one visits.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    for (const char* next : {"seed", "visit"}) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(next), dir.path()});
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "the %s step failed\n", next);
            return 1;
        }
    }
    return 0;
}
