#include "host_process.h"

#include <QDateTime>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

namespace {

QDateTime timeOf(const QString& logLine)
{
    return QDateTime::fromString(logLine.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs);
}

} // namespace

// The real program on a real (virtual) display: a fresh profile shows the
// splash and, a second later, the terms of use; an open account goes to the
// conversations.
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
};

QTEST_GUILESS_MAIN(TestHostStartupE2e)
#include "tst_host_startup_e2e.moc"
