/*
 * Checks small services the app uses around its start: method channels, the clock, and the reading
 * of stored timeouts, language codes and crash reporting addresses. Each test builds the objects
 * it needs, so they can run in any order; the one shared piece is the installed clock, which its
 * test has to take out again. Most asynchronous calls go through awaitTask(), which returns the
 * answer or raises the error of the task. The readings are tables: a _data slot fills the rows
 * that the slot of the same name fetches by column.
 */
#include "app/core/app_language_preference.h"
#include "app/core/manual_clock.h"
#include "app/core/method_channel.h"
#include "app/core/missing_plugin_error.h"
#include "app/core/timeout_options.h"
#include "app/platform/crash_reporting.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using namespace mervanta::test;
using namespace std::chrono_literals;

class TestStartupSupport : public QObject {
    Q_OBJECT

private slots:
    void channelsReachTheOtherSideOnly()
    {
        ChannelMessenger messenger;
        const MethodChannel app(QStringLiteral("c"), messenger);
        // The same name on the same messenger joins the two ends; only the side tells them apart.
        const MethodChannel host(QStringLiteral("c"), messenger, ChannelMessenger::Side::Host);
        // Nobody answers yet: the caller learns it.
        QVERIFY_THROWS_EXCEPTION(MissingPluginError, awaitTask(app.invokeMethod(QStringLiteral("m"))));
        // A handler on the same side does not answer its own side's calls.
        app.setMethodCallHandler([](const QString&, const QVariant&) -> QCoro::Task<QVariant> { co_return 1; });
        QVERIFY_THROWS_EXCEPTION(MissingPluginError, awaitTask(app.invokeMethod(QStringLiteral("m"))));
        host.setMethodCallHandler([](const QString& method, const QVariant& argument) -> QCoro::Task<QVariant> {
            co_return method + argument.toString();
        });
        // The answer "mx" is the method name followed by the argument, so it shows that both
        // arrived.
        QCOMPARE(awaitTask(app.invokeMethod(QStringLiteral("m"), QStringLiteral("x"))).toString(), QStringLiteral("mx"));
        // The other direction: the handler set on the app's side earlier was silent for the app's
        // own call but answers the host with 1.
        QCOMPARE(awaitTask(host.invokeMethod(QStringLiteral("m"))).toInt(), 1);
        // An empty handler detaches the host. The app's own handler is still set, and the call
        // below must again fail rather than fall back to it.
        host.setMethodCallHandler({});
        QVERIFY_THROWS_EXCEPTION(MissingPluginError, awaitTask(app.invokeMethod(QStringLiteral("m"))));
    }

    void manualClockFiresInOrderAndHonoursCancelAndContext()
    {
        ManualClock clock;
        QStringList fired;
        QObject context;
        // Created with new because it has to die before its timer is due; the 250 ms callback must
        // then be dropped.
        auto* shortLived = new QObject;
        clock.singleShot(300ms, &context, [&] { fired << QStringLiteral("300"); });
        const Clock::TimerId cancelled = clock.singleShot(100ms, &context, [&] { fired << QStringLiteral("100"); });
        clock.singleShot(200ms, &context, [&] { fired << QStringLiteral("200a"); });
        clock.singleShot(200ms, &context, [&] { fired << QStringLiteral("200b"); });
        clock.singleShot(250ms, shortLived, [&] { fired << QStringLiteral("gone"); });
        clock.cancel(cancelled);
        delete shortLived;
        const QDateTime start = clock.now();
        // One millisecond short of the last timer, to catch one that fires early. The two timers
        // due at 200 ms run in the order in which they were set.
        clock.advance(299ms);
        QCOMPARE(fired, (QStringList{"200a", "200b"}));
        // Of five timers, one was cancelled, two have fired and one lost its context, which leaves
        // the one at 300 ms.
        QCOMPARE(clock.pendingTimers(), 1);
        clock.advance(1ms);
        QCOMPARE(fired, (QStringList{"200a", "200b", "300"}));
        QCOMPARE(start.msecsTo(clock.now()), 300);
    }

    void delayWaitsOnTheInstalledClock()
    {
        ManualClock clock;
        Clock::install(&clock);
        bool done = false;
        // The flag is a parameter and not a capture: the lambda is a temporary that is gone after
        // this statement, while the coroutine is still suspended, so a captured reference would be
        // read from a destroyed object. The task runs to its co_await at once, so the delay counts
        // from before the first advance().
        auto waiter = [](bool& flag) -> QCoro::Task<void> {
            co_await Clock::instance().delay(1s);
            flag = true;
        }(done);
        clock.advance(999ms);
        QVERIFY(!done);
        clock.advance(1ms);
        QVERIFY(done);
        // The clock is a local variable, so it must be uninstalled before it goes out of scope, or
        // Clock::instance() would lead to a destroyed object.
        Clock::install(nullptr);
    }

    void timeoutFromStoredMilliseconds_data()
    {
        QTest::addColumn<qlonglong>("ms");
        QTest::addColumn<TimeoutOptions>("option");
        // The LL suffix is needed: QTest requires the type of each value to match its column, and
        // a plain int is not a qlonglong.
        QTest::newRow("exact") << 60000LL << TimeoutOptions::oneMinute;
        // 45000 lies 15000 from both 30000 and 60000, so the distance alone does not decide.
        QTest::newRow("45 s is a tie: the shorter") << 45000LL << TimeoutOptions::thirtySeconds;
        QTest::newRow("negative") << -5LL << TimeoutOptions::immediately;
        // Six hours are 21600000 ms; this value is almost 28 hours and is held to the longest
        // option.
        QTest::newRow("beyond the longest") << 99999999LL << TimeoutOptions::sixHours;
    }
    void timeoutFromStoredMilliseconds()
    {
        QFETCH(qlonglong, ms);
        QFETCH(TimeoutOptions, option);
        QCOMPARE(TimeoutOptionsExtension::fromInt(ms), option);
    }

    void languagePreferenceCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<AppLanguagePreference>("preference");
        QTest::addColumn<QString>("locale");
        // The bare code is accepted but not given back: its preference has the locale zh_CN, so
        // reading and writing are no exact inverse.
        QTest::newRow("zh") << "zh" << AppLanguagePreference::chinese << "zh_CN";
        QTest::newRow("zh_CN") << "zh_CN" << AppLanguagePreference::chinese << "zh_CN";
        QTest::newRow("zh_TW") << "zh_TW" << AppLanguagePreference::chineseTraditional << "zh_TW";
        QTest::newRow("ur") << "ur" << AppLanguagePreference::urdu << "ur";
        // A well-formed code without a preference is treated like an unknown one: it falls back to
        // the system's language, whose locale name is empty.
        QTest::newRow("vi has no preference") << "vi" << AppLanguagePreference::system << "";
        QTest::newRow("unknown") << "xx" << AppLanguagePreference::system << "";
    }
    void languagePreferenceCodes()
    {
        QFETCH(QString, code);
        QFETCH(AppLanguagePreference, preference);
        QFETCH(QString, locale);
        QCOMPARE(AppLanguagePreferenceExtension::fromString(code), preference);
        QCOMPARE(AppLanguagePreferenceExtension::localeName(preference), locale);
    }

    void crashReportingEndpoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // 32 hexadecimal digits in lower case, the one form of key that the rows accept.
        const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
        QTest::newRow("valid") << "https://" + key + "@reports.example/42" << true;
        QTest::newRow("upper-case key") << "https://" + key.toUpper() + "@reports.example/42" << false;
        QTest::newRow("short key") << "https://0123@reports.example/42" << false;
        QTest::newRow("no project") << "https://" + key + "@reports.example/" << false;
        QTest::newRow("project not a number") << "https://" + key + "@reports.example/abc" << false;
        // A password after the key makes the address invalid; it is not just dropped.
        QTest::newRow("secret part") << "https://" + key + ":secret@reports.example/42" << false;
        QTest::newRow("other scheme") << "ftp://" + key + "@reports.example/42" << false;
        QTest::newRow("empty") << "" << false;
    }
    void crashReportingEndpoints()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<CrashReporting::Endpoint> endpoint = CrashReporting::Endpoint::parse(text);
        QCOMPARE(endpoint.has_value(), valid);
        // Had parsing failed in a valid row, the comparison above would have left the test, so the
        // endpoint is only read when it holds a value. The expected address keeps host and project
        // number and leaves the key out.
        if (valid)
            QCOMPARE(endpoint->reportUrl(), QStringLiteral("https://reports.example/api/42/report/"));
    }

    void crashReportingWithoutEndpointDoesNotStart()
    {
        CrashReporting reporting({QString(), true, QStringLiteral("1.0")});
        bool ran = false;
        // The callback must not run when init() fails, so a caller that starts the app inside it
        // has to handle this error itself.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(reporting.init([&] { ran = true; })));
        QVERIFY(!ran);
        QVERIFY(!reporting.started());
        reporting.captureException(QStringLiteral("e"), QStringLiteral("s")); // nothing to send to
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestStartupSupport)
#include "tst_startup_support.moc"
