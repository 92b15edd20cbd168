#include "host_process.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

namespace {

// Runs xdotool on the test's display; false when it fails.
bool xdo(const QProcessEnvironment& env, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QDateTime timeOf(const QString& logLine)
{
    return QDateTime::fromString(logLine.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs);
}

} // namespace

// The real program on a real (virtual) display: a fresh profile shows the
// splash and, a second later, the terms of use; an open account goes to the
// conversations; a new user goes through onboarding with the keyboard.
class TestHostStartupE2e : public QObject {
    Q_OBJECT

    HostTestRoot root;
    QProcess xvfb;
    QString display;
    QProcessEnvironment env;

    QString profile(const QString& name) const { return root.profile(name); }
    QString service() const { return root.service(); }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (server.isEmpty())
            QSKIP("Xvfb is not installed");
        for (int n = 140; n < 200 && display.isEmpty(); ++n) {
            if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                display = QStringLiteral(":%1").arg(n);
        }
        QVERIFY(!display.isEmpty());
        xvfb.start(server, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + display.mid(1)), 10000);

        env = root.environment(QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }

    void cleanupTestCase()
    {
        if (xvfb.state() != QProcess::NotRunning) {
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        }
    }

    void freshProfileShowsSplashThenTerms()
    {
        HostProcess app(profile("fresh"), service(), env);
        app.start();
        const QString splash = app.waitForEvent(QStringLiteral("screen_push|/splash|"));
        QVERIFY2(!splash.isEmpty(), app.output().constData());
        const QString terms = app.waitForEvent(QStringLiteral("screen_push|/licensing|"));
        QVERIFY2(!terms.isEmpty(), app.output().constData());
        const qint64 shownFor = timeOf(splash).msecsTo(timeOf(terms));
        QVERIFY2(shownFor >= 1000 && shownFor < 5000, qPrintable(QString::number(shownFor)));
        QCOMPARE(app.process().state(), QProcess::Running);

        // The window shows the terms page: its picture, not one flat colour.
        const QString shot = root.path(QStringLiteral("screen.png"));
        const QString grabber = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (!grabber.isEmpty()) {
            QTest::qWait(500);
            QCOMPARE(QProcess::execute(grabber, {QStringLiteral("-display"), display, QStringLiteral("-window"),
                                                 QStringLiteral("root"), shot}),
                     0);
            const QImage screen(shot);
            QVERIFY(!screen.isNull());
            int darkest = 255;
            int lightest = 0;
            for (int y = screen.height() / 8; y < screen.height(); y += screen.height() / 8) {
                for (int x = screen.width() / 8; x < screen.width(); x += screen.width() / 8) {
                    darkest = std::min(darkest, qGray(screen.pixel(x, y)));
                    lightest = std::max(lightest, qGray(screen.pixel(x, y)));
                }
            }
            QVERIFY2(lightest - darkest > 30, qPrintable(QStringLiteral("%1..%2").arg(darkest).arg(lightest)));
        }
        QVERIFY2(!app.output().contains("QML"), app.output().constData());
    }

    void openAccountShowsTheConversations()
    {
        QProcess opener;
        QProcessEnvironment openerEnv = env;
        openerEnv.insert(QStringLiteral("MERVANTA_PROFILE_DIR"), profile("open"));
        openerEnv.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), service());
        openerEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        opener.setProcessEnvironment(openerEnv);
        opener.setProcessChannelMode(QProcess::MergedChannels);
        opener.start(QStringLiteral(MERVANTA_OPEN_ACCOUNT), {});
        QVERIFY(opener.waitForFinished(60000));
        QVERIFY2(opener.exitCode() == 0, opener.readAll().constData());

        HostProcess app(profile("open"), service(), env);
        app.start();
        QVERIFY2(!app.waitForEvent(QStringLiteral("screen_push|/conversations|")).isEmpty(), app.output().constData());
        for (const QString& line : app.events())
            QVERIFY2(!line.contains(QStringLiteral("/licensing")), qPrintable(line));
    }

    // A new user accepts the terms, signs up anonymously with a user name of
    // their own and lands on the conversations; the next start of the same
    // profile opens the conversations directly.
    void newUserSignsUpAnonymouslyAndComesBackSignedIn()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        const QString folder = profile(QStringLiteral("signup"));
        {
            HostProcess app(folder, service(), env);
            app.start();
            QVERIFY2(!app.waitForEvent(QStringLiteral("screen_push|/licensing|")).isEmpty(), app.output().constData());
            // Tick the box, then "Create Account".
            QVERIFY2(keysThenEvent(app, {"space", "Tab", "space"},
                                   QStringLiteral("create_account_from_license_tapped|licensing_agreement|")),
                     app.output().constData());
            QVERIFY(!app.waitForEvent(QStringLiteral("screen_push|/sign-up-choice|")).isEmpty());
            // Past the Google and e-mail choices to "Register Anonymously".
            QVERIFY2(keysThenEvent(app, {"Tab", "Tab", "space"}, QStringLiteral("register_anonymously|sign_up_choice|")),
                     app.output().constData());
            // A user name typed with capitals and a blank, which the field folds as it is typed.
            QVERIFY2(keysThenEvent(app, {"=E2E Anon_User", "Return"}, QStringLiteral("screen_push|/sign-up-password|")),
                     app.output().constData());
            QVERIFY(!app.waitForEvent(QStringLiteral("continue|sign_up_anon_username|")).isEmpty());
            QVERIFY2(keysThenEvent(app, {"=E2e-Secret-1", "Tab", "=E2e-Secret-1", "Return"},
                                   QStringLiteral("screen_push|/conversations|")),
                     app.output().constData());
            QVERIFY(!app.waitForEvent(QStringLiteral("sign_up_attempted|sign_up_password|")).isEmpty());
            QVERIFY2(!app.output().contains("QML"), app.output().constData());
            app.process().terminate();
            app.process().waitForFinished(10000);
        }
        HostProcess again(folder, service(), env);
        const int before = int(again.events().size());
        again.start();
        QTest::qWait(200);
        QString conversations;
        QElapsedTimer waited;
        waited.start();
        while (conversations.isEmpty() && waited.elapsed() < 20000) {
            const QStringList lines = again.events().mid(before);
            for (const QString& line : lines) {
                QVERIFY2(!line.contains(QStringLiteral("/licensing")), qPrintable(line));
                if (line.contains(QStringLiteral("screen_push|/conversations|")))
                    conversations = line;
            }
            QTest::qWait(100);
        }
        QVERIFY2(!conversations.isEmpty(), again.output().constData());
    }

    // Sign-up by e-mail with the keyboard: name, e-mail address, user name
    // and password, each submitted with Enter, end at the conversations.
    void newUserSignsUpByEmail()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        HostProcess app(profile(QStringLiteral("mail-signup")), service(), env);
        app.start();
        QVERIFY2(!app.waitForEvent(QStringLiteral("screen_push|/licensing|")).isEmpty(), app.output().constData());
        QVERIFY2(keysThenEvent(app, {"space", "Tab", "space"}, QStringLiteral("screen_push|/sign-up-choice|")),
                 app.output().constData());
        QVERIFY2(keysThenEvent(app, {"Tab", "space"}, QStringLiteral("screen_push|/sign-up-name|")),
                 app.output().constData());
        QVERIFY2(keysThenEvent(app, {"=Jo", "Tab", "=Mailer", "Return"}, QStringLiteral("screen_push|/sign-up-email|")),
                 app.output().constData());
        QVERIFY2(keysThenEvent(app, {"=jo.mailer@example.com", "Return"},
                               QStringLiteral("screen_push|/sign-up-email-username|")),
                 app.output().constData());
        QVERIFY2(keysThenEvent(app, {"=jo_mailer", "Return"}, QStringLiteral("screen_push|/sign-up-password|")),
                 app.output().constData());
        QVERIFY2(keysThenEvent(app, {"=Mail-Secret-1", "Tab", "=Mail-Secret-1", "Return"},
                               QStringLiteral("screen_push|/conversations|")),
                 app.output().constData());
        QVERIFY(!app.waitForEvent(QStringLiteral("register_with_email|sign_up_choice|")).isEmpty());
        QVERIFY2(!app.output().contains("QML"), app.output().constData());
    }

private:
    // Sends `keys` to the program's window as a user would type them (an
    // entry starting with "=" is typed as text, any other is one key) once
    // the page's transition has ended, and waits for the event line `event`.
    // Each page gives the keyboard focus to its first control itself.
    bool keysThenEvent(HostProcess& app, const QStringList& keys, const QString& event)
    {
        QTest::qWait(1500);
        if (!xdo(env, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"), QStringLiteral("^Mervanta$"), QStringLiteral("windowfocus"),
                       QStringLiteral("--sync")}))
            return false;
        for (const QString& key : keys) {
            const bool typed = key.startsWith(u'=');
            const QStringList arguments = typed ? QStringList{QStringLiteral("type"), QStringLiteral("--delay"),
                                                              QStringLiteral("30"), key.mid(1)}
                                                : QStringList{QStringLiteral("key"), key};
            if (!xdo(env, arguments))
                return false;
            QTest::qWait(200);
        }
        return !app.waitForEvent(event).isEmpty();
    }
};

QTEST_GUILESS_MAIN(TestHostStartupE2e)
#include "tst_host_startup_e2e.moc"
