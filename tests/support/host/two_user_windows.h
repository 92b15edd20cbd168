#pragma once

#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/x_display.h"

#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The first conversation row of the side panel in the wide layout, below the
// 56-pixel top bar and the 52-pixel search bar.
inline const QPoint kFirstConversationRow(160, 56 + 52 + 36);

// Taps the first conversation row until the chat opens: the list fills in
// once the program has read the conversations, and a click xdotool could
// not make is made again.
inline bool openFirstChat(const Window& window, HostProcess& app)
{
    const EventMark opening(app);
    if (opening.repeatUntil([&] { return window.click(kFirstConversationRow); }, {"screen_push|:uid|"}, 30, 2000))
        return true;
    if (app.process().state() == QProcess::NotRunning)
        qWarning("the program ended (%s, code %d): %s",
                 app.process().exitStatus() == QProcess::CrashExit ? "crashed" : "exited", app.process().exitCode(),
                 app.output().right(4000).constData());
    return false;
}

// Runs a helper program that acts in a profile (sends mail or files) on
// `service`, without a window, while the programs run: its standard output,
// trimmed, or nothing when it failed (said as a warning).
inline std::optional<QString> runProfileHelper(QProcessEnvironment env, const QString& service,
                                               const QString& program, const QStringList& arguments, int ms = 90000)
{
    QProcess helper;
    env.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), service);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    helper.setProcessEnvironment(env);
    helper.start(program, arguments);
    if (!helper.waitForFinished(scaledWait(ms)) || helper.exitStatus() != QProcess::NormalExit
        || helper.exitCode() != 0) {
        qWarning("%s failed (%s): %s", qPrintable(program), qPrintable(arguments.join(' ')),
                 helper.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
}

// Ann and Ben on one local service, as the end-to-end tests between two
// windows start them: the chat-accounts program (MERVANTA_CHAT_ACCOUNTS)
// makes their accounts (they know each other, Ben wrote to Ann once), then
// each runs the real program on a display of their own until both show
// their conversations and their windows are found. `annEnv` and `benEnv`
// may be changed before `start`, and `beforePrograms` set: it runs once the
// accounts exist, before either program starts, and what it returns (when
// not empty) is why the start failed. Several pairs in one test root each take a
// name of their own, which keeps their profiles and services apart.
class TwoUserWindows {
public:
    TwoUserWindows(const HostTestRoot& root, const QProcessEnvironment& base, const XServer& annDisplay,
                   const XServer& benDisplay, const QString& name = {})
        : m_root(root), m_base(base), m_prefix(name.isEmpty() ? QString() : name + QLatin1Char('-')),
          m_service(name.isEmpty() ? root.service() : root.path(m_prefix + QStringLiteral("service")))
    {
        annEnv = withDisplay(base, annDisplay);
        benEnv = withDisplay(base, benDisplay);
    }

    // Whether both windows show their conversations; failure() tells what
    // went wrong when they do not.
    bool start()
    {
        m_failure = startBoth();
        return m_failure.isEmpty();
    }
    QString failure() const { return m_failure; }
    // The profile folder of "ann" or "ben", and the folder of their service
    // (for a helper that acts in a profile while its program runs).
    QString profileOf(const char* user) const { return profile(user); }
    QString serviceFolder() const { return m_service; }
    // A home folder of `user`'s own ("ann" or "ben"), made and set in that
    // user's environment before `start` (where the program's exports go by
    // default): its path.
    QString ownHome(const char* user)
    {
        const QString home = m_root.path(QLatin1String(user) + QStringLiteral("-home"));
        QDir().mkpath(home);
        (QLatin1String(user) == QLatin1String("ann") ? annEnv : benEnv).insert(QStringLiteral("HOME"), home);
        return home;
    }
    // Runs the helper `program` in the profile of `user` ("ann" or "ben")
    // (see runProfileHelper).
    std::optional<QString> runHelper(const QString& program, const char* user, const QStringList& arguments) const
    {
        return runProfileHelper(m_base, m_service, program, QStringList{profile(user)} + arguments);
    }

    QProcessEnvironment annEnv;
    QProcessEnvironment benEnv;
    std::function<QString()> beforePrograms;
    // Ann's nickname for Ben, given when the accounts are made; none when
    // empty.
    QString annNicknameForBen;
    // Ann's and Ben's uids, in that order.
    QStringList uids;
    std::unique_ptr<HostProcess> annApp;
    std::unique_ptr<HostProcess> benApp;
    Window ann;
    Window ben;

private:
    // What went wrong, or nothing once both windows show their conversations.
    QString startBoth()
    {
        QProcess accounts;
        QProcessEnvironment accountsEnv = m_base;
        accountsEnv.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), m_service);
        accountsEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        accounts.setProcessEnvironment(accountsEnv);
        QStringList accountArguments{profile("ann"), profile("ben")};
        if (!annNicknameForBen.isEmpty())
            accountArguments << annNicknameForBen;
        accounts.start(QStringLiteral(MERVANTA_CHAT_ACCOUNTS), accountArguments);
        if (!accounts.waitForFinished(60000) || accounts.exitCode() != 0)
            return QStringLiteral("the accounts were not made: ") + QString::fromUtf8(accounts.readAllStandardError());
        uids = QString::fromUtf8(accounts.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (uids.size() != 2)
            return QStringLiteral("the accounts program printed no two uids: ") + uids.join(QLatin1Char(' '));
        if (beforePrograms) {
            if (const QString failed = beforePrograms(); !failed.isEmpty())
                return failed;
        }

        annApp = std::make_unique<HostProcess>(profile("ann"), m_service, annEnv);
        benApp = std::make_unique<HostProcess>(profile("ben"), m_service, benEnv);
        annApp->start();
        benApp->start();
        for (HostProcess* app : {annApp.get(), benApp.get()}) {
            if (app->waitForEvent(QStringLiteral("screen_push|/conversations|")).isEmpty())
                return QStringLiteral("no conversations shown: ") + QString::fromUtf8(app->output());
        }
        ann = Window{annEnv, {}};
        ben = Window{benEnv, {}};
        // (On a loaded machine xdotool's search can outlast its wait: it is
        // made again.)
        for (Window* window : {&ann, &ben}) {
            bool found = false;
            for (int attempt = 0; attempt < 5 && !found; ++attempt)
                found = window->find();
            if (!found)
                return QStringLiteral("a window was not found");
        }
        return {};
    }

    QString profile(const char* user) const { return m_root.profile(m_prefix + QLatin1String(user)); }
    static QProcessEnvironment withDisplay(QProcessEnvironment env, const XServer& display)
    {
        env.insert(QStringLiteral("DISPLAY"), display.name);
        return env;
    }

    const HostTestRoot& m_root;
    QProcessEnvironment m_base;
    QString m_prefix;
    QString m_service;
    QString m_failure;
};

// Starts `users` (a TwoUserWindows), failing the test function when they do
// not start, and names what the test drives: annApp and benApp (the
// programs), ann and ben (their windows).
#define MERVANTA_START_TWO_USERS(users)                                                                       \
    QVERIFY2((users).start(), qPrintable((users).failure()));                                               \
    HostProcess& annApp = *(users).annApp;                                                                  \
    HostProcess& benApp = *(users).benApp;                                                                  \
    Window& ann = (users).ann;                                                                              \
    Window& ben = (users).ben

// The frame of a test between two windows, which its test class derives
// from: a test root (profiles, the service, screenshots) and a display for
// each user, started before the first test function. The test is skipped
// where a tool it needs is missing: Xvfb, xdotool, ImageMagick's import
// and the `moreTools` it names (text is read in the process, through
// tesseract's library).
class TwoUserTest : public QObject {
    Q_OBJECT

public:
    explicit TwoUserTest(QStringList moreTools = {}) : m_moreTools(std::move(moreTools)) {}

protected:
    HostTestRoot root;
    XServer annDisplay;
    XServer benDisplay;

    QString shot(const QString& name) const { return root.path(name + QStringLiteral(".png")); }

    // Whether tesseract reads every one of `words` in `area` of `window`
    // (each screenshot saved as `name`) within `ms`; `read` gets the words
    // it read last.
    bool readsOnScreen(const Window& window, const QString& name, const QRect& area, const QStringList& words,
                       QStringList& read, int pageMode = 11, int ms = 30000)
    {
        return eventually(
            [&] {
                const QImage screen = window.grab(shot(name));
                if (screen.isNull())
                    return false;
                read.clear();
                for (const Word& word : readWords(screen, area, pageMode))
                    read << word.text;
                return std::all_of(words.begin(), words.end(), [&](const QString& word) { return read.contains(word); });
            },
            scaledWait(ms));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        if (const std::optional<QString> missing =
                missingTool(QStringList{"Xvfb", "xdotool", "import"} + m_moreTools))
            QSKIP(qPrintable(*missing + QStringLiteral(" is not installed")));
        QVERIFY(annDisplay.start());
        QVERIFY(benDisplay.start());
    }

private:
    QStringList m_moreTools;
};
