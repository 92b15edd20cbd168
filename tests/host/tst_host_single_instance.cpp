/*
 * Starts the real program several times on one profile and checks that just one instance keeps
 * running. A start that meets a running instance must wake it and end with success, while a start
 * after a kill must come up normally. Each test waits for an instance's splash event before it
 * starts or kills anything else, then judges by exit codes, process state and output text. The
 * profile folder decides which starts compete, so each test uses profile names of its own under
 * the shared root.
 */
#include "tests/support/host/host_process.h"

#include <QtTest>

class TestHostSingleInstance : public QObject {
    Q_OBJECT

    HostTestRoot root;
    QProcessEnvironment env;


private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        // Qt's offscreen platform needs no display server, so these tests start none.
        env = root.environment(QStringLiteral("offscreen"));
    }

    void secondStartHandsOverAndEnds()
    {
        HostProcess first(root.profile("a"), root.service(), env);
        first.start();
        // Without this wait the two starts would race, and either could become the running
        // instance.
        QVERIFY(!first.waitForEvent(QStringLiteral("screen_push|/splash")).isEmpty());

        HostProcess second(root.profile("a"), root.service(), env);
        second.start();
        QVERIFY(second.process().waitForFinished(15000));
        // Checked before the exit code, which QProcess defines only for a normal exit.
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        // Polled, because the first process's output may arrive after the second has already
        // ended.
        QTRY_VERIFY_WITH_TIMEOUT(first.output().contains("Activation from a second start"), 5000);
        QCOMPARE(first.process().state(), QProcess::Running);

        // Another profile runs beside it.
        HostProcess other(root.profile("b"), root.service(), env);
        other.start();
        QVERIFY(!other.waitForEvent(QStringLiteral("screen_push|/splash")).isEmpty());
        QCOMPARE(other.process().state(), QProcess::Running);
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    void killedInstanceDoesNotBlock()
    {
        {
            HostProcess first(root.profile("c"), root.service(), env);
            first.start();
            QVERIFY(!first.waitForEvent(QStringLiteral("screen_push|/splash")).isEmpty());
            first.process().kill(); // leaves its socket and lock file behind
            QVERIFY(first.process().waitForFinished(5000));
        }
        // With the killed run's log gone, whatever core.log holds from here on was written by a
        // later start.
        QFile::remove(root.profile("c") + QStringLiteral("/logs/core.log"));
        HostProcess again(root.profile("c"), root.service(), env);
        again.start();
        QVERIFY2(!again.waitForEvent(QStringLiteral("screen_push|/splash")).isEmpty(), again.output().constData());
        QCOMPARE(again.process().state(), QProcess::Running);
    }

    // Inside a PID namespace every start is process 1, so a lock judged by a
    // recorded process id would count the killed start as still running.
    void restartAfterKillInPidNamespace()
    {
        // --fork makes the child process 1 of the new namespace, and --mount-proc gives it a /proc
        // that matches.
        const QStringList unshare{QStringLiteral("unshare"), QStringLiteral("--fork"), QStringLiteral("--pid"),
                                  QStringLiteral("--mount-proc"), QStringLiteral("--kill-child")};
        {
            // Creating a namespace can be forbidden, so a harmless command tries it first; a
            // missing unshare, a timeout or a non-zero status skips this test alone.
            QProcess probe;
            probe.start(unshare.first(), QStringList(unshare.mid(1)) << QStringLiteral("true"));
            if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
                QSKIP("No PID namespaces for this user");
        }
        {
            HostProcess first(root.profile("d"), root.service(), env);
            first.startWrapped(unshare);
            QVERIFY2(!first.waitForEvent(QStringLiteral("screen_push|/splash")).isEmpty(), first.output().constData());
            first.process().kill(); // unshare's SIGKILL takes the program with it
            QVERIFY(first.process().waitForFinished(5000));
        }
        QFile::remove(root.profile("d") + QStringLiteral("/logs/core.log"));
        HostProcess again(root.profile("d"), root.service(), env);
        again.startWrapped(unshare);
        QVERIFY2(!again.waitForEvent(QStringLiteral("screen_push|/splash")).isEmpty(), again.output().constData());
        QCOMPARE(again.process().state(), QProcess::Running);

        // A second start still finds the running one and ends with success.
        HostProcess second(root.profile("d"), root.service(), env);
        second.startWrapped(unshare);
        QVERIFY(second.process().waitForFinished(15000));
        QCOMPARE(second.process().exitCode(), 0);
        // Success alone could also come from an ordinary exit; this message shows that the start
        // ended because it found the other.
        QVERIFY2(second.output().contains("it was asked to show its window"), second.output().constData());
        QTRY_VERIFY_WITH_TIMEOUT(again.output().contains("Activation from a second start"), 5000);
        QCOMPARE(again.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestHostSingleInstance)
#include "tst_host_single_instance.moc"
