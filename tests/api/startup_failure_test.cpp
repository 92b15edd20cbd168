// Start-up failures, each in a fresh process (the bindings initialise once
// per process). The scenario comes from MERVANTA_STARTUP_SCENARIO:
//   hash_mismatch     the core library reports another interface hash
//   drop              the core library drops the start-up wait
//   config_failure    the configuration callback fails; the core library is
//                     answered with an error and drops the wait

#include "api/errors/completer_dropped_error.h"
#include "api/errors/state_error.h"
#include "api/startup/messaging_app_init.h"
#include "api/transport/binding_entry_point.h"
#include "api/transport/core_calls.h"
#include "tests/support/await_task.h"
#include "tests/support/local_core.h"
#include "tests/support/test_configuration.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::LocalCore;

namespace {
// Texts of failures that reached the uncaught-error handler, in order. dropped() reads them after
// start-up to tell whether a failure was also reported there.
QStringList g_uncaught;
// Set by initProviders, so a test can prove that start-up stopped before the providers step.
bool g_providersCalled = false;

QCoro::Task<AppConfiguration> goodAppCfg()
{
    co_return test::testConfiguration();
}

QCoro::Task<AppConfiguration> failingAppCfg()
{
    // Thrown inside a coroutine, the exception is stored in the task and surfaces where the task
    // is awaited, not at the call.
    throw StateError(QStringLiteral("no configuration"));
    // Not reached, but the co_return keyword is what makes this function a coroutine. Without it
    // the throw would leave the call directly and no task would exist.
    co_return AppConfiguration{};
}

QCoro::Task<void> initProviders(ProvidersRegistry)
{
    g_providersCalled = true;
    co_return;
}
} // namespace

// One run covers one scenario, chosen by the environment variable. A hash mismatch must stop
// before the bindings are initialised; the two drop scenarios leave them initialised and fail the
// start-up wait.
class StartupFailureTest : public QObject {
    Q_OBJECT

private slots:
    // initTestCase runs before the test slots, so the handler is in place before start-up can
    // fail.
    void initTestCase() { setUncaughtErrorHandler([](std::exception_ptr e) { g_uncaught << failureText(e); }); }

    void startupFails()
    {
        const QString scenario = qEnvironmentVariable("MERVANTA_STARTUP_SCENARIO");
        if (scenario == QLatin1String("hash_mismatch")) {
            hashMismatch();
        } else if (scenario == QLatin1String("drop")) {
            dropped(goodAppCfg, false);
        } else if (scenario == QLatin1String("config_failure")) {
            dropped(failingAppCfg, true);
        } else {
            // A missing or unknown scenario fails the run, so a wrongly configured launch cannot
            // pass without testing anything.
            QFAIL("MERVANTA_STARTUP_SCENARIO is not set");
        }
    }

private:
    void hashMismatch()
    {
        try {
            awaitTask(messagingAppInit(&goodAppCfg, &initProviders));
            QFAIL("start-up succeeded");
        } catch (const StateError& e) {
            // The message must name both hashes, each in hex and decimal; 0x12345678, for example,
            // is 305419896.
            QVERIFY2(e.message().contains(QStringLiteral("0x49C3BBE3 (1237564387)")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("0x12345678 (305419896)")), qPrintable(e.message()));
        }
        // Nothing was handed to the library.
        QCOMPARE(LocalCore::traceNames(), QStringList({"api_content_hash"}));
        QVERIFY(!BindingEntryPoint::instance().isInitialized());
        // With the entry point uninitialised, a call to the core must raise StateError.
        QVERIFY_THROWS_EXCEPTION(StateError, (void)CoreCalls::sync<Unit>(fn::Test_echo));
    }

    void dropped(AppCfgCallback appCfg, bool expectErrorAnswer)
    {
        if (!expectErrorAnswer) {
            // The mode must be set before messagingAppInit runs. In the other scenario the failing
            // configuration leads to the drop, so nothing is set.
            LocalCore::control({{"cmd", "handshake"}, {"mode", "drop"}});
        } else {
            // The expected message is registered before start-up logs it; QtTest fails the test if
            // it does not arrive. The two numbers vary, so the pattern accepts any digits.
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error handling \\[\\[init, getAppCfg\\], \\d+, \\d+\\]$"));
        }
        try {
            awaitTask(messagingAppInit(appCfg, &initProviders));
            QFAIL("start-up succeeded");
        } catch (const CompleterDroppedError& e) {
            QCOMPARE(e.message(), QStringLiteral("Completer dropped on native side"));
        }
        // The bindings themselves are up; only the start-up wait failed.
        QVERIFY(BindingEntryPoint::instance().isInitialized());
        // Waiting for the core to go idle first ensures that a late answer is counted below.
        LocalCore::waitIdle();
        const QJsonArray responses = LocalCore::responses();
        if (expectErrorAnswer) {
            QCOMPARE(responses.size(), 1);
            QCOMPARE(responses[0].toObject().value("kind").toString(), QStringLiteral("error"));
            QVERIFY(!g_providersCalled);
            // The configuration failure reaches the handler with its own text, while the caller of
            // messagingAppInit sees just the dropped completer.
            QCOMPARE(g_uncaught, QStringList({"no configuration"}));
        } else {
            QVERIFY(g_uncaught.isEmpty());
        }
    }
};

MERVANTA_TEST_GUILESS_MAIN(StartupFailureTest)
#include "startup_failure_test.moc"
