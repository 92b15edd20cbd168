// The activation channel with the real program under Xvfb: when another
// program's window takes the keyboard focus the application hears "active"
// false, and true when the focus comes back to Mervanta's window. The focus
// is moved with xdotool (there is no window manager to move it).
#include "tests/support/host/x_display.h"

#include <QtTest>

namespace {

// The lines of the program's activation log in its output, in order:
// "true" or "false" for each "active" that reached the application.
QStringList deliveredActive(HostProcess& app)
{
    QStringList delivered;
    for (const QByteArray& line : app.output().split('\n')) {
        if (line.contains("\"active\" true delivered"))
            delivered << QStringLiteral("true");
        else if (line.contains("\"active\" false delivered"))
            delivered << QStringLiteral("false");
    }
    return delivered;
}

} // namespace

class TestHostActivationE2e : public QObject {
    Q_OBJECT

    HostTestRoot root;
    XServer server;
    QProcessEnvironment env;

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("xclock")).isEmpty())
            QSKIP("xclock is not installed");
        if (!server.start())
            QSKIP("Xvfb is not installed or did not start");
        env = root.environment(QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), server.name);
    }

    void focusElsewhereAndBack()
    {
        QProcessEnvironment appEnv = env;
        appEnv.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("mervanta.host.activation.debug=true"));
        HostProcess app(root.profile(QStringLiteral("active")), root.service(), appEnv);
        app.start();
        // The terms of use are the first page of a fresh profile: the root
        // view listens by then.
        QVERIFY2(!app.waitForEvent(QStringLiteral("screen_push|/licensing"), 60000).isEmpty(), app.output().constData());

        Window mervanta{env, {}};
        QVERIFY(mervanta.find());
        QVERIFY2(eventually([&] { return deliveredActive(app).endsWith(QStringLiteral("true")); }, scaledWait(10000)),
                 app.output().constData());
        // What the start-up sent (the start picture's window had the focus
        // first) is left out from here on.
        const qsizetype before = deliveredActive(app).size();

        // Another program's window takes the focus.
        QProcess clock;
        clock.setProcessEnvironment(env);
        clock.start(QStringLiteral("xclock"), {QStringLiteral("-geometry"), QStringLiteral("100x100+1290+10")});
        QVERIFY(clock.waitForStarted());
        Window other{env, {}};
        QVERIFY(other.find(QStringLiteral("^xclock$")));
        QVERIFY2(eventually([&] { return deliveredActive(app).endsWith(QStringLiteral("false")); }, scaledWait(10000)),
                 app.output().constData());

        // And Mervanta's window takes it back.
        QVERIFY(mervanta.tool({"windowfocus", "--sync", mervanta.id}).has_value());
        QVERIFY2(eventually([&] { return deliveredActive(app).endsWith(QStringLiteral("true")); }, scaledWait(10000)),
                 app.output().constData());
        qInfo() << "delivered:" << deliveredActive(app);
        // Each change once: false, then true.
        QCOMPARE(deliveredActive(app).mid(before), QStringList({"false", "true"}));

        clock.kill();
        clock.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestHostActivationE2e)
#include "tst_host_activation_e2e.moc"
