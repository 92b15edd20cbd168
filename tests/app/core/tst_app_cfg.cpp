#include "app/core/core_service.h"
#include "core/build_settings.h"
#include "tests/support/test_registry.h"

#include <QCoreApplication>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace mervanta;

namespace {

AppConfiguration runAppCfg()
{
    return QCoro::waitFor(appCfg());
}

} // namespace

class AppCfgTest : public QObject {
    Q_OBJECT

private slots:
    void fixedValues()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("7.1.2"));
        const AppConfiguration cfg = runAppCfg();
        QCOMPARE(cfg.applicationId, QStringLiteral("com.ostrig.ostrig"));
        QCOMPARE(cfg.version, QStringLiteral("7.1.2"));
        QVERIFY(!cfg.firstOptional.has_value());
        QVERIFY(!cfg.secondOptional.has_value());
        QCOMPARE(cfg.logFilter, LogFilter::debug);
        QVERIFY(cfg.firstFlag);
        QVERIFY(!cfg.secondFlag);
        QCOMPARE(cfg.options, QStringLiteral("{\"certificateRevocationCheck\": \"disabled\"}"));
    }

    // The build pins exactly one certificate, for the host of the default address.
    void pinsOneCertificateForTheDefaultHost()
    {
        const AppConfiguration cfg = runAppCfg();
        QCOMPARE(cfg.pinnedCertificates.size(), 1);
        QCOMPARE(cfg.pinnedCertificates[0].first, QStringLiteral("api.mervanta.example"));
        QCOMPARE(cfg.pinnedCertificates[0].second.size(), 1);
        const QString pem = cfg.pinnedCertificates[0].second[0];
        QVERIFY(pem.startsWith(QStringLiteral("-----BEGIN CERTIFICATE-----\n")));
        QVERIFY(pem.endsWith(QStringLiteral("\n-----END CERTIFICATE-----")));
        QCOMPARE(pem.size(), 1423);
    }

    void noCertificateMeansNoPinning()
    {
        QVERIFY(buildAppConfiguration(QStringLiteral("1"), QString()).pinnedCertificates.isEmpty());
    }

    void unreadableVersionFallsBack()
    {
        QCoreApplication::setApplicationVersion(QString());
        QTest::ignoreMessage(QtDebugMsg,
                             "PackageInfo.fromPlatform() failed: the application package reports no version");
        QCOMPARE(runAppCfg().version, QStringLiteral("5.0.139"));
    }
};

MERVANTA_TEST_GUILESS_MAIN(AppCfgTest)
#include "tst_app_cfg.moc"
