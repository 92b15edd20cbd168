/*
 * Checks the mail formatters' texts for file sizes, short times and quote times, in English and
 * German, and the digits they write in Arabic and Persian. Inputs are built from local calendar
 * fields and the current time is passed in, so the expected texts depend on neither the machine's
 * time zone nor its clock.
 */
#include "app/mail/engine/mail_formatters.h"

#include "app_localizations_ar.h"
#include "app_localizations_de.h"
#include "app_localizations_en.h"
#include "app_localizations_fa.h"
#include "tests/support/test_registry.h"

#include <QDateTime>
#include <QTest>

using namespace mervanta;
using namespace std::chrono;

namespace {

MicrosecondTime localMailTime(int year, int month, int day, int hour, int minute)
{
    // Qt counts milliseconds here; the typed duration lets chrono scale them to microseconds.
    const QDateTime dt(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
    return MicrosecondTime(milliseconds(dt.toMSecsSinceEpoch()));
}

// isDigit() also accepts other scripts' digits, such as U+0663, and those fail the range check.
// Text without digits passes, even when empty, so callers must also look for an expected digit.
bool asciiDigitsOnly(const QString& text)
{
    for (const QChar c : text) {
        if (c.isDigit() && (c < QLatin1Char('0') || c > QLatin1Char('9'))) {
            return false;
        }
    }
    return true;
}

} // namespace

class MailFormattersTest : public QObject {
    Q_OBJECT

private slots:
    void fileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        const qint64 gigabyte = 1024LL * 1024 * 1024;
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("500") << qint64(500) << "500 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("2048") << qint64(2048) << "2.0 KB";
        // One byte short of 1 MB: 1048575 / 1024 is 1023.999, which rounds to 1024.0 but keeps the
        // KB unit.
        QTest::newRow("1048575") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("five terabytes stay in GB") << 5 * 1024 * gigabyte << "5120.0 GB";
        QTest::newRow("petabytes stay in GB") << 1024 * 1024 * gigabyte << "1048576.0 GB";
    }
    void fileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(mailFileSize(bytes), text);
    }

    void shortTime()
    {
        const AppLocalizationsEn en;
        const AppLocalizationsDe de;
        const MicrosecondTime now = localMailTime(2026, 12, 13, 15, 30);
        QCOMPARE(mailShortTime(en, localMailTime(2026, 12, 13, 0, 0), now), QStringLiteral("00:00"));
        QCOMPARE(mailShortTime(de, localMailTime(2026, 12, 13, 23, 59), now), QStringLiteral("23:59"));
        // The calendar day decides, not the hours passed: this is under 16 hours before `now` yet
        // shows a date, while 23:59 today, still ahead of `now`, shows a time.
        QCOMPARE(mailShortTime(en, localMailTime(2026, 12, 12, 23, 59), now), QStringLiteral("Dec 12"));
        QCOMPARE(mailShortTime(de, localMailTime(2026, 12, 12, 23, 59), now), QStringLiteral("12. Dez."));
        QCOMPARE(mailShortTime(en, localMailTime(2025, 12, 13, 9, 0), now), QStringLiteral("Dec 13"));
    }

    void quoteTime()
    {
        const MicrosecondTime t = localMailTime(2026, 12, 13, 15, 5);
        // A narrow no-break space stands before PM; a plain space would not compare equal.
        QCOMPARE(mailQuoteTime(AppLocalizationsEn(), t), QStringLiteral("Dec 13, 2026 3:05\u202fPM"));
        QCOMPARE(mailQuoteTime(AppLocalizationsDe(), t), QStringLiteral("13. Dez. 2026 15:05"));
    }

    // Languages with digits of their own still write ASCII digits, in the
    // Gregorian calendar.
    void asciiDigitsInEveryLanguage()
    {
        const MicrosecondTime now = localMailTime(2026, 12, 13, 15, 30);
        const MicrosecondTime t = localMailTime(2026, 11, 2, 7, 45);
        const AppLocalizationsAr ar;
        const AppLocalizationsFa fa;
        for (const AppLocalizations* l : {static_cast<const AppLocalizations*>(&ar), static_cast<const AppLocalizations*>(&fa)}) {
            const QString shortTime = mailShortTime(*l, t, now);
            const QString quote = mailQuoteTime(*l, t);
            // The date falls on the 2nd, so a "2" proves that a digit was written at all.
            QVERIFY2(asciiDigitsOnly(shortTime) && shortTime.contains(QLatin1Char('2')), qPrintable(shortTime));
            // A Persian calendar year would read 1405, so 2026 proves the Gregorian one.
            QVERIFY2(asciiDigitsOnly(quote) && quote.contains(QStringLiteral("2026")), qPrintable(quote));
        }
    }
};

MERVANTA_TEST_GUILESS_MAIN(MailFormattersTest)
#include "tst_mail_formatters.moc"
