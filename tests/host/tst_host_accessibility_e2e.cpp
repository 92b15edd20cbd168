#include "tests/support/host/host_process.h"
#include "tests/support/host/x_display.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

// The real program as a screen reader user meets it: its accessibility tree
// read over AT-SPI (the bus launched on the test's own D-Bus session, the
// tree read by accessible_tree.py with pyatspi) on each screen, and the
// keyboard's Tab walked through the screens a user works in.

namespace {

// One node of the tree as accessible_tree.py prints it.
struct Node {
    QString role;
    // The program's own name of the role (a menu button is a push button to
    // AT-SPI, a "button menu" here).
    QString localizedRole;
    QString name;
    QString description;
    QSet<QString> states;
    QStringList actions;
    QString text;
    QRect extents;
    QString path;

    bool is(const char* state) const { return states.contains(QLatin1String(state)); }
    QString toString() const
    {
        return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
            .arg(role, name)
            .arg(extents.x())
            .arg(extents.y())
            .arg(extents.width())
            .arg(extents.height());
    }
    // The same control: its place in the tree and on the screen.
    bool operator==(const Node& other) const { return path == other.path && extents == other.extents; }
};

std::optional<Node> nodeOf(const QByteArray& line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Node node;
    node.role = object.value(QLatin1String("role")).toString();
    node.localizedRole = object.value(QLatin1String("localizedRole")).toString();
    node.name = object.value(QLatin1String("name")).toString();
    node.description = object.value(QLatin1String("description")).toString();
    for (const QJsonValue& state : object.value(QLatin1String("states")).toArray())
        node.states.insert(state.toString());
    for (const QJsonValue& action : object.value(QLatin1String("actions")).toArray())
        node.actions << action.toString();
    node.text = object.value(QLatin1String("text")).toString();
    const QJsonArray box = object.value(QLatin1String("extents")).toArray();
    if (box.size() == 4)
        node.extents = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
    QStringList path;
    for (const QJsonValue& index : object.value(QLatin1String("path")).toArray())
        path << QString::number(index.toInt());
    node.path = path.join(QLatin1Char('/'));
    return node;
}

// The roles a user operates: each needs a name, and each showing one is a
// stop of the Tab key.
bool isControl(const Node& node)
{
    static const QSet<QString> roles{"push button", "toggle button", "check box",  "radio button", "menu item",
                                     "page tab",    "text",          "entry",      "password text", "combo box",
                                     "slider",      "spin button",   "push button menu"};
    return roles.contains(node.role);
}

// The ids of the program's icons: the names of its SVG files
// ("home_navbar_contacts", "more_vert").
const QSet<QString>& iconIds()
{
    static const QSet<QString> ids = [] {
        QSet<QString> found;
        QDirIterator files(QStringLiteral(MERVANTA_SOURCE_DIR "/app"), {QStringLiteral("*.svg")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            found.insert(QFileInfo(files.next()).completeBaseName());
        return found;
    }();
    return ids;
}

// A name a reader would read out that is no word of the interface: a file
// or resource path, or an icon's id.
bool isMachineName(const QString& name)
{
    static const QRegularExpression path(QStringLiteral(R"(^(qrc:|file:|/)|\.(svg|png|jpg|qml)$)"));
    return path.match(name).hasMatch() || iconIds().contains(name);
}

// Whether `a` comes before `b` in reading order: the side panel before the
// main pane (split at `paneEdge`), then by lines from the top, and left to
// right along a line (two controls whose heights overlap by half the
// smaller one share a line).
bool readsBefore(const QRect& a, const QRect& b, int paneEdge)
{
    const bool aSide = a.center().x() < paneEdge;
    const bool bSide = b.center().x() < paneEdge;
    if (aSide != bSide)
        return aSide;
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    if (overlap * 2 >= std::min(a.height(), b.height()))
        return a.center().x() < b.center().x();
    return a.center().y() < b.center().y();
}

// How a round of the Tab key is walked: where the page's columns split
// where not at the side panel's edge, and whether each control reached must
// show that it has the focus.
struct Walk {
    std::optional<int> paneEdge;
    bool focusShows = false;
};

} // namespace

class TestHostAccessibilityE2e : public QObject {
    Q_OBJECT

    HostTestRoot root;
    XServer display;
    QProcess m_bus;
    QProcessEnvironment m_env;
    std::unique_ptr<HostProcess> m_app;
    // A new user's program on the same display, while the test looks at it.
    std::unique_ptr<HostProcess> m_newUser;
    // Ben's program, which answers Ann's call, and whether the test looks at
    // it.
    std::unique_ptr<HostProcess> m_ben;
    bool m_lookAtBen = false;
    // Ann's account, as the accounts helper printed it.
    QString m_annUid;
    Window m_window;
    // Ben's window, while the test looks at it.
    Window m_benWindow;
    // The first controls of the main pane start right of this edge in the
    // wide layout (the 320-pixel side panel and its divider), in screen
    // coordinates.
    int m_paneEdge = 0;
    // Per screen: the controls Tab reached and the controls shown.
    QStringList m_reached;

    static QString python() { return QStringLiteral("/usr/bin/python3"); }
    static QString treeScript() { return QStringLiteral(MERVANTA_ACCESSIBLE_TREE); }

    HostProcess& app() { return *m_app; }
    // The window of the program the test looks at (Ann's or Ben's).
    const Window& shownWindow() const { return m_lookAtBen ? m_benWindow : m_window; }

    // Runs the tree reader on the program the test looks at (Ann's, or a
    // new user's); its output lines. A reading that fails (a node went while
    // it was read, as a page closed) is made again.
    QList<QByteArray> reader(const QStringList& arguments, int ms = 60000)
    {
        QByteArray error;
        for (int attempt = 0; attempt < 3; ++attempt) {
            QProcess process;
            process.setProcessEnvironment(m_env);
            HostProcess& shown = m_newUser ? *m_newUser : m_lookAtBen && m_ben ? *m_ben : app();
            process.start(python(), QStringList{treeScript(), QString::number(shown.process().processId())} + arguments);
            if (process.waitForFinished(ms) && process.exitCode() == 0)
                return process.readAllStandardOutput().split('\n');
            error = process.readAllStandardError();
            QTest::qWait(500);
        }
        qWarning("the tree reader failed: %s", error.constData());
        return {};
    }

    // The program's tree. Of the nodes that do not show (most of them),
    // only the role, name, states and extents are read, and nothing under
    // them, unless `whole`: each question is a round trip the program
    // answers, for thousands of hidden nodes.
    QList<Node> tree(bool whole = false)
    {
        QList<Node> nodes;
        QStringList arguments{QStringLiteral("tree")};
        if (whole)
            arguments << QStringLiteral("whole");
        for (const QByteArray& line : reader(arguments)) {
            if (const std::optional<Node> node = nodeOf(line))
                nodes << *node;
        }
        return nodes;
    }

    // Presses the showing control of `role` named `name` through its action,
    // as a screen reader does.
    bool press(const QString& role, const QString& name)
    {
        return !reader({QStringLiteral("press"), role, name}).join().isEmpty();
    }

    // Waits until the tree shows a node of `role` named `name` (any name when
    // empty) and has settled: two readings in a row place the same showing
    // nodes at the same spots, so a page still sliding in or out is not
    // taken for two pages shown at once.
    std::optional<QList<Node>> treeShowing(const QString& role, const QString& name, int ms = 15000)
    {
        std::optional<QList<Node>> found;
        QStringList previous;
        eventually(
            [&] {
                const QList<Node> nodes = tree();
                const bool shows = std::any_of(nodes.begin(), nodes.end(), [&](const Node& node) {
                    return node.role == role && (name.isEmpty() || node.name == name) && node.is("showing");
                });
                QStringList placed;
                for (const Node& node : nodes) {
                    if (node.is("showing"))
                        placed << node.path + QLatin1Char(' ') + node.toString();
                }
                const bool settled = shows && placed == previous;
                previous = shows ? placed : QStringList();
                if (settled)
                    found = nodes;
                return settled;
            },
            scaledWait(ms));
        return found;
    }

    // What a screen reader would stumble on in `nodes`: controls without a
    // name or named with a path or an icon id, and nodes that say they show
    // while they are outside the window or a second copy of a control shown
    // on a page that is not in front.
    // A page of Qt Quick's controls calls itself a page tab: one with
    // controls inside is a page, not a tab.
    static bool isPage(const Node& page, const QList<Node>& nodes)
    {
        if (page.role != QLatin1String("page tab"))
            return false;
        const QString inside = page.path + QLatin1Char('/');
        return std::any_of(nodes.begin(), nodes.end(), [&](const Node& node) {
            return node.path.startsWith(inside) && isControl(node) && node.role != QLatin1String("page tab");
        });
    }

    static QStringList faults(const QList<Node>& nodes)
    {
        QStringList found;
        QRect frame;
        for (const Node& node : nodes) {
            if (node.role == QLatin1String("frame") && node.is("showing"))
                frame = node.extents;
        }
        QHash<QString, QList<Node>> shownControls;
        for (const Node& node : nodes) {
            if (!node.is("showing") || !isControl(node) || isPage(node, nodes))
                continue;
            if (node.name.trimmed().isEmpty())
                found << QStringLiteral("no name: ") + node.toString();
            else if (isMachineName(node.name))
                found << QStringLiteral("a path or icon id for a name: ") + node.toString();
            if (!frame.isEmpty() && !frame.intersects(node.extents))
                found << QStringLiteral("showing outside the window: ") + node.toString();
            shownControls[node.role + QLatin1Char('|') + node.name] << node;
        }
        for (const QList<Node>& same : std::as_const(shownControls)) {
            if (same.size() > 1 && same.first().role == QLatin1String("text"))
                found << QStringLiteral("a field shown twice (a page behind another): ") + same.first().toString() +
                             QStringLiteral(" and ") + same.last().toString();
        }
        return found;
    }

    // The showing controls the Tab key should stop at, in reading order.
    QList<Node> tabStops(const QList<Node>& nodes) const
    {
        QList<Node> stops;
        for (const Node& node : nodes) {
            if (node.is("showing") && node.is("enabled") && isControl(node) && !node.extents.isEmpty() &&
                !isPage(node, nodes))
                stops << node;
        }
        std::stable_sort(stops.begin(), stops.end(),
                         [&](const Node& a, const Node& b) { return readsBefore(a.extents, b.extents, m_paneEdge); });
        return stops;
    }

    // Presses `key` (Tab or shift+Tab) round the screen whose tree `before`
    // was read as it settled, and checks that one round visits every
    // control shown once, in reading order (reversed for Shift+Tab), and
    // nothing that is not shown. Records the count reached under `screen`.
    // A disabled control, which Tab passes by, is no stop.
    void walkRound(const QString& screen, const QString& key, const QList<Node>& before, const Walk& walk = {})
    {
        const int edge = walk.paneEdge.value_or(m_paneEdge);
        const QList<Node> stops = tabStops(before);
        // Where each control is on the page as it first shows: a list
        // scrolls as the focus moves through it, so the places read while
        // walking do not tell the reading order. A control that overlaps
        // another (a row scrolled under the navigation bar) has no place
        // to tell; neither has one scrolled into view on the way.
        QHash<QString, QRect> places;
        for (const Node& stop : stops) {
            const bool overlapped = std::any_of(stops.begin(), stops.end(), [&](const Node& other) {
                return other.path != stop.path && other.extents.intersects(stop.extents) &&
                       !other.path.startsWith(stop.path + QLatin1Char('/')) &&
                       !stop.path.startsWith(other.path + QLatin1Char('/'));
            });
            if (!overlapped)
                places.insert(stop.path, stop.extents);
        }
        QVERIFY2(!stops.isEmpty(), qPrintable(screen));
        // Presses until the focus is back where the round started, at most
        // a round and as many presses again: a round that closes late is
        // seen, as is focus stuck in a corner.
        QList<Node> visited;
        const QString shots = root.profile("shots");
        QDir(shots).removeRecursively();
        QDir().mkpath(shots);
        const QStringList command = walk.focusShows
                                        ? QStringList{QStringLiteral("roundshots"), shownWindow().id, shots}
                                        : QStringList{QStringLiteral("round")};
        for (const QByteArray& line : reader(command + QStringList{QString::number(stops.size() * 2 + 2), key}, 240000)) {
            if (const std::optional<Node> node = nodeOf(line))
                visited << *node;
        }
        QSet<QString> reached;
        for (const Node& node : visited)
            reached.insert(node.path);
        int reachedStops = 0;
        QStringList missed;
        for (const Node& stop : stops) {
            if (reached.contains(stop.path))
                ++reachedStops;
            else
                missed << stop.toString();
        }
        m_reached << QStringLiteral("%1 (%2): %3 of %4").arg(screen, key).arg(reachedStops).arg(stops.size());
        qInfo("%s with %s: Tab reached %d of %d controls", qPrintable(screen), qPrintable(key), int(reachedStops),
              int(stops.size()));
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("never reached:\n") + missed.join(QLatin1Char('\n'))));

        // One round: from a control back to it (its place in the tree; a
        // list that scrolls moves it on the screen), each control once,
        // each of them shown.
        QVERIFY(!visited.isEmpty());
        const QString first = visited.first().path;
        const auto back = std::find_if(visited.begin() + 1, visited.end(),
                                       [&](const Node& node) { return node.path == first; });
        QVERIFY2(back != visited.end(), qPrintable(QStringLiteral("no round back to ") + visited.first().toString()));
        const QList<Node> round(visited.begin(), back);
        QStringList order;
        QSet<QString> once;
        for (const Node& node : round) {
            order << node.toString();
            QVERIFY2(node.is("showing"), qPrintable(QStringLiteral("Tab reached a hidden node: ") + node.toString()));
            QVERIFY2(!once.contains(node.path), qPrintable(QStringLiteral("twice in a round:\n") +
                                                           order.join(QLatin1Char('\n'))));
            once.insert(node.path);
        }
        // In reading order from where the round started (Shift+Tab: the
        // reverse), once round the end of the page back to its start.
        const bool forward = key == QLatin1String("Tab");
        int turns = 0;
        QList<QRect> placed;
        for (const Node& node : round) {
            if (places.contains(node.path))
                placed << places.value(node.path);
        }
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const QRect here = placed[i];
            const QRect next = placed[(i + 1) % placed.size()];
            if (forward ? readsBefore(next, here, edge) : readsBefore(here, next, edge))
                ++turns;
        }
        QVERIFY2(turns == 1, qPrintable(QStringLiteral("not in reading order:\n") + order.join(QLatin1Char('\n'))));
        if (walk.focusShows)
            checkFocusShows(visited, round.size(), before, shots);
    }

    // Each of the first `count` controls `visited` shows the focus it took:
    // the window's picture around it (a ring may lie a few pixels outside)
    // changed from before the press that reached it (<shots>/<n>.bmp before
    // the n+1-th press) to after it. The reader takes each picture once the
    // program drew a change there, so a program slow to draw (a sanitized
    // one) is not taken for one that shows no focus.
    void checkFocusShows(const QList<Node>& visited, qsizetype count, const QList<Node>& before, const QString& shots)
    {
        QPoint origin;
        for (const Node& node : before) {
            if (node.role == QLatin1String("frame") && node.is("showing"))
                origin = node.extents.topLeft();
        }
        QStringList unseen;
        QImage previous(shots + QStringLiteral("/0.bmp"));
        for (qsizetype i = 0; i < count && i < visited.size(); ++i) {
            const QImage next(shots + QStringLiteral("/%1.bmp").arg(i + 1));
            QVERIFY2(!previous.isNull() && !next.isNull(), "no picture of the window");
            const QRect around = visited[i].extents.translated(-origin).adjusted(-4, -4, 4, 4).intersected(next.rect());
            if (!around.isEmpty() && previous.copy(around) == next.copy(around))
                unseen << visited[i].toString();
            previous = next;
        }
        QVERIFY2(unseen.isEmpty(), qPrintable(QStringLiteral("the focus does not show on:\n") + unseen.join(QLatin1Char('\n'))));
    }

    // Types `text` into the control in focus; the text changes a reader
    // heard meanwhile (role, name and the text told in each).
    QList<Node> typed(const QString& text)
    {
        QList<Node> changes;
        for (const QByteArray& line : reader({QStringLiteral("type"), text})) {
            if (const std::optional<Node> node = nodeOf(line))
                changes << *node;
        }
        return changes;
    }

    // The window of `process` on the display, once it shows; it takes the
    // keyboard.
    Window windowOf(HostProcess& process)
    {
        Window window{m_env, {}};
        eventually(
            [&] {
                window.id = window.tool({"search", "--onlyvisible", "--pid", QString::number(process.process().processId())})
                                .value_or(QString())
                                .section(QLatin1Char('\n'), 0, 0);
                return !window.id.isEmpty() && window.tool({"windowfocus", "--sync", window.id}).has_value();
            },
            scaledWait(10000));
        return window;
    }

    // The showing node of `role` named `name` in `nodes`, if there is one.
    static std::optional<Node> showing(const QList<Node>& nodes, const QString& role, const QString& name)
    {
        for (const Node& node : nodes) {
            if (node.is("showing") && node.role == role && node.name == name)
                return node;
        }
        return std::nullopt;
    }

    void checkTree(const QString& screen, const QList<Node>& nodes)
    {
        const QStringList found = faults(nodes);
        QVERIFY2(found.isEmpty(), qPrintable(screen + QStringLiteral(":\n") + found.join(QLatin1Char('\n'))));
    }

    // Opens the screen a control leads to and returns its tree once `role`
    // `name` shows on it.
    std::optional<QList<Node>> open(const QString& controlRole, const QString& control, const QString& role,
                                    const QString& name)
    {
        if (!press(controlRole, control))
            return std::nullopt;
        std::optional<QList<Node>> found = treeShowing(role, name);
        if (!found) {
            // What shows instead, to tell why.
            QStringList shown;
            for (const Node& node : tree()) {
                if (node.is("showing") && (isControl(node) || node.role == QLatin1String("page tab")))
                    shown << node.toString();
            }
            qWarning("%s \"%s\" opened no %s \"%s\"; showing:\n%s", qPrintable(controlRole), qPrintable(control),
                     qPrintable(role), qPrintable(name), qPrintable(shown.join(QLatin1Char('\n'))));
        }
        return found;
    }

private:
    // Starts a second program on a new profile `name`, as a new user meets
    // it; the guard ends it and gives the display's focus back to Ann's.
    [[nodiscard]] auto startNewUser(const char* name)
    {
        m_newUser = std::make_unique<HostProcess>(root.profile(name), root.service(), m_env);
        m_newUser->start();
        return qScopeGuard([this] {
            m_newUser.reset();
            m_window.tool({"windowfocus", "--sync", m_window.id});
        });
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session (the test runs under dbus-run-session)");
        const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
        if (!QFile::exists(launcher) || !QFile::exists(python()))
            QSKIP("at-spi2-core or python3 is not installed");
        QProcess probe;
        probe.start(python(), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            QSKIP("python3-pyatspi is not installed");
        QVERIFY(root.isValid());
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP("Xvfb or xdotool is not installed");
        }
        QVERIFY(display.start());
        m_env = root.environment(QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("DISPLAY"), display.name);
        m_env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));

        // The accessibility bus of this session, up before the program asks
        // for it, its socket in the test's own runtime folder (without one
        // the launcher takes a folder in the home shared by every session).
        m_bus.setProcessEnvironment(m_env);
        m_bus.start(launcher, {QStringLiteral("--launch-immediately")});
        QVERIFY(m_bus.waitForStarted());

        // Ann and Ben, who know each other; Ben wrote to Ann once.
        QProcess accounts;
        QProcessEnvironment accountsEnv = m_env;
        accountsEnv.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), root.service());
        accountsEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        accounts.setProcessEnvironment(accountsEnv);
        accounts.start(QStringLiteral(MERVANTA_CHAT_ACCOUNTS), {root.profile("ann"), root.profile("ben")});
        QVERIFY(accounts.waitForFinished(60000));
        QVERIFY2(accounts.exitCode() == 0, accounts.readAllStandardError().constData());
        m_annUid = QString::fromLatin1(accounts.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0).trimmed();
        QVERIFY(!m_annUid.isEmpty());

        // Ann's program, in the wide layout of a 1280-pixel window.
        m_app = std::make_unique<HostProcess>(root.profile("ann"), root.service(), m_env);
        m_app->start();
        QVERIFY2(!m_app->waitForEvent(QStringLiteral("screen_push|/conversations|")).isEmpty(), m_app->output().constData());
        m_window = Window{m_env, {}};
        QVERIFY(eventually([&] { return m_window.find(); }, scaledWait(10000)));
        // The side panel's right edge: the search field of the conversations
        // list, its first field, spans it.
        const std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("text"), QStringLiteral("Search..."));
        QVERIFY(nodes);
        const auto search = std::find_if(nodes->begin(), nodes->end(), [](const Node& node) {
            return node.role == QLatin1String("text") && node.is("showing");
        });
        m_paneEdge = search->extents.right() + 10;
    }

    // A new user's way in: the terms page, then the sign-up pages with the
    // keyboard as far as the password, whose two fields are named, and
    // whose eye buttons are named for what they do.
    void termsAndSignUp()
    {
        const auto done = startNewUser("new");
        QVERIFY2(!m_newUser->waitForEvent(QStringLiteral("screen_push|/licensing|")).isEmpty(),
                 m_newUser->output().constData());
        // Its window, beside Ann's on the display.
        Window window{m_env, {}};
        QVERIFY(eventually(
            [&] {
                window.id = window.tool({"search", "--onlyvisible", "--pid",
                                         QString::number(m_newUser->process().processId())})
                                .value_or(QString())
                                .section(QLatin1Char('\n'), 0, 0);
                return !window.id.isEmpty() && window.tool({"windowfocus", "--sync", window.id}).has_value();
            },
            scaledWait(10000)));
        std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("check box"), QString());
        QVERIFY(nodes);
        checkTree(QStringLiteral("terms"), *nodes);

        // Accept, past the link to the terms to Create Account, past the
        // Google and e-mail choices to Register Anonymously, a user name.
        for (const char* key : {"space", "Tab", "Tab", "space"})
            QVERIFY(window.key(key));
        QVERIFY(!m_newUser->waitForEvent(QStringLiteral("screen_push|/sign-up-choice|")).isEmpty());
        nodes = treeShowing(QStringLiteral("push button"), QStringLiteral("Register with E-mail"));
        QVERIFY(nodes);
        checkTree(QStringLiteral("sign-up choice"), *nodes);
        for (const char* key : {"Tab", "Tab", "space"})
            QVERIFY(window.key(key));
        QVERIFY(!m_newUser->waitForEvent(QStringLiteral("screen_push|/sign-up-anon-username|")).isEmpty());
        QTest::qWait(500);
        QVERIFY(window.type(QStringLiteral("a11y_user")));
        QVERIFY(window.key(QStringLiteral("Return")));
        QVERIFY(!m_newUser->waitForEvent(QStringLiteral("screen_push|/sign-up-password|")).isEmpty());

        nodes = treeShowing(QStringLiteral("password text"), QString());
        QVERIFY2(nodes, "no password field");
        checkTree(QStringLiteral("sign-up password"), *nodes);
        QStringList fields;
        QStringList eyes;
        for (const Node& node : *nodes) {
            if (!node.is("showing"))
                continue;
            if (node.role == QLatin1String("password text"))
                fields << node.name;
            else if (node.role == QLatin1String("push button") || node.role == QLatin1String("toggle button"))
                eyes << node.name;
        }
        QCOMPARE(fields, QStringList({QStringLiteral("Password"), QStringLiteral("Confirm Password")}));
        QVERIFY2(eyes.count(QStringLiteral("Show password")) == 2, qPrintable(eyes.join(QLatin1String(", "))));

        // A password typed into each field: neither what the reader hears
        // as it is typed (Qt 6.4 reports no text changes of these fields
        // over AT-SPI, only the caret's moves; any it reports carry the
        // mask) nor the fields' text tells it, only the mask.
        const QString secret = QStringLiteral("Tr0ub4dor-a11y");
        static const QRegularExpression secretCharacters(QStringLiteral("[A-Za-z0-9-]"));
        for (const QString& field : fields) {
            QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("password text"), field}).join().isEmpty());
            for (const Node& change : typed(secret)) {
                QVERIFY2(!change.text.contains(secretCharacters),
                         qPrintable(field + QStringLiteral(" told: ") + change.text));
            }
        }
        QVERIFY(treeShowing(QStringLiteral("password text"), QStringLiteral("Confirm Password")));
        // Every node, hidden ones too, with its text and description.
        nodes = tree(true);
        int masked = 0;
        for (const Node& node : *nodes) {
            QVERIFY2(!node.text.contains(QLatin1String("Tr0ub")) && !node.name.contains(QLatin1String("Tr0ub")) &&
                         !node.description.contains(QLatin1String("Tr0ub")),
                     qPrintable(node.toString() + QStringLiteral(" reads ") + node.text));
            if (node.role == QLatin1String("password text")) {
                QCOMPARE(node.text.size(), secret.size());
                QVERIFY2(!node.text.contains(secretCharacters), qPrintable(node.text));
                ++masked;
            }
        }
        QCOMPARE(masked, 2);
    }

    // The way in by a screen reader's actions alone: Toggle on the terms
    // box accepts them; Press on CREATE ACCOUNT, on Back and on Register
    // Anonymously goes where a click goes; the links are stops of Tab.
    void onboardingByReader()
    {
        const auto done = startNewUser("reader");
        QVERIFY2(!m_newUser->waitForEvent(QStringLiteral("screen_push|/licensing|")).isEmpty(),
                 m_newUser->output().constData());
        std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("check box"), QString());
        QVERIFY(nodes);
        const std::optional<Node> terms = showing(*nodes, QStringLiteral("link"), QStringLiteral("License Agreement"));
        QVERIFY2(terms && terms->is("focusable"), "the link to the terms is no stop of Tab");
        const auto box = std::find_if(nodes->begin(), nodes->end(), [](const Node& node) {
            return node.is("showing") && node.role == QLatin1String("check box");
        });
        QVERIFY(press(QStringLiteral("check box"), box->name));
        QVERIFY2(treeShowing(QStringLiteral("push button"), QStringLiteral("CREATE ACCOUNT")) &&
                     eventually(
                         [&] {
                             const QList<Node> now = tree();
                             const std::optional<Node> create =
                                 showing(now, QStringLiteral("push button"), QStringLiteral("CREATE ACCOUNT"));
                             return create && create->is("enabled");
                         },
                         scaledWait(10000)),
                 "Toggle on the box did not accept the terms");
        QVERIFY(press(QStringLiteral("push button"), QStringLiteral("CREATE ACCOUNT")));
        QVERIFY2(!m_newUser->waitForEvent(QStringLiteral("screen_push|/sign-up-choice|")).isEmpty(),
                 "Press on CREATE ACCOUNT");
        QVERIFY(treeShowing(QStringLiteral("push button"), QStringLiteral("Register Anonymously")));
        QVERIFY(press(QStringLiteral("push button"), QStringLiteral("Back")));
        QVERIFY2(!m_newUser->waitForEvent(QStringLiteral("screen_pop|/licensing|")).isEmpty(), "Press on Back");
        QVERIFY(treeShowing(QStringLiteral("push button"), QStringLiteral("CREATE ACCOUNT")));
        QVERIFY(press(QStringLiteral("push button"), QStringLiteral("CREATE ACCOUNT")));
        QVERIFY(treeShowing(QStringLiteral("push button"), QStringLiteral("Register Anonymously")));
        QVERIFY(press(QStringLiteral("push button"), QStringLiteral("Register Anonymously")));
        QVERIFY2(!m_newUser->waitForEvent(QStringLiteral("screen_push|/sign-up-anon-username|")).isEmpty(),
                 "Press on Register Anonymously");
        nodes = treeShowing(QStringLiteral("link"), QStringLiteral("Received an invite code?"));
        QVERIFY(nodes);
        for (const QString& link : {QStringLiteral("Use Private Server"), QStringLiteral("Received an invite code?")}) {
            const std::optional<Node> node = showing(*nodes, QStringLiteral("link"), link);
            QVERIFY2(node && node->is("focusable"), qPrintable(link));
        }
    }

    void cleanupTestCase()
    {
        qInfo("Controls Tab reached:\n%s", qPrintable(m_reached.join(QLatin1Char('\n'))));
        // No view warned on the way.
        if (m_app)
            QVERIFY2(!m_app->output().contains("QML"), m_app->output().constData());
        m_app.reset();
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(5000);
        }
    }

    void conversationsDashboard()
    {
        const std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("push button"), QStringLiteral("e2e_ben User"));
        QVERIFY(nodes);
        checkTree(QStringLiteral("conversations"), *nodes);
        walkRound(QStringLiteral("conversations"), QStringLiteral("Tab"), *nodes);
        walkRound(QStringLiteral("conversations"), QStringLiteral("shift+Tab"), *nodes);
        // The top bar's overflow opens a menu and says so.
        const auto overflow = std::find_if(nodes->begin(), nodes->end(), [](const Node& node) {
            return node.is("showing") && node.name == QLatin1String("Mark all as read");
        });
        QVERIFY(overflow != nodes->end());
        QCOMPARE(overflow->localizedRole, QStringLiteral("button menu"));
    }

    // Ben's chat with his message: the bubble tells its text, its sender
    // and its time.
    void chat()
    {
        const std::optional<QList<Node>> nodes = open(QStringLiteral("push button"), QStringLiteral("e2e_ben User"),
                                                      QStringLiteral("text"), QStringLiteral("Type a message..."));
        QVERIFY(nodes);
        checkTree(QStringLiteral("chat"), *nodes);
        walkRound(QStringLiteral("chat"), QStringLiteral("Tab"), *nodes);
        walkRound(QStringLiteral("chat"), QStringLiteral("shift+Tab"), *nodes);
        const auto bubble = std::find_if(nodes->begin(), nodes->end(), [](const Node& node) {
            return node.is("showing") && node.name.contains(QLatin1String("Earlier from Ben"));
        });
        QVERIFY2(bubble != nodes->end(), "no showing node tells the message's text");
        QVERIFY2(bubble->description.contains(QLatin1String("e2e_ben")), qPrintable(bubble->description));
        QVERIFY2(bubble->description.contains(QRegularExpression(QStringLiteral(R"(\d{1,2}:\d{2})"))),
                 qPrintable(bubble->description));

        // Enter on a button presses it as Space does: the attachment button
        // opens its menu, which Escape closes.
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("Attachment")})
                     .join()
                     .isEmpty());
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY2(treeShowing(QStringLiteral("push button"), QStringLiteral("Files")), "Enter opened no attachment menu");
        QVERIFY(m_window.key(QStringLiteral("Escape")));
        QVERIFY(eventually(
            [&] {
                const QList<Node> now = tree();
                return std::none_of(now.begin(), now.end(), [](const Node& node) {
                    return node.name == QLatin1String("Files") && node.is("showing");
                });
            },
            scaledWait(10000)));
    }

    // Ben's messages of the other kinds in his chat: a document, a picture, a
    // video, a voice note, a contact's card and a text he deleted. Each
    // bubble's control is named (the document by its name, the picture and
    // the video by their kind, the voice note's button by what it does) and
    // Tab reaches it; each message tells what it is.
    void chatWithEveryKind()
    {
        QProcess sender;
        QProcessEnvironment senderEnv = m_env;
        senderEnv.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), root.service());
        senderEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        sender.setProcessEnvironment(senderEnv);
        sender.start(QStringLiteral(MERVANTA_CHAT_ACCOUNTS),
                     {QStringLiteral("--every-kind"), root.profile("ben"), m_annUid, root.profile("cara")});
        QVERIFY(sender.waitForFinished(120000));
        QVERIFY2(sender.exitCode() == 0, sender.readAllStandardError().constData());

        // The last message came, and the voice note is ready to play.
        QVERIFY(treeShowing(QStringLiteral("list item"), QStringLiteral("This message was deleted")));
        const std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("push button"), QStringLiteral("Play"));
        QVERIFY(nodes);
        checkTree(QStringLiteral("chat with every kind"), *nodes);
        const QList<std::pair<QString, QString>> bubbles = {
            {QStringLiteral("minutes.pdf"), QString()},
            {QStringLiteral("Photo"), QStringLiteral("harbour.png")},
            {QStringLiteral("Video"), QStringLiteral("clip.mp4")},
            {QStringLiteral("Play"), QString()},
            {QStringLiteral("e2e_cara User"), QString()},
        };
        for (const auto& [name, description] : bubbles) {
            const std::optional<Node> control = showing(*nodes, QStringLiteral("push button"), name);
            QVERIFY2(control, qPrintable(QStringLiteral("no bubble control named ") + name));
            QVERIFY2(control->description.contains(description), qPrintable(control->description));
        }
        walkRound(QStringLiteral("chat with every kind"), QStringLiteral("Tab"), *nodes);
        walkRound(QStringLiteral("chat with every kind"), QStringLiteral("shift+Tab"), *nodes);
    }

    // A call with Ben, placed from his chat and answered in his own program:
    // the incoming call's screen there, then Ann's call screen, then the
    // call's record in her chat.
    void call()
    {
        m_ben = std::make_unique<HostProcess>(root.profile("ben"), root.service(), m_env);
        m_ben->start();
        const auto done = qScopeGuard([&] {
            m_lookAtBen = false;
            m_ben.reset();
            m_window.tool({"windowfocus", "--sync", m_window.id});
        });
        QVERIFY2(!m_ben->waitForEvent(QStringLiteral("screen_push|/conversations|")).isEmpty(),
                 m_ben->output().constData());
        const Window benWindow = windowOf(*m_ben);
        QVERIFY(!benWindow.id.isEmpty());
        // His phone is known to other programs within a second.
        QTest::qWait(2000);

        // Placed by keyboard: the call button takes the focus, Enter presses
        // it.
        QVERIFY(m_window.tool({"windowfocus", "--sync", m_window.id}));
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("Call")}).join().isEmpty());
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY2(!app().waitForEvent(QStringLiteral("call_initiated|")).isEmpty(),
                 qPrintable(app().events().mid(std::max<qsizetype>(0, app().events().size() - 15)).join(QLatin1Char('\n'))));
        std::optional<Node> focused;
        QVERIFY2(controlHasFocus(focused), qPrintable(QStringLiteral("no control of the call screen has the focus: ") +
                                                      (focused ? focused->toString() : QStringLiteral("none"))));
        QVERIFY2(!m_ben->waitForEvent(QStringLiteral("call_ringing|")).isEmpty(),
                 qPrintable(app().events().filter(QStringLiteral("call")).join(QLatin1Char('\n'))));
        m_lookAtBen = true;
        QVERIFY(benWindow.tool({"windowfocus", "--sync", benWindow.id}));
        std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("push button"), QStringLiteral("Answer"));
        QVERIFY2(nodes, "no incoming call in Ben's program");
        checkTree(QStringLiteral("incoming call"), *nodes);
        // The call rings for 30 seconds: one round only.
        walkRound(QStringLiteral("incoming call"), QStringLiteral("Tab"), *nodes);
        QVERIFY(press(QStringLiteral("push button"), QStringLiteral("Answer")));
        m_lookAtBen = false;
        QVERIFY(m_window.tool({"windowfocus", "--sync", m_window.id}));

        QVERIFY(!app().waitForEvent(QStringLiteral("call_confirmed|")).isEmpty());
        nodes = treeShowing(QStringLiteral("push button"), QStringLiteral("MUTE"));
        QVERIFY(nodes);
        checkTree(QStringLiteral("call"), *nodes);
        walkRound(QStringLiteral("call"), QStringLiteral("Tab"), *nodes);
        walkRound(QStringLiteral("call"), QStringLiteral("shift+Tab"), *nodes);

        // Hung up by keyboard: the record shows in the chat.
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("Call Ended ...")})
                     .join()
                     .isEmpty());
        QVERIFY(m_window.key(QStringLiteral("Return")));
        nodes = treeShowing(QStringLiteral("push button"), QStringLiteral("Tap to copy Call ID"));
        QVERIFY2(nodes, "no call record in the chat");
        checkTree(QStringLiteral("chat with a call record"), *nodes);
    }

    // The contacts, with the add button that opens a sheet of two choices.
    void contacts()
    {
        const std::optional<QList<Node>> nodes = open(QStringLiteral("page tab"), QStringLiteral("Contacts"),
                                                      QStringLiteral("page tab"), QStringLiteral("Favorites"));
        QVERIFY(nodes);
        checkTree(QStringLiteral("contacts"), *nodes);
        const QString add = QStringLiteral("Create Group, Add Contact");
        const auto button = std::find_if(nodes->begin(), nodes->end(),
                                         [&](const Node& node) { return node.is("showing") && node.name == add; });
        QVERIFY(button != nodes->end());
        QCOMPARE(button->localizedRole, QStringLiteral("button menu"));
        // Enter on the button opens the sheet, a named dialog whose first
        // entry takes the focus; Escape closes it.
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), add}).join().isEmpty());
        QVERIFY(m_window.key(QStringLiteral("Return")));
        const std::optional<QList<Node>> sheet = treeShowing(QStringLiteral("dialog"), add);
        QVERIFY2(sheet, "Enter on the add button opened no sheet");
        checkTree(QStringLiteral("add sheet"), *sheet);
        const QList<QByteArray> focus = reader({QStringLiteral("focused")});
        QVERIFY2(!focus.isEmpty() && focus.first().contains("Create Group"), focus.isEmpty() ? "" : focus.first().constData());
        // Both entries are buttons a reader presses; the arrows and Tab move
        // between them, each shown focused.
        for (const QString& entry : {QStringLiteral("Create Group"), QStringLiteral("Add Contact")}) {
            const std::optional<Node> row = showing(*sheet, QStringLiteral("list item"), entry);
            QVERIFY2(row && row->actions.contains(QStringLiteral("Press")), qPrintable(entry));
        }
        QCOMPARE(focusAfter(QStringLiteral("Down")), QStringLiteral("Add Contact"));
        QCOMPARE(focusAfter(QStringLiteral("Up")), QStringLiteral("Create Group"));
        // Tab goes round the two entries and stays in the sheet, each entry
        // showing its focus.
        const QList<Node> round = pressed(QStringLiteral("Tab"), 2, true);
        QCOMPARE(round.size(), 2);
        QCOMPARE(round[0].name, QStringLiteral("Add Contact"));
        QCOMPARE(round[1].name, QStringLiteral("Create Group"));
        checkFocusShows(round, round.size(), *sheet, root.profile("shots"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_window.key(QStringLiteral("Escape")));
        QVERIFY(eventually(
            [&] {
                const QList<Node> now = tree();
                return std::none_of(now.begin(), now.end(), [](const Node& node) {
                    return node.role == QLatin1String("dialog") && node.is("showing");
                });
            },
            scaledWait(10000)));
        // Closed, the sheet gives the focus back to the button that opened it.
        QVERIFY(eventually([&] { return reader({QStringLiteral("focused")}).join().contains(add.toUtf8()); },
                           scaledWait(10000)));

        // The way to add a contact by the keyboard alone: Enter on the
        // button, Down to "Add Contact", Enter; the field of the page takes
        // the name, Tab goes on to the page's contacts and add buttons.
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY(treeShowing(QStringLiteral("dialog"), add));
        QCOMPARE(focusAfter(QStringLiteral("Down")), QStringLiteral("Add Contact"));
        QVERIFY(m_window.key(QStringLiteral("Return")));
        const std::optional<QList<Node>> page = treeShowing(QStringLiteral("text"), QStringLiteral("Email or Alias"));
        QVERIFY2(page, "Enter on Add Contact opened no page");
        checkTree(QStringLiteral("add contact"), *page);
        QVERIFY(eventually([&] { return reader({QStringLiteral("focused")}).join().contains("Email or Alias"); },
                           scaledWait(10000)));
        QVERIFY(m_window.type(QStringLiteral("e2e_cara")));
        const std::optional<QList<Node>> typed = treeShowing(QStringLiteral("text"), QStringLiteral("Email or Alias"));
        QVERIFY(typed);
        const std::optional<Node> field = showing(*typed, QStringLiteral("text"), QStringLiteral("Email or Alias"));
        QVERIFY(field);
        QCOMPARE(field->text, QStringLiteral("e2e_cara"));
        QCOMPARE(focusAfter(QStringLiteral("Tab")), QStringLiteral("Contacts"));
        QCOMPARE(focusAfter(QStringLiteral("Tab")), QStringLiteral("ADD CONTACT"));
    }

    // On from the Add Contact page with a name typed and the focus on ADD
    // CONTACT: Enter adds the contact, whose profile replaces the page, and
    // the program goes on.
    void addContactByKeyboard()
    {
        QVERIFY(reader({QStringLiteral("focused")}).join().contains("ADD CONTACT"));
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY2(!app().waitForEvent(QStringLiteral("contact_added|add_contact|{\"alias\":\"e2e_cara\"}")).isEmpty(),
                 app().output().constData());
        const std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("page tab"), QStringLiteral("Contact Profile"));
        QVERIFY2(nodes, "no profile after adding the contact");
        QCOMPARE(app().process().state(), QProcess::Running);
        checkTree(QStringLiteral("added contact's profile"), *nodes);
        QVERIFY(std::any_of(nodes->begin(), nodes->end(), [](const Node& node) {
            return node.is("showing") && (node.text.contains(QLatin1String("e2e_cara")) ||
                                          node.name.contains(QLatin1String("e2e_cara")));
        }));
    }

    // Whether a control that shows has the keyboard focus (what has it, in
    // `focused`), waiting a while for it.
    bool controlHasFocus(std::optional<Node>& focused)
    {
        return eventually(
            [&] {
                const QList<QByteArray> lines = reader({QStringLiteral("focused")});
                focused = lines.isEmpty() ? std::nullopt : nodeOf(lines.first());
                return focused && focused->is("showing") && isControl(*focused);
            },
            scaledWait(10000));
    }

    // The name of the control the focus moved to after `key`.
    QString focusAfter(const QString& key)
    {
        const QList<QByteArray> lines = reader({QStringLiteral("keys"), QStringLiteral("1"), key});
        const std::optional<Node> node = lines.isEmpty() ? std::nullopt : nodeOf(lines.first());
        return node ? node->name : QString();
    }

    // Presses `key` `count` times; the controls the focus moved to. With
    // `shots`, the window's pictures around the presses are kept in the
    // profile folder "shots" for checkFocusShows().
    // With `stopAt`, the presses end once the focus is on a control of
    // that name.
    QList<Node> pressed(const QString& key, int count, bool shots = false, const QString& stopAt = {})
    {
        const QString folder = root.profile("shots");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QStringList command = shots ? QStringList{QStringLiteral("shots"), shownWindow().id, folder}
                                    : QStringList{QStringLiteral("keys")};
        if (shots && !stopAt.isEmpty())
            command = QStringList{QStringLiteral("shotsuntil"), shownWindow().id, folder, stopAt};
        QList<Node> visited;
        for (const QByteArray& line : reader(command + QStringList{QString::number(count), key}, 240000)) {
            if (const std::optional<Node> node = nodeOf(line))
                visited << *node;
        }
        return visited;
    }

    // Presses `key` until the focus is on a control named `name`, at most
    // `most` times (one reader for all the presses).
    bool pressUntil(const QString& key, const QString& name, int most)
    {
        const QList<QByteArray> lines =
            reader({QStringLiteral("until"), name, QString::number(most), key}, 240000);
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (const std::optional<Node> node = nodeOf(*line))
                return node->name == name;
        }
        return false;
    }

    // Ben's profile, from his chat opened in the contacts: the chat under
    // it is hidden, its field with it.
    void contactProfile()
    {
        QVERIFY(open(QStringLiteral("list item"), QStringLiteral("e2e_ben User"), QStringLiteral("text"),
                     QStringLiteral("Type a message...")));
        const std::optional<QList<Node>> nodes = open(QStringLiteral("push button"), QStringLiteral("e2e_ben User"),
                                                      QStringLiteral("page tab"), QStringLiteral("Contact Profile"));
        QVERIFY(nodes);
        checkTree(QStringLiteral("contact profile"), *nodes);
        for (const Node& node : *nodes)
            QVERIFY2(!(node.is("showing") && node.name == QLatin1String("Type a message...")), qPrintable(node.toString()));
    }

    // Ben's profile by the keyboard: Tab goes through its controls, each
    // showing its focus; Favorite tells whether it is on. Chat opens his
    // chat with the message field in focus, and a Tab round there stops
    // only on controls inside the window.
    void contactProfileByKeyboard()
    {
        const std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("page tab"), QStringLiteral("Contact Profile"));
        QVERIFY(nodes);
        const auto favorite = std::find_if(nodes->begin(), nodes->end(), [](const Node& node) {
            return node.is("showing") && node.name == QLatin1String("Favorite");
        });
        QVERIFY(favorite != nodes->end());
        // An on/off control: a reader tells whether it is on.
        QVERIFY2(favorite->role == QLatin1String("check box") || favorite->role == QLatin1String("toggle button"),
                 qPrintable(favorite->toString()));
        QList<Node> profileStops;
        for (const Node& stop : tabStops(*nodes)) {
            if (stop.extents.left() >= m_paneEdge)
                profileStops << stop;
        }
        QVERIFY(profileStops.size() > 5);
        QVERIFY(!reader({QStringLiteral("focus"), profileStops.first().role, profileStops.first().name}).join().isEmpty());
        const QList<Node> visited = pressed(QStringLiteral("Tab"), int(profileStops.size()) - 1, true);
        QSet<QString> reached{profileStops.first().path};
        for (const Node& node : visited)
            reached.insert(node.path);
        QStringList missed;
        for (const Node& stop : profileStops) {
            if (!reached.contains(stop.path))
                missed << stop.toString();
        }
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("never reached:\n") + missed.join(QLatin1Char('\n'))));
        checkFocusShows(visited, visited.size(), *nodes, root.profile("shots"));
        if (QTest::currentTestFailed())
            return;
        m_reached << QStringLiteral("contact profile (Tab): %1 of %1").arg(profileStops.size());

        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("Chat")}).join().isEmpty());
        QVERIFY(m_window.key(QStringLiteral("Return")));
        const std::optional<QList<Node>> chat = treeShowing(QStringLiteral("text"), QStringLiteral("Type a message..."));
        QVERIFY2(chat, "Chat opened no chat");
        QVERIFY2(eventually([&] { return reader({QStringLiteral("focused")}).join().contains("Type a message..."); },
                            scaledWait(10000)),
                 "the message field has no focus");
        QRect frame;
        for (const Node& node : *chat) {
            if (node.role == QLatin1String("frame") && node.is("showing"))
                frame = node.extents;
        }
        const QList<Node> round = pressed(QStringLiteral("Tab"), int(tabStops(*chat).size()) + 2);
        for (const Node& node : round)
            QVERIFY2(node.is("showing") && frame.intersects(node.extents),
                     qPrintable(QStringLiteral("Tab stopped outside the window: ") + node.toString()));
    }

    void settings()
    {
        const std::optional<QList<Node>> nodes = open(QStringLiteral("page tab"), QStringLiteral("Settings"),
                                                      QStringLiteral("push button"), QStringLiteral("PIN Lock"));
        QVERIFY(nodes);
        checkTree(QStringLiteral("settings"), *nodes);
        walkRound(QStringLiteral("settings"), QStringLiteral("Tab"), *nodes);
        walkRound(QStringLiteral("settings"), QStringLiteral("shift+Tab"), *nodes);
        // The switch is one, and says whether it is on.
        const auto online = std::find_if(nodes->begin(), nodes->end(), [](const Node& node) {
            return node.is("showing") && node.name == QLatin1String("Online") && node.role != QLatin1String("label");
        });
        QVERIFY(online != nodes->end());
        QCOMPARE(online->role, QStringLiteral("check box"));
        QVERIFY(online->is("checked"));
    }

    // Each page of the settings list, opened from it: the page, named by
    // its title, shows beside the list.
    void settingsPages_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("title");
        QTest::newRow("notifications") << "Notifications & Sounds" << "Notifications & Sounds";
        QTest::newRow("advanced") << "Advanced Settings" << "Advanced Settings";
        QTest::newRow("backup") << "Backup" << "Backup";
        QTest::newRow("about") << "About" << "About";
        QTest::newRow("pin lock") << "PIN Lock" << "PIN Lock Settings";
        QTest::newRow("report") << "Report a problem" << "Report a problem";
    }
    void settingsPages()
    {
        QFETCH(QString, row);
        QFETCH(QString, title);
        // The row takes the focus, which scrolls the list to it.
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), row}).join().isEmpty());
        QVERIFY(treeShowing(QStringLiteral("push button"), row));
        const std::optional<QList<Node>> nodes =
            open(QStringLiteral("push button"), row, QStringLiteral("page tab"), title);
        QVERIFY(nodes);
        checkTree(row, *nodes);
    }

    // Advanced Settings: every row, the values of the call's time-out and
    // of the media ports among them, is a stop of Tab and shows its focus.
    void advancedSettings()
    {
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("Advanced Settings")})
                     .join()
                     .isEmpty());
        const std::optional<QList<Node>> nodes = open(QStringLiteral("push button"), QStringLiteral("Advanced Settings"),
                                                      QStringLiteral("page tab"), QStringLiteral("Advanced Settings"));
        QVERIFY(nodes);
        for (const QString& row : {QStringLiteral("Call Timeout"), QStringLiteral("SRTP Port Range")})
            QVERIFY2(showing(*nodes, QStringLiteral("push button"), row), qPrintable(row));
        walkRound(QStringLiteral("advanced settings"), QStringLiteral("Tab"), *nodes, {.paneEdge = std::nullopt, .focusShows = true});
    }

    // Report a problem: Tab leaves the description for the first way to
    // send it, and types no tab character into it.
    void reportProblem()
    {
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("Report a problem")})
                     .join()
                     .isEmpty());
        const std::optional<QList<Node>> nodes = open(QStringLiteral("push button"), QStringLiteral("Report a problem"),
                                                      QStringLiteral("text"), QStringLiteral("Type here..."));
        QVERIFY(nodes);
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("text"), QStringLiteral("Type here...")}).join().isEmpty());
        QVERIFY(m_window.type(QStringLiteral("It froze")));
        QCOMPARE(focusAfter(QStringLiteral("Tab")), QStringLiteral("Share"));
        QCOMPARE(focusAfter(QStringLiteral("shift+Tab")), QStringLiteral("Type here..."));
        const std::optional<QList<Node>> after = treeShowing(QStringLiteral("text"), QStringLiteral("Type here..."));
        QVERIFY(after);
        const std::optional<Node> field = showing(*after, QStringLiteral("text"), QStringLiteral("Type here..."));
        QVERIFY(field);
        QCOMPARE(field->text, QStringLiteral("It froze"));
    }

    // The theme dialog, opened by Enter on its row, puts the focus on a
    // choice; Escape closes it and the row has the focus again.
    void themeDialog()
    {
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("Theme")})
                     .join()
                     .isEmpty());
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY2(eventually([&] { return reader({QStringLiteral("focused")}).join().contains("radio button"); },
                            scaledWait(10000)),
                 "Enter on Theme opened no dialog with a choice in focus");
        QVERIFY(m_window.key(QStringLiteral("Escape")));
        QVERIFY2(eventually([&] { return reader({QStringLiteral("focused")}).join().contains("\"Theme\""); },
                            scaledWait(10000)),
                 "the Theme row did not have the focus back");
    }

    // The language dialog, opened by Enter on its row: Tab goes down the
    // languages, each scrolled into view as it comes; Escape closes it and
    // the row has the focus again.
    void languageDialog()
    {
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("Language")})
                     .join()
                     .isEmpty());
        QVERIFY(m_window.key(QStringLiteral("Return")));
        const std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("dialog"), QStringLiteral("Select Language"));
        QVERIFY2(nodes, "Enter on Language opened no dialog");
        checkTree(QStringLiteral("language dialog"), *nodes);
        const std::optional<Node> dialog = showing(*nodes, QStringLiteral("dialog"), QStringLiteral("Select Language"));
        QVERIFY(dialog);
        int choices = 0;
        for (const Node& node : *nodes)
            choices += node.role == QLatin1String("radio button");
        QVERIFY(choices > 20);
        const QList<Node> visited = pressed(QStringLiteral("Tab"), choices);
        QStringList names;
        for (const Node& node : visited) {
            QVERIFY2(node.role == QLatin1String("radio button"), qPrintable(node.toString()));
            QVERIFY2(node.is("showing") && dialog->extents.contains(node.extents.center()),
                     qPrintable(QStringLiteral("out of view: ") + node.toString()));
            names << node.name;
        }
        QVERIFY2(QSet<QString>(names.begin(), names.end()).size() > choices / 2, qPrintable(names.join(QLatin1String(", "))));
        QVERIFY(m_window.key(QStringLiteral("Escape")));
        QVERIFY2(eventually([&] { return reader({QStringLiteral("focused")}).join().contains("\"Language\""); },
                            scaledWait(10000)),
                 "the Language row did not have the focus back");
    }

    void preferences()
    {
        const std::optional<QList<Node>> nodes = open(QStringLiteral("push button"), QStringLiteral("Preferences"),
                                                      QStringLiteral("push button"), QStringLiteral("Font Size"));
        QVERIFY(nodes);
        checkTree(QStringLiteral("preferences"), *nodes);
        // The Bluetooth and logging switches show on and cannot be changed,
        // and say so; the switches beside them can.
        int fixedSwitches = 0;
        for (const Node& node : *nodes) {
            if (!node.is("showing") || node.role != QLatin1String("check box"))
                continue;
            const bool fixed =
                node.name == QLatin1String("Enable Bluetooth") || node.name == QLatin1String("Enable Logging");
            fixedSwitches += fixed;
            QVERIFY2(node.is("enabled") != fixed && node.is("sensitive") != fixed, qPrintable(node.toString()));
        }
        QVERIFY(fixedSwitches > 0);
        walkRound(QStringLiteral("preferences"), QStringLiteral("Tab"), *nodes);
        walkRound(QStringLiteral("preferences"), QStringLiteral("shift+Tab"), *nodes);
    }

    // Escape closes the dialog in front, and only it.
    void escapeClosesTheDialog()
    {
        const std::optional<QList<Node>> nodes = open(QStringLiteral("push button"), QStringLiteral("Font Size"),
                                                      QStringLiteral("dialog"), QString());
        QVERIFY(nodes);
        QVERIFY(m_window.key(QStringLiteral("Escape")));
        QVERIFY(eventually(
            [&] {
                const QList<Node> now = tree();
                return std::none_of(now.begin(), now.end(), [](const Node& node) {
                    return node.role == QLatin1String("dialog") && node.is("showing");
                }) && std::any_of(now.begin(), now.end(), [](const Node& node) {
                    return node.name == QLatin1String("Font Size") && node.is("showing");
                });
            },
            scaledWait(10000)));
    }

    // Ben's profile in the root view window (the test looks at it from now
    // on), gone to `location`; it stays open for the next slot.
    bool openRootView(const QString& location)
    {
        if (!m_ben) {
            m_ben = std::make_unique<HostProcess>(root.profile("ben"), root.service(), m_env);
            m_ben->startProgram(QStringLiteral(MERVANTA_ROOT_VIEW_WINDOW));
            if (m_ben->waitForEvent(QStringLiteral("screen_push|/conversations|")).isEmpty()) {
                qWarning("%s", m_ben->output().constData());
                return false;
            }
            m_benWindow = windowOf(*m_ben);
        }
        m_lookAtBen = true;
        if (m_benWindow.id.isEmpty() || !m_benWindow.tool({"windowfocus", "--sync", m_benWindow.id}))
            return false;
        m_ben->process().write(("go " + location + QLatin1Char('\n')).toUtf8());
        return true;
    }

    // The mail page, in the root view window on Ben's profile (no control of
    // the program leads there yet): a folder chosen and a mail written and
    // sent by the keyboard alone, every control of the composer reached
    // once a Tab round in reading order, each showing its focus.
    void mail()
    {
        QVERIFY(openRootView(QStringLiteral("/mail")));
        std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("push button"), QStringLiteral("New mail"));
        QVERIFY(nodes);
        checkTree(QStringLiteral("mail"), *nodes);

        // The folders: each a stop of Tab that a reader presses; Enter on
        // one shows it, as the reader's press does.
        for (const QString& folder : {QStringLiteral("Inbox"), QStringLiteral("Archive"), QStringLiteral("Outbox"),
                                      QStringLiteral("Sent"), QStringLiteral("Drafts"), QStringLiteral("Trash")}) {
            const std::optional<Node> row = showing(*nodes, QStringLiteral("list item"), folder);
            QVERIFY2(row && row->is("focusable") && row->actions.contains(QStringLiteral("Press")), qPrintable(folder));
        }
        const auto shows = [&](const QString& role, const QString& name) {
            return eventually(
                [&] {
                    const QList<Node> now = tree();
                    return std::any_of(now.begin(), now.end(), [&](const Node& node) {
                        return node.is("showing") && node.role == role && node.name == name;
                    });
                },
                scaledWait(10000));
        };
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("list item"), QStringLiteral("Sent")}).join().isEmpty());
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY2(shows(QStringLiteral("label"), QStringLiteral("Sent")), "Enter on a folder did not show it");
        QVERIFY(press(QStringLiteral("list item"), QStringLiteral("Inbox")));
        QVERIFY2(shows(QStringLiteral("label"), QStringLiteral("Inbox")), "the reader's press on a folder did not show it");

        // Enter on New mail opens the composer, its To field in focus.
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("New mail")}).join().isEmpty());
        QVERIFY(m_window.key(QStringLiteral("Return")));
        nodes = treeShowing(QStringLiteral("text"), QStringLiteral("Subject:"));
        QVERIFY2(nodes, "Enter on New mail opened no composer");
        checkTree(QStringLiteral("composer"), *nodes);
        QVERIFY(eventually([&] { return reader({QStringLiteral("focused")}).join().contains("\"TO\""); },
                           scaledWait(10000)));

        // One Tab round through the composer from its first control, in
        // reading order, each control once and showing its focus, the
        // toolbar's buttons scrolled into view on the way; Shift+Tab goes
        // back the same way.
        const std::optional<Node> editor = showing(*nodes, QStringLiteral("text"), QStringLiteral("Write your message..."));
        QVERIFY(editor);
        const std::optional<Node> discard = showing(*nodes, QStringLiteral("push button"), QStringLiteral("Discard draft"));
        QVERIFY(discard);
        // The composer's pane: right of the message list, below the
        // workspace's toolbar (its title row starts with Discard).
        const int composerLeft = editor->extents.left() - 2;
        const int composerTop = discard->extents.top() - 8;
        const auto inComposer = [&](const Node& node) {
            return node.extents.left() >= composerLeft && node.extents.top() >= composerTop;
        };
        QList<Node> composerStops;
        for (const Node& stop : tabStops(*nodes)) {
            if (inComposer(stop))
                composerStops << stop;
        }
        std::stable_sort(composerStops.begin(), composerStops.end(),
                         [](const Node& a, const Node& b) { return readsBefore(a.extents, b.extents, 0); });
        QCOMPARE(composerStops.first().name, QStringLiteral("Discard draft"));
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("Discard draft")})
                     .join()
                     .isEmpty());
        const QList<Node> forward = pressed(QStringLiteral("Tab"), 40, true, editor->name);
        const auto toEditor = std::find_if(forward.begin(), forward.end(), [&](const Node& node) { return node.path == editor->path; });
        QVERIFY2(toEditor != forward.end(), "Tab never reached the editor");
        const QList<Node> round = QList<Node>{composerStops.first()} + QList<Node>(forward.begin(), toEditor + 1);
        QStringList order;
        QSet<QString> once;
        QList<QRect> placed;
        for (const Node& node : round) {
            order << node.toString();
            QVERIFY2(node.is("showing") && inComposer(node),
                     qPrintable(QStringLiteral("Tab left the composer:\n") + order.join(QLatin1Char('\n'))));
            QVERIFY2(!once.contains(node.path), qPrintable(QStringLiteral("twice:\n") + order.join(QLatin1Char('\n'))));
            once.insert(node.path);
            const auto first = std::find_if(composerStops.begin(), composerStops.end(),
                                            [&](const Node& stop) { return stop.path == node.path; });
            if (first != composerStops.end())
                placed << first->extents;
        }
        for (const Node& stop : composerStops)
            QVERIFY2(once.contains(stop.path), qPrintable(QStringLiteral("never reached: ") + stop.toString()));
        for (qsizetype i = 1; i < placed.size(); ++i)
            QVERIFY2(readsBefore(placed[i - 1], placed[i], 0),
                     qPrintable(QStringLiteral("not in reading order:\n") + order.join(QLatin1Char('\n'))));
        checkFocusShows(forward, toEditor - forward.begin() + 1, *nodes, root.profile("shots"));
        if (QTest::currentTestFailed())
            return;
        m_reached << QStringLiteral("composer (Tab): %1 of %2 shown at first").arg(placed.size()).arg(composerStops.size());
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("text"), QStringLiteral("Write your message...")})
                     .join()
                     .isEmpty());
        const QList<Node> backward = pressed(QStringLiteral("shift+Tab"), int(round.size()) - 1);
        QStringList back;
        for (const Node& node : backward)
            back.prepend(node.path);
        QStringList there;
        for (qsizetype i = 0; i + 1 < round.size(); ++i)
            there << round[i].path;
        QCOMPARE(back, there);

        // A mail written and sent by the keyboard alone: Ann from the
        // directory's suggestion, a subject, a line, Send.
        QVERIFY(pressUntil(QStringLiteral("Tab"), QStringLiteral("TO"), 4));
        QVERIFY(m_window.type(QStringLiteral("e2e_ann")));
        QVERIFY(eventually(
            [&] {
                const QList<Node> now = tree();
                return std::any_of(now.begin(), now.end(), [](const Node& node) {
                    return node.is("showing") && node.name.contains(QLatin1String("e2e_ann")) &&
                           node.role != QLatin1String("text");
                });
            },
            scaledWait(15000)));
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY(pressUntil(QStringLiteral("Tab"), QStringLiteral("Subject:"), 6));
        QVERIFY(m_window.type(QStringLiteral("Keys only")));
        QVERIFY(pressUntil(QStringLiteral("Tab"), QStringLiteral("Write your message..."), 40));
        QVERIFY(m_window.type(QStringLiteral("Sent without a mouse.")));
        QVERIFY(pressUntil(QStringLiteral("shift+Tab"), QStringLiteral("\u27A4 Send"), 40));
        QVERIFY(m_window.key(QStringLiteral("Return")));
        // The notice closes by itself and a busy machine can read the tree
        // after it went: a sent mail also takes the composer away.
        QVERIFY2(eventually(
                     [&] {
                         const QList<Node> now = tree();
                         const bool notice = std::any_of(now.begin(), now.end(), [](const Node& node) {
                             return node.is("showing") && node.name == QLatin1String("Email sent");
                         });
                         const bool composer = std::any_of(now.begin(), now.end(), [](const Node& node) {
                             return node.is("showing") && node.name == QLatin1String("Write your message...");
                         });
                         return notice || !composer;
                     },
                     scaledWait(15000)),
                 "the mail was not sent");
    }

    // Reading mail by keyboard, on from the mail just sent: the Sent folder
    // by the reader's press, Tab to the message list (one stop, on its
    // row, which shows its focus), Enter opens the conversation, Tab goes
    // on to Reply (showing its focus) and Enter on Reply starts the reply.
    void mailReading()
    {
        QVERIFY(press(QStringLiteral("list item"), QStringLiteral("Sent")));
        std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("label"), QStringLiteral("Sent"));
        QVERIFY2(nodes, "the reader's press on Sent did not show it");
        const auto sentRow = std::find_if(nodes->begin(), nodes->end(), [](const Node& node) {
            return node.is("showing") && node.role == QLatin1String("list item") &&
                   node.name.contains(QLatin1String("Keys only"));
        });
        QVERIFY2(sentRow != nodes->end(), "no row of the sent mail");
        const QString rowName = sentRow->name;
        // The stop before the list, then one Tab onto the row, pictured.
        QVERIFY2(pressUntil(QStringLiteral("Tab"), rowName, 40), "Tab never reached the sent mail's row");
        QVERIFY(!focusAfter(QStringLiteral("shift+Tab")).isEmpty());
        const QList<Node> toRow = pressed(QStringLiteral("Tab"), 1, true);
        QVERIFY(!toRow.isEmpty() && toRow.first().name == rowName);
        checkFocusShows(toRow, 1, *nodes, root.profile("shots"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_window.key(QStringLiteral("Return")));
        nodes = treeShowing(QStringLiteral("push button"), QStringLiteral("Reply"));
        QVERIFY2(nodes, "Enter on the row opened no conversation");
        QVERIFY2(pressUntil(QStringLiteral("Tab"), QStringLiteral("Reply"), 10), "Tab never reached Reply");
        QVERIFY(!focusAfter(QStringLiteral("shift+Tab")).isEmpty());
        const QList<Node> toReply = pressed(QStringLiteral("Tab"), 1, true);
        QVERIFY(!toReply.isEmpty() && toReply.first().name == QLatin1String("Reply"));
        checkFocusShows(toReply, 1, *nodes, root.profile("shots"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY2(treeShowing(QStringLiteral("text"), QStringLiteral("Write your message...")),
                 "Enter on Reply started no reply");
        m_reached << QStringLiteral("mail reading: the list's row and Reply by Tab, each showing its focus");
    }

    // The calendar, in the same window: the mini-month's days are stops of
    // Tab that show their focus, and each plus is named with the day and
    // hour it adds an event at.
    void calendar()
    {
        const auto done = qScopeGuard([&] {
            m_lookAtBen = false;
            m_ben.reset();
            m_window.tool({"windowfocus", "--sync", m_window.id});
        });
        QVERIFY(openRootView(QStringLiteral("/calendar")));
        const std::optional<QList<Node>> nodes = treeShowing(QStringLiteral("push button"), QStringLiteral("15"));
        QVERIFY(nodes);
        checkTree(QStringLiteral("calendar"), *nodes);
        // The mail page's composer, hidden now, keeps no focus (what is
        // typed would go there): a control of the calendar has it.
        std::optional<Node> focused;
        QVERIFY2(controlHasFocus(focused), qPrintable(focused ? focused->toString() : QStringLiteral("no focus")));
        QSet<QString> pluses;
        int plusCount = 0;
        for (const Node& node : *nodes) {
            if (!node.is("showing"))
                continue;
            if (node.name.startsWith(QLatin1String("Add event"))) {
                ++plusCount;
                pluses.insert(node.name);
                QVERIFY2(node.name.contains(QLatin1String("9:00")), qPrintable(node.name));
            }
        }
        QVERIFY(plusCount > 0);
        QCOMPARE(pluses.size(), plusCount);
        // The mini-month's days, from the 14th: Tab reaches the 15th and the
        // 16th, each showing its focus.
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("14")}).join().isEmpty());
        const QList<Node> days = pressed(QStringLiteral("Tab"), 2, true);
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[0].name, QStringLiteral("15"));
        QCOMPARE(days[1].name, QStringLiteral("16"));
        checkFocusShows(days, days.size(), *nodes, root.profile("shots"));
    }

    // The lock screen. A four-digit PIN is set first on the PIN Lock page
    // (its switch, the code's kind, the code twice); the PIN Lock row then
    // asks for it. The lock screen's PIN is typed and Enter unlocks it.
    void pinLockScreen()
    {
        // The row takes the focus, which scrolls the settings list to it.
        const auto showRow = [&] {
            return !reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("PIN Lock")})
                        .join()
                        .isEmpty() &&
                   treeShowing(QStringLiteral("push button"), QStringLiteral("PIN Lock"));
        };
        QVERIFY(press(QStringLiteral("page tab"), QStringLiteral("Settings")));
        QVERIFY(showRow());
        QVERIFY(open(QStringLiteral("push button"), QStringLiteral("PIN Lock"), QStringLiteral("page tab"),
                     QStringLiteral("PIN Lock Settings")));
        QVERIFY(open(QStringLiteral("check box"), QStringLiteral("Disabled"), QStringLiteral("push button"),
                     QStringLiteral("FOUR DIGIT CODE")));
        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("push button"), QStringLiteral("FOUR DIGIT CODE")})
                     .join()
                     .isEmpty());
        QVERIFY(m_window.key(QStringLiteral("Return")));
        const std::optional<QList<Node>> setup = treeShowing(QStringLiteral("password text"), QStringLiteral("Enter PIN"));
        QVERIFY(setup);
        checkTree(QStringLiteral("PIN setup"), *setup);
        QVERIFY(m_window.type(QStringLiteral("1357")));
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY(treeShowing(QStringLiteral("password text"), QStringLiteral("Confirm PIN")));
        QVERIFY(m_window.type(QStringLiteral("1357")));
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY2(treeShowing(QStringLiteral("check box"), QStringLiteral("Enabled")), "the PIN was not set");
        QVERIFY(showRow());

        const std::optional<QList<Node>> nodes = open(QStringLiteral("push button"), QStringLiteral("PIN Lock"),
                                                      QStringLiteral("password text"), QStringLiteral("Enter PIN"));
        QVERIFY2(nodes, "the PIN Lock row asked for no PIN");
        checkTree(QStringLiteral("PIN lock"), *nodes);
        // The entry's column reads before the pad beside it.
        const std::optional<Node> one = showing(*nodes, QStringLiteral("push button"), QStringLiteral("1"));
        QVERIFY(one);
        walkRound(QStringLiteral("PIN lock"), QStringLiteral("Tab"), *nodes, {.paneEdge = one->extents.left() - 10});
        walkRound(QStringLiteral("PIN lock"), QStringLiteral("shift+Tab"), *nodes, {.paneEdge = one->extents.left() - 10});

        QVERIFY(!reader({QStringLiteral("focus"), QStringLiteral("password text"), QStringLiteral("Enter PIN")})
                     .join()
                     .isEmpty());
        QVERIFY(m_window.type(QStringLiteral("1357")));
        QVERIFY(m_window.key(QStringLiteral("Return")));
        QVERIFY2(treeShowing(QStringLiteral("page tab"), QStringLiteral("PIN Lock Settings")), "the PIN did not unlock");
    }

    // Unlocked, a control of the page in front has the focus.
    void focusAfterUnlocking()
    {
        std::optional<Node> focused;
        QVERIFY2(controlHasFocus(focused), qPrintable(focused ? focused->toString() : QStringLiteral("no focus")));
    }
};

QTEST_GUILESS_MAIN(TestHostAccessibilityE2e)
#include "tst_host_accessibility_e2e.moc"
