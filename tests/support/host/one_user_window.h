#pragma once

#include "tests/support/host/host_process.h"
#include "tests/support/host/window_items.h"
#include "tests/support/host/x_display.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QtTest>

#include <memory>
#include <optional>

// The environment of an English program on `display` (see inEnglish).
inline QProcessEnvironment englishDisplayEnv(const HostTestRoot& root, const XServer& display)
{
    QProcessEnvironment env = inEnglish(root.environment(QStringLiteral("xcb")));
    env.insert(QStringLiteral("DISPLAY"), display.name);
    return env;
}

// One user's program in a window, as the one-window end-to-end tests run
// it: the real program on the user's profile, started until it shows the
// conversations and its window is found, then taken to a route the way a
// link of the program takes the user there (the window program's "go"
// command asks the router). The items of the window are read through
// `items` (tests/support/host/window_items.h).
class OneUserWindow {
public:
    OneUserWindow(const HostTestRoot& root, const QProcessEnvironment& env, const QString& user = QStringLiteral("user"))
        : window{env, {}}, m_app(std::make_unique<HostProcess>(root.profile(user), root.service(), env)),
          m_items(*m_app)
    {
    }
    ~OneUserWindow() { close(); }

    // Starts the program; then, when `route` is given, goes there and waits
    // until `landmark` (an item of the page) stands still. False, with a
    // warning saying why, when a step fails.
    bool open(const QString& route = {}, const QString& landmark = {})
    {
        if (const QString notShown = startUntilShown(*m_app, window); !notShown.isEmpty()) {
            qWarning("%s", qPrintable(notShown));
            return false;
        }
        if (route.isEmpty())
            return true;
        if (landmark.isEmpty()) {
            m_app->process().write(QStringLiteral("go %1\n").arg(route).toUtf8());
            return true;
        }
        return m_items.goTo(route, landmark);
    }

    // Ends the run as a user closes the program, so that a later start finds
    // everything it wrote.
    void close()
    {
        if (m_app->process().state() == QProcess::NotRunning)
            return;
        m_app->process().closeWriteChannel();
        m_app->process().waitForFinished(scaledWait(20000));
    }

    // Presses the one item called `name` once it stands still, again until
    // `then` shows as `accept` wants (a press a busy machine lost is made
    // again; presses that took effect do no harm).
    bool press(const QString& name, const QString& then, const AcceptItems& accept, int attempts = 3)
    {
        const std::optional<SeenItems> item = m_items.waitStill(name);
        return item && m_items.actUntil([&] { return window.click(item->first().center()); }, then, {}, accept,
                                        attempts);
    }

    HostProcess& app() { return *m_app; }
    WindowItems& items() { return m_items; }
    // Whether the program printed no QML error (they name their file by its
    // qrc: address).
    bool noQmlErrors() { return !m_app->output().contains("qrc:/"); }
    QByteArray output() { return m_app->output(); }

    Window window;

private:
    std::unique_ptr<HostProcess> m_app;
    WindowItems m_items;
};

// The frame of a one-window test, which its test class derives from: a
// test root (the profile, the service, screenshots) and a display, started
// before the first test function, and a new user signed up on the local
// core with the account open in the profile "user". The test is skipped
// where a tool it needs is missing: Xvfb, xdotool and the `moreTools` it
// names.
class OneUserTest : public QObject {
    Q_OBJECT

public:
    explicit OneUserTest(QStringList moreTools = {}) : m_moreTools(std::move(moreTools)) {}

protected:
    HostTestRoot root;
    XServer display;

    QString shot(const QString& name) const { return root.path(name + QStringLiteral(".png")); }
    QProcessEnvironment displayEnv() const { return englishDisplayEnv(root, display); }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        if (const std::optional<QString> missing = missingTool(QStringList{"Xvfb", "xdotool"} + m_moreTools))
            QSKIP(qPrintable(*missing + QStringLiteral(" is not installed")));
        QVERIFY(display.start());
        const QString notOpen = root.openAccount(QStringLiteral(MERVANTA_OPEN_ACCOUNT), QStringLiteral("user"));
        QVERIFY2(notOpen.isEmpty(), qPrintable(notOpen));
    }

private:
    QStringList m_moreTools;
};
