// The message list and the reading pane over the local core library,
// offscreen with the software renderer. One process writes the store (an
// Inbox of 10,000 delivered mails, one mail with a 1 MB HTML body in
// Archive and the hostile mails in a folder of their own); each measurement
// then runs in a fresh process of its own, so the core library reads the
// store it has never seen, with the store's files dropped from the page
// cache first (posix_fadvise; files another process still maps may stay
// cached). Prints, grouped by thread (the default) and not grouped:
//  - the Inbox chosen, cold, to the first rendered frame of the list with
//    rows, wall and the process's CPU time over it;
//  - the same once the store holds the folder (the list's own part);
//  - the frames of scrolling the list (300 pixels a frame), p50 and the
//    slowest;
// then (not grouped) the 1 MB mail clicked to the frame with its body
// drawn, and on until the body view has loaded it whole (a long body comes
// in pieces after its start), with the growth of resident memory over it,
// and for each hostile mail (a 50 MB inline image, a 5 MB body, 10,000
// recipients, 100,000 nested elements, malformed images) the longest gap
// between two frames from the click until its body is whole and the peak
// resident memory.
// MAIL_WORKSPACE_BENCH_MAILS, MAIL_WORKSPACE_BENCH_BODY_KB,
// MAIL_WORKSPACE_BENCH_FRAMES and MAIL_WORKSPACE_BENCH_HOSTILE_SCALE (per
// cent of the hostile sizes) set other sizes. Exits non-zero when a
// measurement did not happen (no rows, no body within its limit).

#include "api/app/app.h"
#include "api/async/stream_mapped.h"
#include "api/mail/email_folders_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/startup/messaging_app_init.h"
#include "api/transport/port_registry.h"
#include "app/core/core_service.h"
#include "app/mail/engine/mail_core_access.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/models/mail_message_list_model.h"
#include "app/mail/workspace/states/mail_message_list_state.h"
#include "bench/support/bench_support.h"
#include "tests/support/await_task.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"
#include "tests/support/stream_probe.h"
#include "tests/support/test_configuration.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>

#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <vector>

using namespace mervanta;
using namespace mervanta::bench;
using mervanta::test::awaitTask;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::testAppCfg;
using mervanta::test::testInitProviders;

namespace {

const QString kUser = QStringLiteral("ann");
const QString kPassword = QStringLiteral("Ann-Pass");
const QString kHostileFolder = QStringLiteral("Hostile");

// Resident memory of the process in bytes.
double residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// The bytes the heap hands out now (in use, not what it keeps free).
double heapInUseBytes()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
#else
    return 0;
#endif
}

// The peak resident memory since the last resetPeak(), in bytes.
double peakBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024.0;
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// CPU time of the whole process (every thread), in ms.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Drops the files of the store from the page cache (what the kernel lets
// an unprivileged process drop).
void dropPageCache(const QString& root)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// With MAIL_WORKSPACE_BENCH_MARKS set, prints the monotonic clock in seconds
// at a step's edges, to cut a profile to it (perf record -k CLOCK_MONOTONIC,
// then perf report --time start,end).
void mark(const char* what)
{
    static const bool enabled = qEnvironmentVariableIsSet("MAIL_WORKSPACE_BENCH_MARKS");
    if (!enabled)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "mark %s: %ld.%06ld\n", what, long(now.tv_sec), long(now.tv_nsec / 1000));
}

// The clock of the run, and when a folder's list last reached the store
// from the core: the answer's bytes handed to the user-interface thread
// (before the bindings decode them), and the decoded list. From the answer
// to the first frame with rows is the application's part of a cold open.
QElapsedTimer g_clock;
qint64 g_answerArrived = -1;
qint64 g_listArrived = -1;
// The user-interface thread's CPU time (ns) at those two moments.
qint64 g_answerArrivedCpu = -1;
qint64 g_listArrivedCpu = -1;

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Notes when the thread's port context begins handling each event: a
// folder's answer is decoded and handed on within the event that brings it.
class AnswerClock final : public QObject {
public:
    using QObject::QObject;
    qint64 eventStarted = -1;
    qint64 eventStartedCpu = -1;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        eventStarted = g_clock.nsecsElapsed();
        eventStartedCpu = threadCpuNs();
        return false;
    }
};
AnswerClock* g_answerClock = nullptr;

// `source` passed on unchanged, noting each item's arrival.
template <typename T>
Stream<T> noted(Stream<T> source)
{
    return mapped(std::move(source), [](T item) {
        g_listArrived = g_clock.nsecsElapsed();
        g_answerArrived = g_answerClock ? g_answerClock->eventStarted : -1;
        g_listArrivedCpu = threadCpuNs();
        g_answerArrivedCpu = g_answerClock ? g_answerClock->eventStartedCpu : -1;
        return item;
    });
}

// The session's core access, noting when a folder's list arrives.
class NotingAccess final : public MailCoreAccess {
public:
    explicit NotingAccess(std::unique_ptr<MailCoreAccess> inner) : m_inner(std::move(inner)) {}

    bool signedIn() const override { return m_inner->signedIn(); }
    Stream<MailDirectoryMe> ownContact() override { return m_inner->ownContact(); }
    Stream<MailContactSnapshot> contactList(ContactFilter filter) override { return m_inner->contactList(filter); }
    Stream<MailDirectoryContact> contactByUid(const Uid& uid) override { return m_inner->contactByUid(uid); }
    Stream<QList<Uid>> groupMembers(const MailDirectoryContact& group) override
    {
        return m_inner->groupMembers(group);
    }
    Stream<QList<EmailFolderEntry>> folders() override { return m_inner->folders(); }
    Stream<EmailRecords> emailList(const EmailFolder& folder) override { return noted(m_inner->emailList(folder)); }
    Stream<EmailThreadRecords> threadList(const EmailFolder& folder) override
    {
        return noted(m_inner->threadList(folder));
    }
    Stream<std::optional<Email>> emailById(const QUuid& id) override { return m_inner->emailById(id); }
    Stream<EmailThread> threadById(const QUuid& thread) override { return m_inner->threadById(thread); }
    Stream<Done> addFolder(const QString& name) override { return m_inner->addFolder(name); }
    Stream<Done> removeFolder(const QString& name) override { return m_inner->removeFolder(name); }
    Stream<bool> renameFolder(const QString& oldName, const QString& newName) override
    {
        return m_inner->renameFolder(oldName, newName);
    }
    Stream<QUuid> create(const std::optional<QUuid>& thread, const QString& subject) override
    {
        return m_inner->create(thread, subject);
    }
    Stream<Done> editFields(const QUuid& id, const EmailFields& fields) override
    {
        return m_inner->editFields(id, fields);
    }
    Stream<Done> remove(const QUuid& id) override { return m_inner->remove(id); }
    Stream<Done> sendDraft(const QUuid& id) override { return m_inner->sendDraft(id); }
    Stream<Done> setFolder(const QUuid& id, const std::optional<EmailFolderTag>& tag) override
    {
        return m_inner->setFolder(id, tag);
    }
    Stream<Done> setRead(const QUuid& id, bool read) override { return m_inner->setRead(id, read); }
    Stream<std::shared_ptr<MailCoreFile>> accessContents(const QUuid& id) override
    {
        return m_inner->accessContents(id);
    }

private:
    std::unique_ptr<MailCoreAccess> m_inner;
};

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

QString wrapped(const QString& content)
{
    return QStringLiteral("<div data-mail-format style=\"font-family:Roboto;font-size:16px\">") + content
           + QStringLiteral("</div>");
}

// A body of about `kilobytes` of HTML: paragraphs with some bold text.
QString largeBody(qsizetype kilobytes)
{
    QString html;
    int n = 0;
    while (html.size() < kilobytes * 1024) {
        html += QStringLiteral("<p>Paragraph %1 of the quarterly report with <b>figures</b> and notes on the "
                               "results of every team, region and product line.</p>")
                    .arg(++n);
    }
    return wrapped(html);
}

struct Hostile {
    QString body;
    int moreRecipients = 0;
};

// The hostile mails' names, in the order they are seeded.
const char* const kHostileNames[] = {"50 MB inline image", "5 MB body", "10,000 recipients", "100,000 nested elements",
                                     "malformed images"};

// The hostile mails, in the order they are seeded (the list shows the last
// first). `scale` is per cent of the full sizes.
QList<Hostile> hostileMails(int scale)
{
    const auto scaled = [scale](qsizetype n) { return std::max<qsizetype>(1, n * scale / 100); };
    QList<Hostile> mails;
    // Random-looking Base64 that is no picture, as large as a 50 MB file.
    QByteArray noise(scaled(50 * 1024 * 1024), Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    const QString png = QString::fromLatin1((QByteArray::fromHex("89504e470d0a1a0a") + noise).toBase64());
    mails.append({wrapped(QStringLiteral("<p>A photograph:</p><img src=\"data:image/png;base64,") + png
                          + QStringLiteral("\"><p>After the photograph.</p>")),
                  0});
    mails.append({largeBody(scaled(5 * 1024)), 0});
    mails.append({wrapped(QStringLiteral("<p>To all of you.</p>")), int(scaled(10000))});
    const qsizetype depth = scaled(100000);
    mails.append({wrapped(QStringLiteral("<div>").repeated(depth) + QStringLiteral("Deep text")
                          + QStringLiteral("</div>").repeated(depth) + QStringLiteral("<p>After the nesting.</p>")),
                  0});
    QString broken;
    for (int i = 0; i < scaled(200); ++i) {
        broken += i % 2 ? QStringLiteral("<img src=\"data:image/png;base64,%%%not base64%%%\">")
                        : QStringLiteral("<img src=\"data:image/jpeg;base64,") + QString::fromLatin1(noise.left(4096).toBase64())
                              + QStringLiteral("\">");
    }
    mails.append({wrapped(QStringLiteral("<p>Pictures:</p>") + broken), 0});
    return mails;
}

void useRoot(const QString& root)
{
    qputenv("MERVANTA_SERVICE_DIR", QFile::encodeName(root + QStringLiteral("/service")));
    qputenv("MERVANTA_PROFILE_DIR", QFile::encodeName(root + QStringLiteral("/profiles/") + kUser));
    awaitTask(messagingAppInit(&testAppCfg, &testInitProviders));
}

bool seeded(const QJsonObject& request)
{
    const QJsonObject answer = LocalCore::control(request);
    if (!answer.value("ok").toBool()) {
        std::fprintf(stderr, "seeding failed: %s\n", qPrintable(answer.value("error").toString()));
        return false;
    }
    return true;
}

// The writing process: the account and every mail.
int seed(const QString& root, int mails, int bodyKb, int scale)
{
    useRoot(root);
    App::open(LocalAccounts::signUp(kUser, kPassword));
    const Messaging session = *App::messaging();
    if (!seeded({{"cmd", "seed_mail"}, {"folder", "inbox"}, {"count", mails}, {"perThread", 1}})
        || !seeded({{"cmd", "seed_mail"},
                    {"folder", "archived"},
                    {"count", 1},
                    {"perThread", 1},
                    {"body", largeBody(bodyKb)}}))
        return 1;
    LocalAccounts::itemsOf(EmailFoldersCalls::addFolder(MessagingCalls::writeOnlyEmailFolders(session), kHostileFolder));
    for (const Hostile& hostile : hostileMails(scale)) {
        if (!seeded({{"cmd", "seed_mail"},
                     {"folder", "other"},
                     {"name", kHostileFolder},
                     {"count", 1},
                     {"body", hostile.body},
                     {"moreRecipients", hostile.moreRecipients}}))
            return 1;
    }
    LocalCore::waitIdle();
    return 0;
}

const char* const kViewQml = R"(
import QtQuick
import Mervanta
import Mervanta.Mail
Item {
    width: 1100
    height: 800
    readonly property alias listState: listState
    readonly property alias readerState: readerState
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

// The views over the store of `root`, signed in afresh.
struct Workspace {
    std::unique_ptr<QQmlEngine> engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
    MailMessageListState* listState = nullptr;
    QObject* readerState = nullptr;
    QQuickItem* list = nullptr;
    QQuickItem* reader = nullptr;

    bool open(const QString& root)
    {
        useRoot(root);
        App::open(LocalAccounts::signIn(kUser, kPassword));
        const Messaging session = *App::messaging();
        MailStore::instance().setCoreAccessFactory(
            [session] { return std::make_unique<NotingAccess>(MailCoreAccess::forSession(session)); });
        engine = makeViewEngine();
        // Views asked for asynchronously are made between frames, as the
        // program's window has its engine do.
        engine->setIncubationController(window.incubationController());
        window.resize(1100, 800);
        window.show();
        QQmlComponent component(engine.get());
        component.setData(kViewQml, QUrl(QStringLiteral("qrc:/bench/MailWorkspaceBench.qml")));
        view.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!view) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        view->setParentItem(window.contentItem());
        listState = view->property("listState").value<MailMessageListState*>();
        readerState = view->property("readerState").value<QObject*>();
        list = findItem(view.get(), QStringLiteral("mailListView"));
        reader = findItem(view.get(), QStringLiteral("benchReader"));
        renderFrame(window);
        return listState && readerState && list && reader;
    }

    int rows() const { return list->property("count").toInt(); }

    // Chooses the folder and renders until its list has rows (at most
    // two minutes): the wall time in ms, or a negative value without rows.
    double choose(const QString& folder)
    {
        QElapsedTimer timer;
        timer.start();
        g_listArrived = -1;
        g_answerArrived = -1;
        g_listArrivedCpu = -1;
        g_answerArrivedCpu = -1;
        // The list's rows come in the state's first listing with rows after
        // the core's answer: the part before is the application's code,
        // the part after the views'.
        qint64 listedCpu = -1;
        qint64 listedAt = -1;
        const QMetaObject::Connection noteListed
            = QObject::connect(listState, qOverload<>(&MailMessageListState::listed), [&] {
                  if (g_listArrived >= 0 && listedAt < 0 && listState->model()->rowCount() > 0) {
                      listedCpu = threadCpuNs();
                      listedAt = g_clock.nsecsElapsed();
                  }
              });
        listState->setFolderId(folder);
        renderUntil(window, [&] { return rows() > 0; }, 120000);
        QObject::disconnect(noteListed);
        const qint64 now = g_clock.nsecsElapsed();
        const qint64 nowCpu = threadCpuNs();
        answered = g_listArrived >= 0 ? double(now - g_listArrived) / 1e6 : -1;
        answeredRaw = g_answerArrived >= 0 ? double(now - g_answerArrived) / 1e6 : -1;
        answeredCpu = g_answerArrivedCpu >= 0 ? double(nowCpu - g_answerArrivedCpu) / 1e6 : -1;
        toListed = listedAt >= 0 ? double(listedAt - g_listArrived) / 1e6 : -1;
        toListedCpu = listedAt >= 0 ? double(listedCpu - g_listArrivedCpu) / 1e6 : -1;
        listedToFrame = listedAt >= 0 ? double(now - listedAt) / 1e6 : -1;
        listedToFrameCpu = listedAt >= 0 ? double(nowCpu - listedCpu) / 1e6 : -1;
        return rows() > 0 ? double(timer.nsecsElapsed()) / 1e6 : -1;
    }
    // For the last choose(): from the core's list (decoded) reaching the
    // store to the frame with rows, in ms; negative when no list came.
    double answered = -1;
    // The same from the core's answer (its bytes, before decoding).
    double answeredRaw = -1;
    // The user-interface thread's CPU time over that span.
    double answeredCpu = -1;
    // From the decoded list to the list state's rows, then to the frame:
    // wall and the thread's CPU time.
    double toListed = -1;
    double toListedCpu = -1;
    double listedToFrame = -1;
    double listedToFrameCpu = -1;

    // The body of the open mail (of the row with this key) drawn, or its
    // failure shown.
    bool bodyShown(const QString& key) const
    {
        if (readerState->property("rowKey").toString() != key)
            return false;
        const QVariantList mails = readerState->property("mails").toList();
        const QString state = mails.value(0).toMap().value(QStringLiteral("state")).toString();
        if (state == QLatin1String("loading"))
            return false;
        QQuickItem* failed = findItem(reader, QStringLiteral("mailBodyUnavailable"));
        if (failed && failed->isVisible())
            return true;
        QQuickItem* body = findItem(reader, QStringLiteral("mailBodyText"));
        return body && body->property("length").toInt() > 0;
    }

    // Whether the open body view is still loading the rest of its body, or
    // shows the start of a long body whose whole is still being read.
    bool bodyLoading() const
    {
        const QVariantList mails = readerState->property("mails").toList();
        const QUuid id(mails.value(0).toMap().value(QStringLiteral("id")).toString());
        if (MailStore::instance().contentHead(id))
            return true;
        QQuickItem* view = findItem(reader, QStringLiteral("mailRichBodyView"));
        auto* state = view ? view->property("editorState").value<QObject*>() : nullptr;
        return state && state->property("loading").toBool();
    }

    void close()
    {
        view.reset();
        MailStore::instance().stop();
    }
};

// A fresh process's cold open of the Inbox, grouped or not; with `bodies`
// also the 1 MB mail and the hostile mails.
int measure(const QString& root, bool grouped, bool bodies, int mails, int bodyKb, int frames)
{
    Workspace workspace;
    if (!workspace.open(root))
        return 1;
    MailStore& store = MailStore::instance();
    dropPageCache(root);
    const char* mode = grouped ? "grouped by thread" : "not grouped";

    g_answerClock = new AnswerClock(QCoreApplication::instance());
    PortRegistry::threadContext()->installEventFilter(g_answerClock);

    // Cold start: the store starts now and the core reads the Inbox afresh.
    const double cpuBefore = cpuMs();
    mark("cold open starts");
    store.start();
    store.setGroupByThread(grouped);
    const double open = workspace.choose(QStringLiteral("inbox"));
    const double openCpu = cpuMs() - cpuBefore;
    const double openAnswered = workspace.answered;
    const double openAnsweredRaw = workspace.answeredRaw;
    const double openAnsweredCpu = workspace.answeredCpu;
    const double openToListed = workspace.toListed;
    const double openToListedCpu = workspace.toListedCpu;
    const double openListedToFrame = workspace.listedToFrame;
    const double openListedToFrameCpu = workspace.listedToFrameCpu;
    mark("cold open ends");
    const int rows = workspace.rows();
    if (open < 0) {
        std::fprintf(stderr, "%s: the Inbox showed no rows\n", mode);
        return 1;
    }

    // The same folder chosen again once the store holds it.
    workspace.listState->setFolderId(QStringLiteral("sent"));
    renderFrame(workspace.window);
    const double reopen = workspace.choose(QStringLiteral("inbox"));

    std::vector<double> scrolling;
    for (int i = 0; i < frames; ++i) {
        workspace.list->setProperty("contentY", workspace.list->property("contentY").toDouble() + 300);
        scrolling.push_back(renderFrame(workspace.window));
    }
    std::printf("%s: Inbox of %d mails (%d rows), cold, folder chosen to first frame: %.1f ms wall, %.1f ms CPU; "
                "the core's answer to that frame: %.1f ms (from the decoded list: %.1f ms)\n",
                mode, mails, rows, open, openCpu, openAnsweredRaw, openAnswered);
    std::printf("%s: of it, the user-interface thread's CPU from the core's answer: %.1f ms; the decoded list to the "
                "list's rows: %.1f ms wall, %.1f ms CPU; the rows to the frame: %.1f ms wall, %.1f ms CPU\n",
                mode, openAnsweredCpu, openToListed, openToListedCpu, openListedToFrame, openListedToFrameCpu);
    std::printf("%s: the same folder chosen again (store warm) to first frame: %.1f ms\n", mode, reopen);
    std::printf("%s: scrolling %d frames: p50 %.2f ms, slowest %.2f ms\n", mode, frames, percentile(scrolling, 0.5),
                percentile(scrolling, 1.0));
    if (!bodies) {
        workspace.close();
        return 0;
    }

    if (workspace.choose(QStringLiteral("archived")) < 0)
        return 1;
    renderFrame(workspace.window);
    const double before = residentBytes();
    const double heapBefore = heapInUseBytes();
    QElapsedTimer timer;
    timer.start();
    const QString largeKey = workspace.listState->model()->keyAt(0);
    mark("large mail clicked");
    workspace.listState->tap(0);
    const double clickCpu = cpuMs();
    renderUntil(workspace.window, [&] { return workspace.bodyShown(largeKey); }, 120000);
    const double bodyTime = double(timer.nsecsElapsed()) / 1e6;
    const double bodyCpu = cpuMs() - clickCpu;
    mark("large mail's body drawn");
    if (!workspace.bodyShown(largeKey)) {
        std::fprintf(stderr, "the %d KB mail's body did not show\n", bodyKb);
        return 1;
    }
    // A long body shows its start first and the rest over the next frames:
    // frames are drawn, and their longest gap kept, until it is whole.
    double restGap = 0;
    while (workspace.bodyLoading() && timer.elapsed() < 120000)
        restGap = std::max(restGap, renderFrame(workspace.window));
    const double wholeTime = double(timer.nsecsElapsed()) / 1e6;
    const double wholeCpu = cpuMs() - clickCpu;
    const double growth = residentBytes() - before;
    if (workspace.bodyLoading()) {
        std::fprintf(stderr, "the %d KB mail's body did not load whole\n", bodyKb);
        return 1;
    }
    // What of the growth the heap hands out, and what stays once the heap
    // has given its free memory back (the rest: memory outside the heap,
    // such as the script engine's and the glyph caches).
    const double heapGrowth = heapInUseBytes() - heapBefore;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    const double trimmedGrowth = residentBytes() - before;
    std::printf("%d KB HTML mail, click to body drawn: %.1f ms (%.1f ms per MB), CPU %.1f ms; whole after %.1f ms, "
                "CPU %.1f ms, longest frame gap meanwhile %.1f ms; memory growth %.1f MB (%.1f x the body), heap in "
                "use %.1f MB, after giving free heap back %.1f MB (%.1f x)\n",
                bodyKb, bodyTime, bodyTime * 1024.0 / bodyKb, bodyCpu, wholeTime, wholeCpu, restGap,
                growth / 1048576.0, growth / (bodyKb * 1024.0), heapGrowth / 1048576.0, trimmedGrowth / 1048576.0,
                trimmedGrowth / (bodyKb * 1024.0));

    // The hostile mails: each opened, frames drawn all along.
    const QString hostileId = MailMessageListState::folderIdOf(EmailFolder{EmailFolder::Other{kHostileFolder}});
    int failures = 0;
    const int count = int(std::size(kHostileNames));
    // The list reads each shown row's body for its preview: frames are
    // drawn, and their longest gap kept, until every body is read.
    const EmailFolder hostileFolder{EmailFolder::Other{kHostileFolder}};
    const auto allRead = [&] {
        const QList<MailConversation> rows = store.list(hostileFolder);
        return rows.size() == count && std::all_of(rows.begin(), rows.end(), [&](const MailConversation& row) {
                   const QUuid id = row.latest().id;
                   return store.contentFailed(id) || store.content(id).has_value();
               });
    };
    resetPeak();
    double listingGap = 0;
    QElapsedTimer listing;
    listing.start();
    workspace.listState->setFolderId(hostileId);
    while (!allRead() && listing.elapsed() < 300000)
        listingGap = std::max(listingGap, renderFrame(workspace.window));
    if (workspace.rows() != count || !allRead()) {
        std::fprintf(stderr, "%d hostile mails listed of %d, not all read\n", workspace.rows(), count);
        return 1;
    }
    std::printf("hostile mails listed and read for their previews: %.1f ms; longest frame gap %.1f ms; peak memory "
                "%.1f MB\n",
                double(listing.nsecsElapsed()) / 1e6, listingGap, peakBytes() / 1048576.0);
    for (int row = 0; row < count; ++row) {
        const char* name = kHostileNames[count - 1 - row];
        const QString key = workspace.listState->model()->keyAt(row);
        resetPeak();
        const double startCpu = cpuMs();
        double longest = 0;
        QElapsedTimer whole;
        whole.start();
        workspace.listState->tap(row);
        // Frames from the click until the body shows.
        bool shown = false;
        while (!shown && whole.elapsed() < 180000) {
            longest = std::max(longest, renderFrame(workspace.window));
            shown = workspace.bodyShown(key);
        }
        const double shownAfter = double(whole.nsecsElapsed()) / 1e6;
        // Then until the body is whole.
        while (shown && workspace.bodyLoading() && whole.elapsed() < 180000) {
            const double frame = renderFrame(workspace.window);
            if (frame > 50)
                mark("a frame over 50 ms ended");
            longest = std::max(longest, frame);
        }
        std::printf("hostile mail, %s: %s after %.1f ms, whole after %.1f ms (CPU %.1f ms); longest frame gap %.1f "
                    "ms; peak memory %.1f MB\n",
                    name, shown ? "shown" : "NOT SHOWN", shownAfter, double(whole.nsecsElapsed()) / 1e6,
                    cpuMs() - startCpu, longest, peakBytes() / 1048576.0);
        failures += shown ? 0 : 1;
    }
    workspace.close();
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    g_clock.start();
    const int mails = envInt("MAIL_WORKSPACE_BENCH_MAILS", 10000);
    const int bodyKb = envInt("MAIL_WORKSPACE_BENCH_BODY_KB", 1024);
    const int frames = envInt("MAIL_WORKSPACE_BENCH_FRAMES", 120);
    const int scale = std::min(100, envInt("MAIL_WORKSPACE_BENCH_HOSTILE_SCALE", 100));
    const QString step = argc > 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    if (step == QLatin1String("seed")) {
        QCoreApplication app(argc, argv);
        return seed(root, mails, bodyKb, scale);
    }
    if (step == QLatin1String("grouped") || step == QLatin1String("single")) {
        useOffscreenRendering();
        QGuiApplication app(argc, argv);
        prepareViews();
        return measure(root, step == QLatin1String("grouped"), step == QLatin1String("single"), mails, bodyKb,
                       frames);
    }

    // The whole run: one process writes the store, one measures each mode.
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    for (const char* next : {"seed", "grouped", "single"}) {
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
