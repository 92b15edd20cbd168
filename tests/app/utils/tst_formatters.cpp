/*
 * Pins the exact text made from sizes, durations, clock times, dates and font-size factors. The
 * plain conversions are table-driven, while the date tests build their instants in local time, so
 * the expected text does not depend on the machine's time zone. "Now" is either passed in, taken
 * from an installed ManualClock or read from the real clock. The installed clock and the default
 * locale are process-wide, so the tests that change them set them again before they end.
 */
#include "app/utils/formatters.h"
#include "app/utils/icu_date_format.h"

#include "app/core/manual_clock.h"

#include "app_localizations_en.h"
#include "tests/support/test_registry.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using namespace mervanta;
using namespace std::chrono;

namespace {

// The result is a whole second; tests that need a finer step add microseconds to it.
MicrosecondTime localTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    const QDateTime dt(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    return MicrosecondTime(milliseconds(dt.toMSecsSinceEpoch()));
}

} // namespace

class FormattersTest : public QObject {
    Q_OBJECT

private slots:
    void fileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("below a kilobyte") << qint64(1023) << "1023 B";
        QTest::newRow("one kilobyte") << qint64(1024) << "1 KB";
        // 1536 / 1024 is 1.5, and the fraction is cut off rather than rounded.
        QTest::newRow("remainder dropped") << qint64(1536) << "1 KB";
        // 1048575 / 1024 is just under 1024, so the unit stays KB and the cut gives 1023.
        QTest::newRow("just below a megabyte") << qint64(1048575) << "1023 KB";
        QTest::newRow("one megabyte") << qint64(1048576) << "1 MB";
        // A negative size is never divided, whatever its amount.
        QTest::newRow("negative stays in bytes") << qint64(-5) << "-5 B";
        // The largest qint64 is one byte short of 8 EB, so cutting the fraction gives 7.
        QTest::newRow("largest value in exabytes") << std::numeric_limits<qint64>::max() << "7 EB";
    }
    void fileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatFileSize(bytes), text);
    }

    void transferSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes without decimals") << qint64(512) << "512 B";
        QTest::newRow("below a kilobyte") << qint64(1023) << "1023 B";
        QTest::newRow("one kilobyte") << qint64(1024) << "1.0 KB";
        QTest::newRow("one and a half") << qint64(1536) << "1.5 KB";
        // The unit is chosen before rounding: 1048575 / 1024 is about 1023.999, which is below
        // 1024 and stays in KB, and one decimal then makes it 1024.0.
        QTest::newRow("stops below 1024 before rounding") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("one megabyte") << qint64(1048576) << "1.0 MB";
        // 1280 / 1024 is exactly 1.25. Rounding ties to the even digit would give 1.2, so the half
        // has to be rounded up explicitly.
        QTest::newRow("a tie rounds up") << qint64(1280) << "1.3 KB";
        QTest::newRow("negative") << qint64(-2048) << "-2048 B";
        // The first factor is a qint64, which keeps the whole product in 64 bits; as int it would
        // overflow.
        QTest::newRow("exabytes") << qint64(3) * 1024 * 1024 * 1024 * 1024 * 1024 * 1024 << "3.0 EB";
    }
    void transferSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatTransferSize(bytes), text);
    }

    void duration_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("65 seconds") << qint64(65'000'000) << "01:05";
        QTest::newRow("59:59") << qint64((59 * 60 + 59) * 1'000'000LL) << "59:59";
        // One microsecond short of a minute still shows 59 seconds.
        QTest::newRow("fractions dropped") << qint64(59'999'999) << "00:59";
        // The hours field appears from 3600 seconds on; 59:59 above has none.
        QTest::newRow("one hour") << qint64(3600'000'000LL) << "01:00:00";
        // 3725 = 1 * 3600 + 2 * 60 + 5.
        QTest::newRow("3725 seconds") << qint64(3725'000'000LL) << "01:02:05";
        QTest::newRow("ten hours") << qint64(36000'000'000LL) << "10:00:00";
        // Hours neither wrap into days nor stop at two digits: 360000 / 3600 = 100.
        QTest::newRow("100 hours") << qint64(360000'000'000LL) << "100:00:00";
    }
    void duration()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(microseconds(micros)), text);
    }

    void timestampIsTheLocalClockTime()
    {
        QCOMPARE(formatTimestamp(localTime(2026, 12, 13, 9, 5)), QStringLiteral("09:05"));
        // The last microsecond of the day must not round up to 00:00.
        QCOMPARE(formatTimestamp(localTime(2026, 12, 13, 23, 59, 59) + microseconds(999'999)), QStringLiteral("23:59"));
        QCOMPARE(formatTimestamp(localTime(2026, 12, 14, 0, 0)), QStringLiteral("00:00"));
    }

    // The boundaries are strict: midnight itself still belongs to yesterday.
    void dateTimePrefixes()
    {
        const MicrosecondTime now = localTime(2026, 12, 13, 15, 30);
        const MicrosecondTime midnight = localTime(2026, 12, 13, 0, 0);
        // The prefix and the date can disagree: midnight counts as yesterday but still shows its
        // own date, Dec 13.
        QCOMPARE(formatDateTime(midnight, now), QStringLiteral("Yesterday - Dec 13, 2026"));
        QCOMPARE(formatDateTime(midnight + microseconds(1), now), QStringLiteral("Today - Dec 13, 2026"));
        // There is no upper limit for "Today": a date 20 days ahead gets it too.
        QCOMPARE(formatDateTime(localTime(2027, 1, 2, 8, 0), now), QStringLiteral("Today - Jan 2, 2027"));
        QCOMPARE(formatDateTime(localTime(2026, 12, 12, 0, 0) + microseconds(1), now),
                 QStringLiteral("Yesterday - Dec 12, 2026"));
        // The start of yesterday is strict as well, so exactly midnight has no prefix, while one
        // microsecond later, above, has one.
        QCOMPARE(formatDateTime(localTime(2026, 12, 12, 0, 0), now), QStringLiteral("Dec 12, 2026"));
        QCOMPARE(formatDateTime(localTime(1999, 3, 7, 12, 0), now), QStringLiteral("Mar 7, 1999"));
    }

    // "Now" is the application's clock.
    void dateTimeFollowsTheClock()
    {
        ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(15, 30), Qt::LocalTime));
        Clock::install(&clock);
        // The texts are collected first and compared only after the clock is uninstalled. A
        // failing QCOMPARE returns at once and would otherwise leave a pointer to the destroyed
        // local clock installed.
        const QString today = formatDateTime(localTime(2026, 12, 13, 0, 0) + microseconds(1));
        const QString yesterday = formatDateTime(localTime(2026, 12, 12, 12, 0));
        // Only the clock moves, to midnight of Dec 14. The instant asked about stays the same and
        // turns from today into yesterday.
        clock.setWallClock(QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::LocalTime));
        const QString nextDay = formatDateTime(localTime(2026, 12, 13, 0, 0) + microseconds(1));
        Clock::install(nullptr);
        QCOMPARE(today, QStringLiteral("Today - Dec 13, 2026"));
        QCOMPARE(yesterday, QStringLiteral("Yesterday - Dec 12, 2026"));
        QCOMPARE(nextDay, QStringLiteral("Yesterday - Dec 13, 2026"));
    }

    // The same against the real current time.
    void dateTimeAroundTodaysMidnight()
    {
        const QDateTime midnight(QDate::currentDate(), QTime(0, 0), Qt::LocalTime);
        const MicrosecondTime start(milliseconds(midnight.toMSecsSinceEpoch()));
        QVERIFY(formatDateTime(start).startsWith(QStringLiteral("Yesterday - ")));
        QVERIFY(formatDateTime(start + microseconds(1)).startsWith(QStringLiteral("Today - ")));
        // Two days ahead is past today's midnight at any hour of the run.
        QVERIFY(formatDateTime(IcuDateFormat::now() + hours(48)).startsWith(QStringLiteral("Today - ")));
    }

    // Each day's start is found alone, whatever was asked before: a late
    // time, then an early one, a leap day, a date before 1970, the same
    // instant twice.
    void startOfLocalDayInTurn()
    {
        // March 29, 2026, 02:30 falls in the hour that Central European zones skip when summer
        // time begins. The last two entries are equal and repeat the first.
        const QList<MicrosecondTime> instants{localTime(2026, 12, 13, 23, 59, 59),
                                              localTime(2026, 12, 13, 0, 0) + microseconds(1),
                                              localTime(2026, 12, 14, 0, 0),
                                              localTime(2024, 2, 29, 12, 30),
                                              localTime(1969, 7, 20, 20, 17),
                                              localTime(2026, 3, 29, 2, 30),
                                              localTime(2026, 12, 13, 23, 59, 59),
                                              localTime(2026, 12, 13, 23, 59, 59)};
        for (const MicrosecondTime instant : instants) {
            // Going down to milliseconds drops the single added microsecond, which leaves the date
            // unchanged.
            const QDateTime local =
                QDateTime::fromMSecsSinceEpoch(duration_cast<milliseconds>(instant.time_since_epoch()).count(),
                                               Qt::LocalTime);
            // startOfDay() is used instead of a fixed 00:00 because some zones skip midnight when
            // their clocks change.
            const MicrosecondTime expected(milliseconds(local.date().startOfDay().toMSecsSinceEpoch()));
            QCOMPARE(IcuDateFormat::startOfLocalDay(instant), expected);
        }
    }

    // English month names and ASCII digits whatever the process locale says.
    void datesIgnoreTheProcessLocale()
    {
        // Text formatted through the default locale would now get Arabic month names and digits,
        // and the comparisons would fail.
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        const MicrosecondTime now = localTime(2026, 12, 13, 15, 30);
        QCOMPARE(formatDateTime(localTime(2025, 10, 1, 12, 0), now), QStringLiteral("Oct 1, 2025"));
        QCOMPARE(formatTimestamp(localTime(2025, 10, 1, 17, 45)), QStringLiteral("17:45"));
        // The default locale applies to the whole process, so it is set to C before the next tests
        // run.
        QLocale::setDefault(QLocale::c());
    }

    void fontSizeNames_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("text");
        QTest::newRow("small") << 0.8 << "Small";
        QTest::newRow("medium") << 1.0 << "Medium";
        QTest::newRow("large") << 1.2 << "Large";
        QTest::newRow("other factor") << 1.1 << "1.1";
        QTest::newRow("whole factor keeps a decimal") << 2.0 << "2.0";
        // This is the next double above 1.2. It shows that factors are compared exactly and
        // printed with as many digits as are needed to tell them apart.
        QTest::newRow("near but not equal") << 1.2000000000000002 << "1.2000000000000002";
    }
    void fontSizeNames()
    {
        QFETCH(double, factor);
        QFETCH(QString, text);
        // The English texts are created directly, so the names do not depend on a language
        // setting.
        const AppLocalizationsEn en;
        QCOMPARE(getFontSize(en, factor), text);
    }
};

MERVANTA_TEST_GUILESS_MAIN(FormattersTest)
#include "tst_formatters.moc"
