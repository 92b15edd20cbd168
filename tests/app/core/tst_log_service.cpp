// The event log: the line format and its JSON details (insertion order,
// escaping, number forms), target and level per category, and the line as
// the local core library receives and writes it.

#include "api/errors/state_error.h"
#include "app/core/json_encoding_error.h"
#include "app/core/json_writer.h"
#include "app/core/log_service.h"
#include "app/core/startup_timeline.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"
#include "tests/support/test_registry.h"

#include <QDateTime>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace mervanta;
using mervanta::test::LocalCore;

namespace {
// Drives the log service against a local core library and checks a call from both ends: the
// argument bytes recorded by LocalCore, and the lines read back from the core's own log. wireText
// and wireI32 rebuild the expected bytes independently of the service. The core is started once,
// while its recorded calls and injected faults are reset before each test. The log itself carries
// over from test to test, so tests look at its last line or count from the size it had before. The
// JSON form tests call the writer directly.
QByteArray wireText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes(4, 0);
    // The prefix counts UTF-8 bytes, not QString units: a lone euro sign is one unit but gets the
    // length 3. "x|unknown|{}" is 12 bytes, so it starts with 0c 00 00 00.
    qToLittleEndian<int32_t>(int32_t(utf8.size()), bytes.data());
    return bytes + utf8;
}

QByteArray wireI32(int32_t value)
{
    // The buffer needs its four bytes beforehand, because qToLittleEndian writes through the bare
    // pointer. Level 4 becomes 04 00 00 00.
    QByteArray bytes(4, 0);
    qToLittleEndian<int32_t>(value, bytes.data());
    return bytes;
}
} // namespace

// Qt Test runs the private slots in declaration order, initTestCase first. A slot ending in _data
// fills the table for the slot of the same name, which then runs once per row.
class LogServiceTest : public QObject {
    Q_OBJECT

private:
    test::LocalAccounts m_accounts;

    // Tests call this before and after an event and compare the two results, so it has to give the
    // log as it stands at that moment.
    QStringList coreLogLines() const
    {
        return m_accounts.coreLogLines(QStringLiteral("start"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        // Logging before start-up fails like every core operation.
        QVERIFY_THROWS_EXCEPTION(StateError, LogService::instance().logEvent(QStringLiteral("early"),
                                                                             LogCategory::navigation));
        // Has to follow the check above: once the core runs, the early call would no longer throw
        // StateError.
        m_accounts.start();
    }

    // Runs before every test and every data row. Without it a fault set by one test would break
    // the next one, and earlier calls would show up in the trace.
    void init() { LocalCore::reset(); }

    void oneInstance() { QCOMPARE(&LogService::instance(), &LogService::instance()); }

    void jsonForms_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("json");

        // OrderedJsonMap is not a built-in QVariant type, so it is wrapped by fromValue; the typed
        // parameter also lets rows pass a plain brace list.
        auto map = [](OrderedJsonMap m) { return QVariant::fromValue(m); };
        QTest::newRow("empty map") << map({}) << "{}";
        // "b" goes in first and stays first, where a sorted map would put "a" ahead.
        QTest::newRow("insertion order, escapes")
            << map({{"b", 1}, {"a", QStringLiteral("q\"\n")}}) << "{\"b\":1,\"a\":\"q\\\"\\n\"}";
        QTest::newRow("backslash, tab, control, unicode")
            << QVariant(QStringLiteral("a\\b\tc\x01\u00e9\u20ac")) << "\"a\\\\b\\tc\\u0001\u00e9\u20ac\"";
        // A whole double keeps its ".0", which tells it apart from the integer 7, written as "7".
        QTest::newRow("whole double") << QVariant(2.0) << "2.0";
        QTest::newRow("hundred") << QVariant(100.0) << "100.0";
        QTest::newRow("shortest fraction") << QVariant(0.1) << "0.1";
        QTest::newRow("fraction") << QVariant(1.25) << "1.25";
        QTest::newRow("negative fraction") << QVariant(-0.5) << "-0.5";
        // The next four rows pin where the notation changes: 0.000001 is still plain and 1.5e-7 is
        // not; about 1.2e20 is still plain, and 1e21 gets an exponent with a plus sign.
        QTest::newRow("small plain") << QVariant(0.000001) << "0.000001";
        QTest::newRow("small exponent") << QVariant(1.5e-7) << "1.5e-7";
        QTest::newRow("large exponent") << QVariant(1e21) << "1e+21";
        QTest::newRow("large plain") << QVariant(123456789012345680000.0) << "123456789012345680000.0";
        QTest::newRow("float") << QVariant(0.5f) << "0.5";
        QTest::newRow("int") << QVariant(7) << "7";
        // This is -(2^53 + 1), which a double cannot hold: a detour through double would end in
        // 992 instead of 993.
        QTest::newRow("negative int64") << QVariant(qint64(-9007199254740993)) << "-9007199254740993";
        // The largest 64-bit unsigned value; treated as signed it would come out as -1.
        QTest::newRow("uint64") << QVariant(quint64(18446744073709551615ULL)) << "18446744073709551615";
        QTest::newRow("booleans and null")
            << QVariant(QVariantList{true, false, QVariant()}) << "[true,false,null]";
        QTest::newRow("string list") << QVariant(QStringList{"x", "y"}) << "[\"x\",\"y\"]";
        // The inner QVariantMap sorts its keys, so "x" precedes "y" although "y" was given first;
        // the ordered maps around it keep "k" before "c".
        QTest::newRow("nested")
            << map({{"z", QVariantList{1, map({{"k", 2.5}, {"c", QVariantMap{{"y", 1}, {"x", 2}}}})}}})
            << "{\"z\":[1,{\"k\":2.5,\"c\":{\"x\":2,\"y\":1}}]}";
    }

    void jsonForms()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, json);
        QCOMPARE(JsonWriter::write(value), json);
    }

    void insertingAnExistingKeyKeepsItsPlace()
    {
        OrderedJsonMap map{{"a", 1}, {"b", 2}};
        // Replaces the value in place. Removing and appending would give {"b":2,"a":3}.
        map.insert(QStringLiteral("a"), 3);
        QCOMPARE(JsonWriter::write(map), QStringLiteral("{\"a\":3,\"b\":2}"));
    }

    void levelsAndTargets_data()
    {
        QTest::addColumn<LogCategory>("category");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("levelName");
        // Each row needs the level twice: the number appears in the call's argument bytes, the
        // name in the line the core writes.
        const int debug = 1, info = 2, error = 4;
        QTest::newRow("navigation") << LogCategory::navigation << "UI.navigation" << debug << "DEBUG";
        QTest::newRow("userAction") << LogCategory::userAction << "UI.userAction" << debug << "DEBUG";
        QTest::newRow("callEvent") << LogCategory::callEvent << "UI.callEvent" << info << "INFO";
        QTest::newRow("messageEvent") << LogCategory::messageEvent << "UI.messageEvent" << debug << "DEBUG";
        QTest::newRow("systemEvent") << LogCategory::systemEvent << "UI.systemEvent" << info << "INFO";
        QTest::newRow("error") << LogCategory::error << "UI.error" << error << "ERROR";
        QTest::newRow("lifecycle") << LogCategory::lifecycle << "UI.lifecycle" << info << "INFO";
        QTest::newRow("settings") << LogCategory::settings << "UI.settings" << debug << "DEBUG";
        QTest::newRow("media") << LogCategory::media << "UI.media" << debug << "DEBUG";
        QTest::newRow("contact") << LogCategory::contact << "UI.contact" << debug << "DEBUG";
        QTest::newRow("group") << LogCategory::group << "UI.group" << debug << "DEBUG";
    }

    // Each category reaches the core log with its target and level: the
    // argument bytes of the log call and the line the core wrote.
    void levelsAndTargets()
    {
        QFETCH(LogCategory, category);
        QFETCH(QString, target);
        QFETCH(int, level);
        QFETCH(QString, levelName);
        LogService::instance().logEvent(QStringLiteral("x"), category);
        // With no screen and no details given, the message falls back to "unknown" and "{}". The
        // arguments follow each other without separators, as each text carries its own length.
        QCOMPARE(LocalCore::lastArgs(fn::Core_log.id).toHex(),
                 (wireText(target) + wireI32(level) + wireText(QStringLiteral("x|unknown|{}"))).toHex());
        const QStringList lines = coreLogLines();
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.last().endsWith(QLatin1Char(' ') + levelName + QLatin1Char(' ') + target + QStringLiteral(": x|unknown|{}")),
                 qPrintable(lines.last()));
    }

    void screenAndDetailsStayOnOneLine()
    {
        const int before = int(coreLogLines().size());
        LogService::instance().logEvent(QStringLiteral("contact_added"), LogCategory::contact, QStringLiteral("chat"),
                                        {{"b", 1}, {"a", QStringLiteral("q\"\n")}});
        const QStringList lines = coreLogLines();
        // Exactly one more line shows that the line break inside the detail was escaped; written
        // raw, it would have split the entry in two.
        QCOMPARE(lines.size(), before + 1);
        QVERIFY2(lines.last().endsWith(QStringLiteral("UI.contact: contact_added|chat|{\"b\":1,\"a\":\"q\\\"\\n\"}")),
                 qPrintable(lines.last()));
    }

    void unencodableDetailFailsBeforeLogging_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("date-time") << QVariant(QDateTime::fromMSecsSinceEpoch(0));
        QTest::newRow("bytes") << QVariant(QByteArray("raw"));
        // JSON has no number form for NaN or infinity, so both are refused rather than replaced.
        QTest::newRow("not a number") << QVariant(std::nan(""));
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("nested in a list") << QVariant(QVariantList{1, QVariant(QDateTime::fromMSecsSinceEpoch(0))});
    }

    void unencodableDetailFailsBeforeLogging()
    {
        QFETCH(QVariant, value);
        const int before = int(coreLogLines().size());
        // The good entry comes before the bad one, so a failure halfway through the details must
        // still keep the whole event back.
        QVERIFY_THROWS_EXCEPTION(JsonEncodingError,
                                 LogService::instance().logEvent(QStringLiteral("x"), LogCategory::error, std::nullopt,
                                                                 {{"ok", 1}, {"bad", value}}));
        // No dispatch in the trace means the exception came before the core was called, not from
        // the core.
        QVERIFY(!LocalCore::traceNames().contains(QStringLiteral("dispatch_call_sync")));
        QCOMPARE(coreLogLines().size(), before);
    }

    // A failing log call reaches the caller.
    void coreFailureReachesTheCaller()
    {
        LocalCore::fault(fn::Core_log.id, QStringLiteral("panic"), QStringLiteral("log is gone"));
        QVERIFY_THROWS_EXCEPTION(MervantaError,
                                 LogService::instance().logEvent(QStringLiteral("x"), LogCategory::navigation));
    }

    // Start-up phases marked before the log exists reach it once, in the
    // order reached, with the time of their first mark; a failing write
    // loses no later phase.
    void startupPhasesReachTheLogOnceInOrder()
    {
        StartupTimeline& timeline = StartupTimeline::instance();
        // The timeline is one shared object, so marks set earlier would upset the counts below.
        timeline.reset();
        timeline.mark(StartupTimeline::mainEntered);
        const qint64 firstMain = timeline.marks().first().epochUs;
        // Lets the clock move on, so that a second mark overwriting the first would show as a
        // different time, and coreReady is strictly later.
        QTest::qSleep(2);
        timeline.mark(StartupTimeline::mainEntered);
        timeline.mark(StartupTimeline::coreReady);
        QCOMPARE(timeline.marks().size(), 2);
        QCOMPARE(timeline.marks().first().epochUs, firstMain);
        QVERIFY(timeline.marks().last().epochUs > firstMain);

        const int before = int(coreLogLines().size());
        timeline.flush();
        // The second flush must add nothing: two marks give two lines, not four.
        timeline.flush();
        QStringList lines = coreLogLines().mid(before);
        QCOMPARE(lines.size(), 2);
        const QString mainLine = QStringLiteral("UI.lifecycle: startup_phase|unknown|{\"phase\":\"main\",\"epoch_us\":%1}")
                                     .arg(firstMain);
        QVERIFY2(lines.at(0).endsWith(mainLine), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).contains(QStringLiteral("{\"phase\":\"core_ready\",")), qPrintable(lines.at(1)));

        // The log failing: the phase is told on the console, and the next
        // flush goes on after it.
        LocalCore::fault(fn::Core_log.id, QStringLiteral("panic"), QStringLiteral("log is gone"));
        timeline.mark(StartupTimeline::rootViewCreated);
        timeline.flush();
        // Lifts the fault, so the next flush can reach the log again.
        LocalCore::reset();
        timeline.mark(StartupTimeline::firstFrame);
        timeline.flush();
        lines = coreLogLines().mid(before);
        // Three lines, not four: main, core_ready and first_frame. The phase whose write failed is
        // not tried again.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines.at(2).contains(QStringLiteral("{\"phase\":\"first_frame\",")), qPrintable(lines.at(2)));
        timeline.reset();
    }
};

MERVANTA_TEST_GUILESS_MAIN(LogServiceTest)
#include "tst_log_service.moc"
