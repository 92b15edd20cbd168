// The direct load for the tray texts: the platform's locale, resolved against
// the supported list, without any view. CTest runs this with several LC_ALL
// values and names the class it expects in MERVANTA_EXPECTED_LOCALE_NAME.

#include <QtTest>

#include "app_localizations.h"
#include "app/l10n/locale_resolution.h"
#include "tests/support/test_registry.h"

using namespace mervanta;

class TestSystemCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void loadsTheResolvedSystemLocale()
    {
        const QString expected = qEnvironmentVariable("MERVANTA_EXPECTED_LOCALE_NAME");
        QVERIFY2(!expected.isEmpty(), "MERVANTA_EXPECTED_LOCALE_NAME is not set");
        auto task = LocaleResolution::loadForSystemLocale();
        QVERIFY(task.isReady());
        const auto catalogue = QCoro::waitFor(task);
        QCOMPARE(catalogue->localeName(), expected);
        QVERIFY(!catalogue->systemTrayOpen().isEmpty());
        QVERIFY(!catalogue->systemTrayExit().isEmpty());
        if (expected == u"en") {
            QCOMPARE(catalogue->systemTrayOpen(), QStringLiteral("Open"));
            QCOMPARE(catalogue->systemTrayExit(), QStringLiteral("Exit"));
        }
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestSystemCatalogue)
#include "tst_system_catalogue.moc"
