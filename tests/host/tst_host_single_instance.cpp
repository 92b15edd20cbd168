#include "host_process.h"

#include <QtTest>

class TestHostSingleInstance : public QObject {
    Q_OBJECT

    HostTestRoot root;
    QProcessEnvironment env;

    QString profile(const QString& name) const { return root.profile(name); }
    QString service() const { return root.service(); }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        env = root.environment(QStringLiteral("offscreen"));
    }

    void secondStartHandsOverAndEnds()
    {
        HostProcess first(profile("a"), service(), env);
        first.start();
        QVERIFY(!first.waitForEvent(QStringLiteral("screen_push|/splash")).isEmpty());

        HostProcess second(profile("a"), service(), env);
        second.start();
        QVERIFY(second.process().waitForFinished(15000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first.output().contains("Activation from a second start"), 5000);
        QCOMPARE(first.process().state(), QProcess::Running);

        // Another profile runs beside it.
        HostProcess other(profile("b"), service(), env);
        other.start();
        QVERIFY(!other.waitForEvent(QStringLiteral("screen_push|/splash")).isEmpty());
        QCOMPARE(other.process().state(), QProcess::Running);
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    void killedInstanceDoesNotBlock()
    {
        {
            HostProcess first(profile("c"), service(), env);
            first.start();
            QVERIFY(!first.waitForEvent(QStringLiteral("screen_push|/splash")).isEmpty());
            first.process().kill(); // leaves its socket and lock file behind
            QVERIFY(first.process().waitForFinished(5000));
        }
        QFile::remove(profile("c") + QStringLiteral("/logs/core.log"));
        HostProcess again(profile("c"), service(), env);
        again.start();
        QVERIFY2(!again.waitForEvent(QStringLiteral("screen_push|/splash")).isEmpty(), again.output().constData());
        QCOMPARE(again.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestHostSingleInstance)
#include "tst_host_single_instance.moc"
