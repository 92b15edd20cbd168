#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/x_display.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

// A new user's first calendar event, as the user makes it: in the real root
// view and services on a display of its own, against the local core, the
// week view's Tuesday column is tapped at 10:00, the event is named and
// described in the dialog and saved; it shows in Tuesday's column at
// 10:00-11:00, survives a restart with its notes, and is deleted after the
// question. The window program (MERVANTA_EXECUTABLE) tells where its items
// stand and what they say; the pointer and the keyboard are xdotool's.

namespace {

// One item as the window program reports it: its place in the window and
// the properties asked for.
struct Seen {
    QRectF rect;
    QJsonObject properties;
    QString text() const { return properties.value(QStringLiteral("text")).toString(); }
    QPoint center() const { return rect.center().toPoint(); }
};

} // namespace

class TestHostCalendarE2e : public QObject {
    Q_OBJECT

    HostTestRoot root;
    XServer display;
    int asked = 0;

    QProcessEnvironment displayEnv() const
    {
        QProcessEnvironment env = root.environment(QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display.name);
        // Dates, times and the week's first day as in the United States.
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LANGUAGE"));
        return env;
    }

    // The visible items called `name`, as the window shows them now.
    QList<Seen> find(HostProcess& app, const QString& name, const QStringList& properties = {})
    {
        const QString tag = QStringLiteral("probe %1 ").arg(++asked);
        app.process().write(QStringLiteral("find %1 %2 %3\n").arg(asked).arg(name, properties.join(' ')).toUtf8());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < scaledWait(20000)) {
            const QString output = QString::fromUtf8(app.output());
            const qsizetype at = output.lastIndexOf(tag);
            const qsizetype end = at < 0 ? -1 : output.indexOf(QLatin1Char('\n'), at);
            if (end >= 0) {
                const QJsonArray items =
                    QJsonDocument::fromJson(output.mid(at + tag.size(), end - at - tag.size()).toUtf8()).array();
                QList<Seen> seen;
                for (const QJsonValue& value : items) {
                    const QJsonObject item = value.toObject();
                    seen.append({QRectF(item["x"].toDouble(), item["y"].toDouble(), item["w"].toDouble(),
                                        item["h"].toDouble()),
                                  item});
                }
                return seen;
            }
            app.process().waitForReadyRead(50);
        }
        qWarning("the window program did not answer %s", qPrintable(tag));
        return {};
    }

    // Polls `find` until `accept` takes what it saw, for up to `ms`.
    std::optional<QList<Seen>> waitFor(HostProcess& app, const QString& name, const QStringList& properties,
                                       const std::function<bool(const QList<Seen>&)>& accept, int ms = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        QList<Seen> seen;
        do {
            seen = find(app, name, properties);
            if (accept(seen))
                return seen;
            QTest::qWait(100);
        } while (waited.elapsed() < scaledWait(ms));
        QStringList said;
        for (const Seen& item : seen)
            said << QString::fromUtf8(QJsonDocument(item.properties).toJson(QJsonDocument::Compact));
        qWarning("%s: not as awaited; seen: %s", qPrintable(name), qPrintable(said.join(' ')));
        return std::nullopt;
    }

    // Moves the week view on by one week, and with it the day the agenda
    // starts from (a fixed weekday of this week would lie before it on most
    // days of the week).
    bool toNextWeek(HostProcess& app, Window& window)
    {
        const std::optional<QList<Seen>> labels = waitStill(app, QStringLiteral("dayLabel"), {}, count(7));
        const std::optional<QList<Seen>> next = waitStill(app, QStringLiteral("nextButton"), {}, count(1));
        if (!labels || !next)
            return false;
        const QString first = labels->first().text();
        return actUntil(app, [&] { return window.click(next->first().center()); }, QStringLiteral("dayLabel"),
                        [&](const QList<Seen>& seen) { return seen.size() == 7 && seen.first().text() != first; },
                        3);
    }

    // Does `act` until `name` shows as `accept` wants, up to `attempts`
    // times: for presses a busy machine can lose while the window settles,
    // and which do no harm once they took effect.
    bool actUntil(HostProcess& app, const std::function<bool()>& act, const QString& name,
                  const std::function<bool(const QList<Seen>&)>& accept, int attempts = 5, int ms = 8000)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (act() && waitFor(app, name, {}, accept, ms))
                return true;
        }
        return false;
    }

    // The items called `name` once `accept` takes them and they stand still
    // (the same places twice in a row): a pane still sliding in or a menu
    // still opening would take a press somewhere else.
    std::optional<QList<Seen>> waitStill(HostProcess& app, const QString& name, const QStringList& properties,
                                         const std::function<bool(const QList<Seen>&)>& accept)
    {
        std::optional<QList<Seen>> last;
        for (int attempt = 0; attempt < 40; ++attempt) {
            std::optional<QList<Seen>> seen = waitFor(app, name, properties, accept);
            if (!seen)
                return std::nullopt;
            const auto same = [&] {
                if (!last || last->size() != seen->size())
                    return false;
                for (qsizetype i = 0; i < seen->size(); ++i) {
                    if ((*last)[i].rect != (*seen)[i].rect)
                        return false;
                }
                return true;
            };
            if (same())
                return seen;
            last = std::move(seen);
            QTest::qWait(150);
        }
        return std::nullopt;
    }

    static bool any(const QList<Seen>& seen) { return !seen.isEmpty(); }
    static bool none(const QList<Seen>& seen) { return seen.isEmpty(); }
    static std::function<bool(const QList<Seen>&)> count(qsizetype n)
    {
        return [n](const QList<Seen>& seen) { return seen.size() == n; };
    }
    static std::function<bool(const QList<Seen>&)> showing(const QString& text)
    {
        return [text](const QList<Seen>& seen) {
            return std::any_of(seen.begin(), seen.end(), [&](const Seen& item) { return plain(item.text()) == text; });
        };
    }
    // Texts with the locale's narrow and no-break spaces as plain spaces.
    static QString plain(QString text)
    {
        return text.replace(QChar(0x202f), QLatin1Char(' ')).replace(QChar(0x00a0), QLatin1Char(' '));
    }

    // Chooses mode `index` (0 month, 1 week, 2 day, 3 agenda) from the view
    // menu until `name` shows as `accept` wants.
    bool chooseView(HostProcess& app, const Window& window, int index, const QString& name,
                    const std::function<bool(const QList<Seen>&)>& accept)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const std::optional<QList<Seen>> button = waitStill(app, QStringLiteral("viewButton"), {}, count(1));
            if (!button)
                return false;
            if (!actUntil(app, [&] { return window.click(button->first().center()); },
                          QStringLiteral("viewMenuItem"), count(4), 3))
                continue;
            const std::optional<QList<Seen>> items = waitStill(app, QStringLiteral("viewMenuItem"), {}, count(4));
            if (items && window.click(items->at(index).center()) &&
                waitFor(app, name, {}, accept, 8000))
                return true;
        }
        return false;
    }

    // Starts the program on the user's profile and opens the calendar's week
    // view; empty when it could not.
    std::unique_ptr<HostProcess> openWeek(const QProcessEnvironment& env, Window& window)
    {
        auto app = std::make_unique<HostProcess>(root.profile("user"), root.service(), env);
        app->start();
        if (app->waitForEvent(QStringLiteral("screen_push|/conversations|")).isEmpty()) {
            qWarning("no conversations shown: %s", app->output().constData());
            return {};
        }
        bool found = false;
        for (int attempt = 0; attempt < 5 && !found; ++attempt)
            found = window.find();
        if (!found)
            return {};
        app->process().write("go /calendar\n");
        if (!chooseView(*app, window, 1, QStringLiteral("dayColumn"), count(7)))
            return {};
        return app;
    }

    // Ends a run as a user closes the program, so that a later start finds
    // everything it wrote.
    static void close(std::unique_ptr<HostProcess>& app)
    {
        app->process().closeWriteChannel();
        app->process().waitForFinished(scaledWait(20000));
        app.reset();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        if (const std::optional<QString> missing = missingTool({"Xvfb", "xdotool"}))
            QSKIP(qPrintable(*missing + QStringLiteral(" is not installed")));
        QVERIFY(display.start());

        // A new user: signed up on the local core, the account open in the
        // profile.
        const QString notOpen = root.openAccount(QStringLiteral(MERVANTA_OPEN_ACCOUNT), QStringLiteral("user"));
        QVERIFY2(notOpen.isEmpty(), qPrintable(notOpen));
    }

    void firstEventOnTuesdayAtTen()
    {
        const QProcessEnvironment env = displayEnv();
        QString tuesday;
        {
            Window window{env, {}};
            std::unique_ptr<HostProcess> app = openWeek(env, window);
            QVERIFY(app);
            QVERIFY(toNextWeek(*app, window));

            // Tuesday's column as its header names it, and 10:00 as the
            // hour gutter shows it.
            const std::optional<QList<Seen>> labels = waitStill(*app, QStringLiteral("dayLabel"), {}, count(7));
            QVERIFY(labels);
            // The agenda lists from the shown day (today, a week on) for a
            // month: the column of today's weekday in next week's view.
            const QString weekday = QLocale(QLocale::English).dayName(QDate::currentDate().dayOfWeek(), QLocale::ShortFormat);
            const auto tue = std::find_if(labels->begin(), labels->end(),
                                          [&](const Seen& label) { return label.text().startsWith(weekday); });
            QVERIFY(tue != labels->end());
            tuesday = plain(tue->text());
            const std::optional<QList<Seen>> hours = waitStill(*app, QStringLiteral("hourLabel"), {}, count(24));
            QVERIFY(hours);
            QCOMPARE(plain(hours->at(10).text()), QStringLiteral("10:00 AM"));
            // The middle of the hour's first half: the label stands at its top.
            const QPoint tap(int(tue->rect.center().x()), int(hours->at(10).rect.top() + 12));

            // The tap opens the dialog for Tuesday 10:00 to 11:00. (Made
            // again only while no dialog shows: a press outside an open one
            // closes it.)
            QVERIFY(actUntil(*app, [&] { return window.click(tap); }, QStringLiteral("eventTitle"), any));
            const std::optional<QList<Seen>> start =
                waitFor(*app, QStringLiteral("startDate"), {}, any);
            QVERIFY(start);
            QCOMPARE(plain(start->first().text()), tuesday);
            QVERIFY(waitFor(*app, QStringLiteral("startTime"), {}, showing(QStringLiteral("10:00 AM"))));
            QVERIFY(waitFor(*app, QStringLiteral("endTime"), {}, showing(QStringLiteral("11:00 AM"))));

            // Title (focused at opening), location and two lines of notes,
            // each field reached with Enter from the one before.
            QVERIFY(waitFor(*app, QStringLiteral("eventTitle"), {QStringLiteral("activeFocus")},
                            [](const QList<Seen>& seen) {
                                return seen.size() == 1 && seen[0].properties["activeFocus"].toBool();
                            }));
            QVERIFY(window.type(QStringLiteral("Dentist")));
            QVERIFY(waitFor(*app, QStringLiteral("eventTitle"), {}, showing(QStringLiteral("Dentist"))));
            QVERIFY(window.key(QStringLiteral("Return")));
            QVERIFY(window.type(QStringLiteral("Main Street 5")));
            QVERIFY(waitFor(*app, QStringLiteral("eventLocation"), {}, showing(QStringLiteral("Main Street 5"))));
            QVERIFY(window.key(QStringLiteral("Return")));
            QVERIFY(window.type(QStringLiteral("Bring the card")));
            QVERIFY(window.key(QStringLiteral("Return")));
            QVERIFY(window.type(QStringLiteral("Ask about the bill")));
            QVERIFY(waitFor(*app, QStringLiteral("eventNotes"), {},
                            showing(QStringLiteral("Bring the card\nAsk about the bill"))));

            const std::optional<QList<Seen>> save = waitStill(*app, QStringLiteral("saveEvent"), {}, count(1));
            QVERIFY(save);
            QVERIFY(actUntil(*app, [&] { return window.click(save->first().center()); }, QStringLiteral("eventTitle"),
                             none, 3));

            // The block: in Tuesday's column, at 10:00-11:00.
            const std::optional<QList<Seen>> block =
                waitFor(*app, QStringLiteral("blockTitle"), {}, showing(QStringLiteral("Dentist")));
            QVERIFY(block);
            QCOMPARE(block->size(), 1);
            const std::optional<QList<Seen>> columns = waitFor(*app, QStringLiteral("dayColumn"), {}, count(7));
            QVERIFY(columns);
            const auto column = std::find_if(columns->begin(), columns->end(), [&](const Seen& c) {
                return c.rect.left() <= tue->rect.center().x() && tue->rect.center().x() < c.rect.right();
            });
            QVERIFY(column != columns->end());
            QVERIFY2(column->rect.contains(block->first().rect), "the block is not in Tuesday's column");
            QVERIFY(waitFor(*app, QStringLiteral("blockRange"), {}, showing(QStringLiteral("10:00 AM - 11:00 AM"))));

            // And in the agenda, with its time and place.
            QVERIFY(chooseView(*app, window, 3, QStringLiteral("agendaList"), count(1)));
            const std::optional<QList<Seen>> agenda = waitFor(*app, QStringLiteral("agendaList"), {}, count(1));
            QVERIFY(agenda);
            const std::optional<QList<Seen>> rows =
                waitFor(*app, QStringLiteral("eventRowTitle"), {}, [&](const QList<Seen>& seen) {
                    return std::any_of(seen.begin(), seen.end(), [&](const Seen& row) {
                        return row.text() == QLatin1String("Dentist") && agenda->first().rect.contains(row.rect);
                    });
                });
            QVERIFY(rows);
            QVERIFY(waitFor(*app, QStringLiteral("eventDetail"), {},
                            showing(QStringLiteral("10:00 AM - 11:00 AM · Main Street 5"))));
            QVERIFY2(!app->output().contains("qrc:/"), app->output().constData());
            close(app);
        }

        // After a restart: still there, with its notes; delete asks first.
        Window window{env, {}};
        std::unique_ptr<HostProcess> app = openWeek(env, window);
        QVERIFY(app);
        QVERIFY(toNextWeek(*app, window));
        const std::optional<QList<Seen>> block =
            waitStill(*app, QStringLiteral("blockTitle"), {}, showing(QStringLiteral("Dentist")));
        QVERIFY(block);
        QVERIFY(actUntil(*app, [&] { return window.click(block->first().center()); }, QStringLiteral("eventTitle"),
                         showing(QStringLiteral("Dentist"))));
        QVERIFY(waitFor(*app, QStringLiteral("startDate"), {}, showing(tuesday)));
        QVERIFY(waitFor(*app, QStringLiteral("eventLocation"), {}, showing(QStringLiteral("Main Street 5"))));
        QVERIFY(waitFor(*app, QStringLiteral("eventNotes"), {},
                        showing(QStringLiteral("Bring the card\nAsk about the bill"))));

        const std::optional<QList<Seen>> remove = waitStill(*app, QStringLiteral("deleteEvent"), {}, count(1));
        QVERIFY(remove);
        QVERIFY(actUntil(*app, [&] { return window.click(remove->first().center()); },
                         QStringLiteral("confirmationConfirm"), count(1), 3));
        // Asked, not yet deleted.
        QVERIFY(waitFor(*app, QStringLiteral("blockTitle"), {}, showing(QStringLiteral("Dentist"))));
        const std::optional<QList<Seen>> confirm =
            waitStill(*app, QStringLiteral("confirmationConfirm"), {}, count(1));
        QVERIFY(confirm);
        QVERIFY(actUntil(*app, [&] { return window.click(confirm->first().center()); }, QStringLiteral("eventTitle"),
                         none, 3));
        QVERIFY(waitFor(*app, QStringLiteral("blockTitle"), {}, none));
        QVERIFY2(!app->output().contains("qrc:/"), app->output().constData());
        close(app);
    }
};

QTEST_GUILESS_MAIN(TestHostCalendarE2e)
#include "tst_host_calendar_e2e.moc"
