// The calendar store against the local core library: notes are stored as
// escaped HTML with <br> line breaks and read back through an HTML parser,
// malformed bytes read with replacement marks, an empty location is stored
// as none, and a new event's notes land in the entry addEntry answered.

#include "api/calendar/calendar_list_calls.h"
#include "api/mail/email_file_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/calendar/engine/calendar_notes_html.h"
#include "app/calendar/engine/calendar_store.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::firstOf;

namespace calendar_notes_test {

// Checks the calendar store against the current test session from two sides: what the store
// answers, and the raw bytes kept for an entry. Tests add events through the store, then read or
// overwrite part 0 of the entry's file with the lower-level calls, so the stored form and the
// reading of it are checked apart. initTestCase opens the account before the tests run. The tests
// remove no events and share one calendar, so entries are told apart by id.
CalendarList sessionCalendar()
{
    return MessagingCalls::calendarList(test::currentSession());
}

QDateTime march(int day, int hour)
{
    return QDateTime(QDate(2027, 3, day), QTime(hour, 0), Qt::LocalTime);
}

// Answers marker text where the file or its bytes are missing, so the caller's QCOMPARE fails and
// prints which step went wrong.
QByteArray storedNotes(const QString& id)
{
    const std::optional<EmailFile> file =
        firstOf(CalendarListCalls::accessContents(sessionCalendar(), QUuid::fromString(id)));
    if (!file)
        return "<no file>";
    const ReadAll read = firstOf(EmailFileCalls::readPart(*file, 0));
    return read.bytes() ? *read.bytes() : QByteArray("<unreadable>");
}

// Puts bytes into part 0 without the store's escaping, which lets a test read back markup the
// store itself would not write. It returns void because QVERIFY leaves the function without a
// value.
void storeRaw(const QString& id, const QByteArray& bytes)
{
    const std::optional<EmailFile> file =
        firstOf(CalendarListCalls::accessContents(sessionCalendar(), QUuid::fromString(id)));
    QVERIFY(file.has_value());
    QVERIFY(firstOf(EmailFileCalls::replacePart0Bytes(*file, bytes)).isOk());
}

} // namespace calendar_notes_test

using namespace calendar_notes_test;

class CalendarNotesTest : public QObject {
    Q_OBJECT

    test::OpenAccounts m_people;
    CalendarStore& store() { return CalendarStore::instance(); }

    // Saves without an id, which makes a new event, and answers the id the store gave it. The
    // fixed slot, 10:00 to 11:00 on 3 March, lies inside the day that the location test queries.
    QString addEvent(const QString& title, const QString& location, std::optional<QString> notes)
    {
        return awaitTask(store().save({std::nullopt, title, location, march(3, 10), march(3, 11), std::move(notes)}));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        m_people.open("ann");
    }

    void notesAreStoredEscapedAndReadBackUnchanged()
    {
        const QString notes = QStringLiteral("a & b/'\nc");
        const QString id = addEvent("Dentist", "", notes);
        // The line break becomes a real tag while the text around it is escaped, so the break must
        // not pass through the escaping itself.
        QCOMPARE(storedNotes(id), QByteArray("a &amp; b&#47;&#39;<br>c"));
        QCOMPARE(awaitTask(store().notes(id)), notes);
        // The id is matched as a UUID value, so its upper-case spelling finds the same entry.
        QCOMPARE(awaitTask(store().notes(id.toUpper())), notes);
        QCOMPARE(calendarNotesToHtml("<x> \"q\""), QStringLiteral("&lt;x&gt; &quot;q&quot;"));
    }

    void storedHtmlReadsAsText()
    {
        const QString id = addEvent("Imported", "", std::nullopt);
        storeRaw(id, "<p>x</p><br>y");
        // The end of the paragraph and the br together give one line break, not two.
        QCOMPARE(awaitTask(store().notes(id)), QStringLiteral("x\ny"));
        storeRaw(id, "  <div>one &lt;two&gt;<b>three</b></div>\n ");
        // Outer whitespace is dropped, entities are decoded, and the inline tag adds no space
        // between the words.
        QCOMPARE(awaitTask(store().notes(id)), QStringLiteral("one <two>three"));
        // Neither byte can occur in UTF-8, and each one becomes its own replacement mark.
        storeRaw(id, QByteArray("ok \xff\xfe end"));
        QCOMPARE(awaitTask(store().notes(id)), QStringLiteral("ok \uFFFD\uFFFD end"));
    }

    void anEmptyLocationIsStoredAsNone()
    {
        const QString id = addEvent("Nowhere", "", std::nullopt);
        const QString elsewhere = addEvent("Somewhere", "Room 4", std::nullopt);
        const QList<CalendarEntry> entries =
            firstOf(CalendarListCalls::getEntries(sessionCalendar(), march(3, 0), march(4, 0)));
        // Counts the matches, since a loop over an empty or incomplete list would otherwise pass
        // without checking anything.
        int checked = 0;
        for (const CalendarEntry& entry : entries) {
            if (entry.id == QUuid::fromString(id)) {
                QVERIFY(!entry.location.has_value());
                ++checked;
            } else if (entry.id == QUuid::fromString(elsewhere)) {
                QCOMPARE(entry.location, std::optional<QString>(QStringLiteral("Room 4")));
                ++checked;
            }
        }
        QCOMPARE(checked, 2);
    }

    void aNewEventsNotesGoToTheAnsweredEntry()
    {
        QString heard;
        const QString id = awaitTask(store().save(
            {std::nullopt, "With notes", "", march(5, 9), march(5, 10), QStringLiteral("bring the card")},
            [&](const QString& added) { heard = added; }));
        QCOMPARE(heard, id);
        QCOMPARE(storedNotes(id), QByteArray("bring the card"));
        // An edit without notes leaves them as they are.
        (void)awaitTask(store().save({id, "Renamed", "", march(5, 9), march(5, 10), std::nullopt}));
        QCOMPARE(storedNotes(id), QByteArray("bring the card"));
    }

    void missingEntriesFailWithTheirText()
    {
        // A fresh random id is well formed but belongs to no entry, so the lookup fails rather
        // than the parsing.
        const QString unknown = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCOMPARE(test::failureOf<MervantaError>([&] { (void)awaitTask(store().notes(unknown)); }),
                 QStringLiteral("Calendar entry not found"));
    }
};

MERVANTA_TEST_GUILESS_MAIN(CalendarNotesTest)
#include "tst_calendar_notes.moc"
