// The message list and the reading pane over the local core library,
// offscreen with the software renderer: an Inbox of 10,000 delivered mails
// (one row each) and, in Archive, one mail with a 1 MB HTML body. Prints:
//  - from a cold start of the store (the core reads the folder afresh),
//    the Inbox chosen to the first rendered frame of the list with rows;
//  - the same once the store holds the folder (the list's own part);
//  - the frames of scrolling the list (300 pixels a frame), p50 and the
//    slowest;
//  - the 1 MB mail clicked to the frame with its body drawn, and the
//    growth of the process's resident memory over it.
// MAIL_WORKSPACE_BENCH_MAILS, MAIL_WORKSPACE_BENCH_BODY_KB and
// MAIL_WORKSPACE_BENCH_FRAMES set other sizes.

#include "api/app/app.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/workspace/states/mail_message_list_state.h"
#include "bench/support/bench_support.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>

#include <unistd.h>

#include <cstdio>
#include <vector>

using namespace mervanta;
using namespace mervanta::bench;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;

namespace {

// Resident memory of the process in bytes.
double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// The first item named `name` below `item` in the visual tree (delegates
// are not QObject children of their view).
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// A body of about `kilobytes` of HTML: paragraphs with some bold text.
QString largeBody(int kilobytes)
{
    QString html = QStringLiteral("<div data-mail-format style=\"font-family:Roboto;font-size:16px\">");
    int n = 0;
    while (html.size() < kilobytes * 1024) {
        html += QStringLiteral("<p>Paragraph %1 of the quarterly report with <b>figures</b> and notes on the "
                               "results of every team, region and product line.</p>")
                    .arg(++n);
    }
    return html + QStringLiteral("</div>");
}

const char* const kViewQml = R"(
import QtQuick
import Mervanta
import Mervanta.Mail
Item {
    width: 1100
    height: 800
    readonly property alias listState: listState
    MailMessageListState { id: listState; folder: "sent" }
    MailReaderState {
        id: readerState
        folder: listState.folder
        openKey: listState.openKey
        active: true
    }
    MailMessageList {
        objectName: "benchList"
        width: 350
        height: parent.height
        listState: listState
    }
    MailReadingPane {
        objectName: "benchReader"
        x: 360
        width: parent.width - 360
        height: parent.height
        readerState: readerState
    }
}
)";

} // namespace

int main(int argc, char** argv)
{
    useOffscreenRendering();
    QGuiApplication app(argc, argv);
    prepareViews();
    const int mails = envInt("MAIL_WORKSPACE_BENCH_MAILS", 10000);
    const int bodyKb = envInt("MAIL_WORKSPACE_BENCH_BODY_KB", 1024);
    const int frames = envInt("MAIL_WORKSPACE_BENCH_FRAMES", 120);

    LocalAccounts accounts;
    accounts.start();
    accounts.useProfile("ann");
    App::open(LocalAccounts::signUp("ann", "Ann-Pass"));
    const Messaging ann = *App::messaging();
    const QJsonObject seeded =
        LocalCore::control({{"cmd", "seed_mail"}, {"folder", "inbox"}, {"count", mails}, {"perThread", 1}});
    const QJsonObject large = LocalCore::control(
        {{"cmd", "seed_mail"}, {"folder", "archived"}, {"count", 1}, {"perThread", 1}, {"body", largeBody(bodyKb)}});
    if (!seeded.value("ok").toBool() || !large.value("ok").toBool()) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }

    MailStore& store = MailStore::instance();
    store.setCoreAccessFactory([ann] { return MailCoreAccess::forSession(ann); });
    store.setGroupByThread(false);

    const std::unique_ptr<QQmlEngine> engine = makeViewEngine();
    QQuickWindow window;
    window.resize(1100, 800);
    window.show();
    QQmlComponent component(engine.get());
    component.setData(kViewQml, QUrl(QStringLiteral("qrc:/bench/MailWorkspaceBench.qml")));
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.create()));
    if (!view) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view->setParentItem(window.contentItem());
    auto* listState = view->property("listState").value<MailMessageListState*>();
    QQuickItem* list = findItem(view.get(), QStringLiteral("mailListView"));
    QQuickItem* reader = findItem(view.get(), QStringLiteral("benchReader"));
    renderFrame(window);

    // Cold start: the store starts now and reads the Inbox afresh.
    store.start();
    QElapsedTimer timer;
    timer.start();
    listState->setFolderId(QStringLiteral("inbox"));
    renderUntil(window, [&] { return list->property("count").toInt() > 0; }, 120000);
    const double open = double(timer.nsecsElapsed()) / 1e6;
    const int rows = list->property("count").toInt();

    // The same folder chosen again once the store holds it: the list's
    // own part.
    listState->setFolderId(QStringLiteral("sent"));
    renderFrame(window);
    timer.restart();
    listState->setFolderId(QStringLiteral("inbox"));
    renderUntil(window, [&] { return list->property("count").toInt() > 0; }, 120000);
    const double reopen = double(timer.nsecsElapsed()) / 1e6;

    std::vector<double> scrolling;
    for (int i = 0; i < frames; ++i) {
        list->setProperty("contentY", list->property("contentY").toDouble() + 300);
        scrolling.push_back(renderFrame(window));
    }

    listState->setFolderId(QStringLiteral("archived"));
    renderUntil(window, [&] { return list->property("count").toInt() > 0; }, 120000);
    renderFrame(window);
    const double before = residentBytes();
    timer.restart();
    listState->tap(0);
    renderUntil(
        window,
        [&] {
            QQuickItem* body = findItem(reader, QStringLiteral("mailBodyText"));
            return body && body->property("length").toInt() > 0;
        },
        120000);
    const double bodyTime = double(timer.nsecsElapsed()) / 1e6;
    const double growth = residentBytes() - before;

    std::printf("Inbox of %d mails (%d rows), cold store start, folder chosen to first frame: %.1f ms\n", mails, rows,
                open);
    std::printf("the same folder chosen again (store warm) to first frame: %.1f ms\n", reopen);
    std::printf("scrolling %d frames: p50 %.2f ms, slowest %.2f ms\n", frames, percentile(scrolling, 0.5),
                percentile(scrolling, 1.0));
    std::printf("%d KB HTML mail, click to body drawn: %.1f ms (%.1f ms per MB); memory growth %.1f MB (%.1f x the body)\n",
                bodyKb, bodyTime, bodyTime * 1024.0 / bodyKb, growth / 1048576.0, growth / (bodyKb * 1024.0));
    view.reset();
    store.stop();
    return 0;
}
