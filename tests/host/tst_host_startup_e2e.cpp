#include "tests/support/host/host_process.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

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
        QVERIFY2(shownFor >= 1000 && shownFor < scaledWait(5000), qPrintable(QString::number(shownFor)));
        QCOMPARE(app.process().state(), QProcess::Running);

        // The window shows the terms page: its picture, not one flat colour.
        const QString shot = root.path(QStringLiteral("screen.png"));
        const QString grabber = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (!grabber.isEmpty()) {
            QTest::qWait(scaledWait(500));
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

    // Once the program has loaded the core library, the native plug-in has
    // given it the device facts (this system's name from os-release and the
    // user's locale, de_CH.UTF-8 as "de-ch") first, then its providers in
    // their order, each once, the rendering surfaces last.
    void coreLibraryGetsTheDeviceFacts()
    {
        QProcessEnvironment swiss = env;
        swiss.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_CH.UTF-8"));
        const QString folder = profile(QStringLiteral("device-facts"));
        HostProcess app(folder, service(), swiss);
        app.start();
        QVERIFY2(!app.waitForEvent(QStringLiteral("screen_push|/splash|")).isEmpty(), app.output().constData());

        QString osName;
        QFile osRelease(QStringLiteral("/etc/os-release"));
        QVERIFY(osRelease.open(QIODevice::ReadOnly));
        for (const QByteArray& line : osRelease.readAll().split('\n')) {
            if (line.startsWith("PRETTY_NAME="))
                osName = QString::fromUtf8(line.mid(12)).remove(QLatin1Char('"'));
        }
        QVERIFY(!osName.isEmpty());
        QFile log(folder + QStringLiteral("/logs/core.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        const QByteArray facts = "provider registered: device_info [\"linux\",\"" + osName.toUtf8() + "\",\"de-ch\",\"linux\"]";
        QVERIFY2(lines.count(facts) == 1, lines.constData());
        const QList<QByteArray> providers = {"video_driver", "video_screencast", "audio_bridge", "call_kit_service",
                                             "notification_provider", "rendering_ui_surface_provider"};
        qsizetype previous = lines.indexOf(facts);
        for (const QByteArray& name : providers) {
            const QByteArray line = "provider registered: " + name + "\n";
            QVERIFY2(lines.count(line) == 1, lines.constData());
            QVERIFY2(lines.indexOf(line) > previous, name.constData());
            previous = lines.indexOf(line);
        }
        QCOMPARE(lines.count("provider registered:"), providers.size() + 1);
    }

    // The views' effects come with their shaders built: the program maps no
    // shader compiler and writes no shaders into its cache folder. (Shaders
    // built at run time into a cache folder shared by two running programs,
    // as two profiles of one user share it, tore each other's files, and
    // the blur then drew nothing.) Nor does the first screen map the camera
    // and QR code libraries, which the contact screens open on first use, or
    // the sound server's client library, which calls open.
    void firstScreensBuildNoShaders()
    {
        const QString cache = root.path(QStringLiteral("shader-check-cache"));
        QProcessEnvironment ownCache = env;
        ownCache.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        HostProcess app(profile(QStringLiteral("shader-check")), service(), ownCache);
        app.start();
        QVERIFY2(!app.waitForEvent(QStringLiteral("screen_push|/licensing|")).isEmpty(), app.output().constData());
        QTest::qWait(scaledWait(500));
        QFile maps(QStringLiteral("/proc/%1/maps").arg(app.process().processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY(mapped.contains("libQt6Quick.so"));
        QVERIFY(!mapped.contains("libQt6ShaderTools"));
        QVERIFY(!mapped.contains("qtgraphicaleffects"));
        for (const char* media : {"mervanta_contacts_media", "libQt6Multimedia", "libZXing", "libqrencode", "libpulse"})
            QVERIFY2(!mapped.contains(media), media);
        QDirIterator entries(cache, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString entry = entries.next();
            QVERIFY2(!entry.contains(QStringLiteral("ShaderBuilder")), qPrintable(entry));
        }
        QCOMPARE(app.process().state(), QProcess::Running);
    }

    // A pop-out window's start arguments given by hand, with or without the
    // window's request: a clear message and a failure status, at once, and
    // nothing written into the profile.
    void popOutArgumentsFromTheCommandLineEndTheProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("missing request") << QStringList{"multi_window", "7"};
        QTest::newRow("with request") << QStringList{"multi_window", "7", R"({"type":"mail_compose","channel":"c1"})"};
        QTest::newRow("alone") << QStringList{"multi_window"};
    }
    void popOutArgumentsFromTheCommandLineEndTheProgram()
    {
        QFETCH(QStringList, arguments);
        const QString folder = profile(QStringLiteral("pop-out-") + QTest::currentDataTag());
        HostProcess app(folder, service(), env);
        app.start(arguments);
        QVERIFY(app.process().waitForFinished(20000));
        const QByteArray output = app.output();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 2);
        QVERIFY2(output.contains("\"multi_window\"") && output.contains("command line"), output.constData());
        QVERIFY(app.events().isEmpty());
        QVERIFY(!QFileInfo::exists(folder));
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
            QVERIFY2(keysThenEvent(app, {"space", "Tab", "Tab", "space"},
                                   QStringLiteral("create_account_from_license_tapped|licensing_agreement|"), true),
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
        again.start();
        QTest::qWait(200);
        QString conversations;
        QElapsedTimer waited;
        waited.start();
        while (conversations.isEmpty() && waited.elapsed() < scaledWait(20000)) {
            for (const QString& line : again.events()) {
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
        QVERIFY2(keysThenEvent(app, {"space", "Tab", "Tab", "space"}, QStringLiteral("screen_push|/sign-up-choice|"), true),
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

    // With the language left at "system" on an Arabic system the frame is
    // mirrored: the terms line starts at the right, with its check box right
    // of the centre, where an English system has it left of the centre.
    void arabicSystemMirrorsTheTerms()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
            QSKIP("xdotool or ImageMagick's import is not installed");
        QString failure;
        const double english = termsBoxPosition(QStringLiteral("en_US.UTF-8"), failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const double arabic = termsBoxPosition(QStringLiteral("ar_EG.UTF-8"), failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString positions = QStringLiteral("English %1, Arabic %2").arg(english).arg(arabic);
        QVERIFY2(english < 0.5, qPrintable(positions));
        QVERIFY2(arabic > 0.5, qPrintable(positions));
    }

private:
    // The window once two screenshots in a row are the same (or the last one
    // after 20 s).
    QImage settledGrab()
    {
        QImage last = grabWindow();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            QTest::qWait(300);
            const QImage next = grabWindow();
            if (!next.isNull() && next == last)
                return next;
            last = next;
        }
        return last;
    }
    // The program's window as the display shows it.
    QImage grabWindow()
    {
        QProcess search;
        search.setProcessEnvironment(env);
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                 QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                 QStringLiteral("^Mervanta$")});
        if (!search.waitForFinished(10000) || search.exitCode() != 0)
            return {};
        const QString window = QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
        const QString shot = root.path(QStringLiteral("window.png"));
        QFile::remove(shot);
        if (QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"),
                                                         window, shot})
            != 0)
            return {};
        return QImage(shot);
    }

    // Starts a fresh profile under the system locale `posix`, ticks the terms
    // box with the keyboard and finds the box as what changed nearest the top
    // of the window. Its centre as a fraction of the window's width.
    double termsBoxPosition(const QString& posix, QString& failure)
    {
        QProcessEnvironment localeEnv = env;
        localeEnv.remove(QStringLiteral("LANGUAGE"));
        localeEnv.insert(QStringLiteral("LANG"), posix);
        localeEnv.insert(QStringLiteral("LC_ALL"), posix);
        HostProcess app(profile(QStringLiteral("terms-") + posix), service(), localeEnv);
        app.start();
        if (app.waitForEvent(QStringLiteral("screen_push|/licensing|")).isEmpty()) {
            failure = posix + QStringLiteral(": no terms page: ") + QString::fromLocal8Bit(app.output());
            return -1;
        }
        // Compared once the page stands still: on a loaded machine it can
        // still be coming in after a fixed wait, and its own movement was
        // taken for the box.
        const QImage before = settledGrab();
        if (!typeKeys({QStringLiteral("space")})) {
            failure = posix + QStringLiteral(": the box could not be ticked");
            return -1;
        }
        QElapsedTimer ticking;
        ticking.start();
        while (grabWindow() == before && ticking.elapsed() < 10000)
            QTest::qWait(200);
        const QImage after = settledGrab();
        if (before.isNull() || before.size() != after.size()) {
            failure = posix + QStringLiteral(": no window to grab");
            return -1;
        }
        if (app.output().contains("QML")) {
            failure = QString::fromLocal8Bit(app.output());
            return -1;
        }
        // The box is the topmost change: the buttons below it change colour too.
        auto changed = [&](int x, int y) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 90;
        };
        int top = -1;
        for (int y = 0; y < before.height() && top < 0; ++y) {
            for (int x = 0; x < before.width() && top < 0; ++x) {
                if (changed(x, y))
                    top = y;
            }
        }
        if (top < 0) {
            failure = posix + QStringLiteral(": ticking the box changed nothing");
            return -1;
        }
        qint64 sum = 0;
        qint64 count = 0;
        for (int y = top; y < std::min(before.height(), top + 24); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (changed(x, y)) {
                    sum += x;
                    ++count;
                }
            }
        }
        return double(sum) / double(count) / double(before.width());
    }

    // Sends `keys` to the program's window as a user would type them (an
    // entry starting with "=" is typed as text, any other is one key) once
    // the page's transition has ended. Each page gives the keyboard focus to
    // its first control itself. With `settle`, also once the window stands
    // still: the first page after the splash can still be coming in on a
    // loaded machine, and a key pressed then is lost (a page with a blinking
    // text cursor never stands still, so only pages without one settle).
    bool typeKeys(const QStringList& keys, bool settle = false)
    {
        QTest::qWait(scaledWait(1500));
        if (settle)
            settledGrab();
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
        return true;
    }

    // typeKeys, then waits for the event line `event`.
    bool keysThenEvent(HostProcess& app, const QStringList& keys, const QString& event, bool settle = false)
    {
        return typeKeys(keys, settle) && !app.waitForEvent(event).isEmpty();
    }
};

QTEST_GUILESS_MAIN(TestHostStartupE2e)
#include "tst_host_startup_e2e.moc"
