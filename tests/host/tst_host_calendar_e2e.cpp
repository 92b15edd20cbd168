#include "tests/support/host/one_user_window.h"

#include <QtTest>

#include <algorithm>
#include <optional>

// A new user's first calendar event, as the user makes it: in the real root
// view and services on a display of its own, against the local core, the
// week view's Tuesday column is tapped at 10:00, the event is named and
// described in the dialog and saved; it shows in Tuesday's column at
// 10:00-11:00, survives a restart with its notes, and is deleted after the
// question. The window program (MERVANTA_EXECUTABLE) tells where its items
// stand and what they say; the pointer and the keyboard are xdotool's.

class TestHostCalendarE2e : public OneUserTest {
    Q_OBJECT

    // Moves the week view on by one week, and with it the day the agenda
    // starts from (a fixed weekday of this week would lie before it on most
    // days of the week).
    static bool toNextWeek(OneUserWindow& user)
    {
        WindowItems& items = user.items();
        const std::optional<SeenItems> labels = items.waitStill(QStringLiteral("dayLabel"), {}, itemCount(7));
        if (!labels)
            return false;
        const QString first = labels->first().text();
        return user.press(QStringLiteral("nextButton"), QStringLiteral("dayLabel"), [&](const SeenItems& seen) {
            return seen.size() == 7 && seen.first().text() != first;
        });
    }

    // Chooses mode `index` (0 month, 1 week, 2 day, 3 agenda) from the view
    // menu until `name` shows as `accept` wants.
    static bool chooseView(OneUserWindow& user, int index, const QString& name, const AcceptItems& accept)
    {
        WindowItems& items = user.items();
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!user.press(QStringLiteral("viewButton"), QStringLiteral("viewMenuItem"), itemCount(4)))
                continue;
            const std::optional<SeenItems> menu = items.waitStill(QStringLiteral("viewMenuItem"), {}, itemCount(4));
            if (menu && user.window.click(menu->at(index).center()) && items.waitFor(name, {}, accept, 8000))
                return true;
        }
        return false;
    }

    // Starts the program on the user's profile and opens the calendar's week
    // view (no control of the program leads to the calendar: the router
    // goes there as a link would).
    static bool openWeek(OneUserWindow& user)
    {
        return user.open(QStringLiteral("/calendar"))
               && chooseView(user, 1, QStringLiteral("dayColumn"), itemCount(7));
    }

private slots:
    void firstEventOnTuesdayAtTen()
    {
        const QProcessEnvironment env = displayEnv();
        QString tuesday;
        {
            OneUserWindow user(root, env);
            QVERIFY(openWeek(user));
            QVERIFY(toNextWeek(user));
            WindowItems& items = user.items();
            Window& window = user.window;

            // Tuesday's column as its header names it, and 10:00 as the
            // hour gutter shows it.
            const std::optional<SeenItems> labels = items.waitStill(QStringLiteral("dayLabel"), {}, itemCount(7));
            QVERIFY(labels);
            // The agenda lists from the shown day (today, a week on) for a
            // month: the column of today's weekday in next week's view.
            const QString weekday = QLocale(QLocale::English).dayName(QDate::currentDate().dayOfWeek(), QLocale::ShortFormat);
            const auto tue = std::find_if(labels->begin(), labels->end(),
                                          [&](const SeenItem& label) { return label.text().startsWith(weekday); });
            QVERIFY(tue != labels->end());
            tuesday = plainText(tue->text());
            const std::optional<SeenItems> hours = items.waitStill(QStringLiteral("hourLabel"), {}, itemCount(24));
            QVERIFY(hours);
            QCOMPARE(plainText(hours->at(10).text()), QStringLiteral("10:00 AM"));
            // The middle of the hour's first half: the label stands at its top.
            const QPoint tap(int(tue->rect.center().x()), int(hours->at(10).rect.top() + 12));

            // The tap opens the dialog for Tuesday 10:00 to 11:00. (Made
            // again only while no dialog shows: a press outside an open one
            // closes it.)
            QVERIFY(items.actUntil([&] { return window.click(tap); }, QStringLiteral("eventTitle"), {}, anyItem));
            const std::optional<SeenItems> start = items.waitFor(QStringLiteral("startDate"), {}, anyItem);
            QVERIFY(start);
            QCOMPARE(plainText(start->first().text()), tuesday);
            QVERIFY(items.waitFor(QStringLiteral("startTime"), {}, showingText(QStringLiteral("10:00 AM"))));
            QVERIFY(items.waitFor(QStringLiteral("endTime"), {}, showingText(QStringLiteral("11:00 AM"))));

            // Title (focused at opening), location and two lines of notes,
            // each field reached with Enter from the one before.
            QVERIFY(items.waitFor(QStringLiteral("eventTitle"), {QStringLiteral("activeFocus")},
                                  oneWith(QStringLiteral("activeFocus"))));
            QVERIFY(window.type(QStringLiteral("Dentist")));
            QVERIFY(items.waitFor(QStringLiteral("eventTitle"), {}, showingText(QStringLiteral("Dentist"))));
            QVERIFY(window.key(QStringLiteral("Return")));
            QVERIFY(window.type(QStringLiteral("Main Street 5")));
            QVERIFY(items.waitFor(QStringLiteral("eventLocation"), {}, showingText(QStringLiteral("Main Street 5"))));
            QVERIFY(window.key(QStringLiteral("Return")));
            QVERIFY(window.type(QStringLiteral("Bring the card")));
            QVERIFY(window.key(QStringLiteral("Return")));
            QVERIFY(window.type(QStringLiteral("Ask about the bill")));
            QVERIFY(items.waitFor(QStringLiteral("eventNotes"), {},
                                  showingText(QStringLiteral("Bring the card\nAsk about the bill"))));

            QVERIFY(user.press(QStringLiteral("saveEvent"), QStringLiteral("eventTitle"), noItem));

            // The block: in Tuesday's column, at 10:00-11:00.
            const std::optional<SeenItems> block =
                items.waitFor(QStringLiteral("blockTitle"), {}, showingText(QStringLiteral("Dentist")));
            QVERIFY(block);
            QCOMPARE(block->size(), 1);
            const std::optional<SeenItems> columns = items.waitFor(QStringLiteral("dayColumn"), {}, itemCount(7));
            QVERIFY(columns);
            const auto column = std::find_if(columns->begin(), columns->end(), [&](const SeenItem& c) {
                return c.rect.left() <= tue->rect.center().x() && tue->rect.center().x() < c.rect.right();
            });
            QVERIFY(column != columns->end());
            QVERIFY2(column->rect.contains(block->first().rect), "the block is not in Tuesday's column");
            QVERIFY(items.waitFor(QStringLiteral("blockRange"), {}, showingText(QStringLiteral("10:00 AM - 11:00 AM"))));

            // And in the agenda, with its time and place.
            QVERIFY(chooseView(user, 3, QStringLiteral("agendaList"), itemCount(1)));
            const std::optional<SeenItems> agenda = items.waitFor(QStringLiteral("agendaList"), {}, itemCount(1));
            QVERIFY(agenda);
            QVERIFY(items.waitFor(QStringLiteral("eventRowTitle"), {}, [&](const SeenItems& seen) {
                return std::any_of(seen.begin(), seen.end(), [&](const SeenItem& row) {
                    return row.text() == QLatin1String("Dentist") && agenda->first().rect.contains(row.rect);
                });
            }));
            QVERIFY(items.waitFor(QStringLiteral("eventDetail"), {},
                                  showingText(QStringLiteral("10:00 AM - 11:00 AM · Main Street 5"))));
            QVERIFY2(user.noQmlErrors(), user.output().constData());
        }

        // After a restart: still there, with its notes; delete asks first.
        OneUserWindow user(root, env);
        QVERIFY(openWeek(user));
        QVERIFY(toNextWeek(user));
        WindowItems& items = user.items();
        QVERIFY(user.press(QStringLiteral("blockTitle"), QStringLiteral("eventTitle"),
                           showingText(QStringLiteral("Dentist")), 5));
        QVERIFY(items.waitFor(QStringLiteral("startDate"), {}, showingText(tuesday)));
        QVERIFY(items.waitFor(QStringLiteral("eventLocation"), {}, showingText(QStringLiteral("Main Street 5"))));
        QVERIFY(items.waitFor(QStringLiteral("eventNotes"), {},
                              showingText(QStringLiteral("Bring the card\nAsk about the bill"))));

        QVERIFY(user.press(QStringLiteral("deleteEvent"), QStringLiteral("confirmationConfirm"), itemCount(1)));
        // Asked, not yet deleted.
        QVERIFY(items.waitFor(QStringLiteral("blockTitle"), {}, showingText(QStringLiteral("Dentist"))));
        QVERIFY(user.press(QStringLiteral("confirmationConfirm"), QStringLiteral("eventTitle"), noItem));
        QVERIFY(items.waitFor(QStringLiteral("blockTitle"), {}, noItem));
        QVERIFY2(user.noQmlErrors(), user.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostCalendarE2e)
#include "tst_host_calendar_e2e.moc"
#include "tests/support/host/moc_one_user_window.cpp"
