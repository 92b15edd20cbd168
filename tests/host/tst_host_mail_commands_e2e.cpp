#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/window_items.h"
#include "tests/support/host/x_display.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

// Archiving a mail and taking it back, in the real root view and services
// of Ben's window: Ann mails Ben (the mail helper writes and sends it in her
// profile while her program runs); Ben opens the mail page, clicks the
// mail's row and the toolbar's Archive: the mail leaves the Inbox and the
// notice offers Undo, whose click brings it back to the Inbox; archived
// again, it shows in the Archive folder, where Ben opens it, clicks Ann's
// name for her card and its "Open chat" lands on their conversation. Both
// run the window program
// (MERVANTA_EXECUTABLE), which tells where its items stand; the pointer is
// xdotool's.

namespace {

// One item as the window program reports it.
using Seen = SeenItem;

const QString kSubject = QStringLiteral("Quarterly figures");

} // namespace

class TestHostMailCommandsE2e : public TwoUserTest {
    Q_OBJECT

    // The visible items of `app` called `name`, as its window shows them now.
    static QList<Seen> find(HostProcess& app, const QString& name, const QStringList& properties)
    {
        return WindowItems(app).find(name, properties);
    }

    // What `find` sees once `accept` takes it and it stands still (the same
    // places twice in a row), within `ms`.
    static std::optional<QList<Seen>> waitStill(HostProcess& app, const QString& name, const QStringList& properties,
                                                const AcceptItems& accept, int ms = 30000)
    {
        return WindowItems(app).waitStill(name, properties, accept, ms);
    }

    // The list rows' subjects that read `text`.
    static QList<Seen> subjects(const QList<Seen>& seen, const QString& text)
    {
        QList<Seen> found;
        std::copy_if(seen.begin(), seen.end(), std::back_inserter(found),
                     [&](const Seen& item) { return item.text() == text; });
        return found;
    }
    static std::function<bool(const QList<Seen>&)> listing(bool shown)
    {
        return [shown](const QList<Seen>& seen) { return subjects(seen, kSubject).isEmpty() != shown; };
    }
    // The shown folder's list holds `n` rows (a row that left the list can
    // stay behind in the list's pool of delegates, so rows are counted by
    // the list itself).
    static std::function<bool(const QList<Seen>&)> rows(int n)
    {
        return [n](const QList<Seen>& seen) {
            return seen.size() == 1 && seen.first().properties.value(QStringLiteral("count")).toInt() == n;
        };
    }
    static std::function<bool(const QList<Seen>&)> one()
    {
        return [](const QList<Seen>& seen) { return seen.size() == 1; };
    }

    // Clicks the item called `name` (the only one) until `then` shows as
    // `accept` wants: a press a busy machine lost is made again.
    bool clickUntil(HostProcess& app, const Window& window, const QString& name, const QString& then,
                    const QStringList& properties, const std::function<bool(const QList<Seen>&)>& accept)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const std::optional<QList<Seen>> control = waitStill(app, name, {}, one());
            if (!control || !window.click(control->first().center()))
                return false;
            if (waitStill(app, then, properties, accept, 6000))
                return true;
        }
        return false;
    }

    // Opens the mail's row in Ben's Inbox list and archives it from the
    // toolbar: the row leaves the list and the notice says where it went.
    bool archiveFromTheToolbar(HostProcess& app, const Window& window)
    {
        const QStringList text{QStringLiteral("text")};
        bool opened = false;
        for (int attempt = 0; attempt < 4 && !opened; ++attempt) {
            const std::optional<QList<Seen>> rows =
                waitStill(app, QStringLiteral("mailRowSubject"), text, listing(true));
            if (!rows) {
                qWarning("attempt %d: no row", attempt);
                return false;
            }
            if (!window.click(subjects(*rows, kSubject).first().center())) {
                qWarning("attempt %d: no click", attempt);
                return false;
            }
            opened = waitStill(app, QStringLiteral("toolbarAction_archive"), {}, one(), 6000).has_value();
        }
        if (!opened) {
            window.grab(QStringLiteral("/tmp/cmds-ben-not-opened.png"));
            return false;
        }
        if (clickUntil(app, window, QStringLiteral("toolbarAction_archive"), QStringLiteral("mailListView"),
                       {QStringLiteral("count")}, rows(0)))
            return true;
        for (const Seen& notice : find(app, QStringLiteral("mailNoticeText"), text))
            qWarning("notice: %s", qPrintable(notice.text()));
        return false;
    }

private slots:
    void archiveAndUndo()
    {
        const QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        MERVANTA_START_TWO_USERS(users);
        Q_UNUSED(ann);
        Q_UNUSED(annApp);

        // Ann's mail to Ben, sent in her profile while her program runs.
        QVERIFY(users.runHelper(QStringLiteral(MERVANTA_MAIL_ACTIONS), "ann",
                                {QStringLiteral("send"), users.uids[0], users.uids[1], kSubject}));

        // Ben's Inbox lists it; he archives it from the toolbar.
        benApp.process().write("go /mail\n");
        QVERIFY(waitStill(benApp, QStringLiteral("folderRow_Inbox"), {}, one(), 60000));
        QVERIFY2(waitStill(benApp, QStringLiteral("mailRowSubject"), {QStringLiteral("text")}, listing(true), 60000),
                 benApp.output().right(4000).constData());
        QVERIFY2(archiveFromTheToolbar(benApp, ben), benApp.output().right(4000).constData());
        const std::optional<QList<Seen>> notice =
            waitStill(benApp, QStringLiteral("mailNoticeText"), {QStringLiteral("text")},
                      [](const QList<Seen>& seen) { return seen.size() == 1; }, 3000);
        QVERIFY(notice);
        QCOMPARE(notice->first().text(), QStringLiteral("Moved to Archive"));

        // Undo brings it back to the Inbox.
        const std::optional<QList<Seen>> undo = waitStill(benApp, QStringLiteral("mailNoticeUndo"), {}, one(), 3000);
        QVERIFY(undo);
        QVERIFY(ben.click(undo->first().center()));
        QVERIFY(waitStill(benApp, QStringLiteral("mailListView"), {QStringLiteral("count")}, rows(1), 30000));
        QVERIFY2(waitStill(benApp, QStringLiteral("mailRowSubject"), {QStringLiteral("text")}, listing(true), 30000),
                 benApp.output().right(4000).constData());
        QVERIFY(waitStill(benApp, QStringLiteral("mailNotice"), {}, [](const QList<Seen>& seen) { return seen.isEmpty(); },
                          10000));

        // Archived again, it is in the Archive folder.
        QVERIFY2(archiveFromTheToolbar(benApp, ben), benApp.output().right(4000).constData());
        QVERIFY(clickUntil(benApp, ben, QStringLiteral("folderRow_Archive"), QStringLiteral("mailListView"),
                           {QStringLiteral("count")}, rows(1)));
        const std::optional<QList<Seen>> archived =
            waitStill(benApp, QStringLiteral("mailRowSubject"), {QStringLiteral("text")}, listing(true));
        QVERIFY(archived);

        // Ann's card from the reader: a contact, so "Open chat" is enabled
        // and lands on her conversation.
        QVERIFY(ben.click(subjects(*archived, kSubject).first().center()));
        QVERIFY(clickUntil(benApp, ben, QStringLiteral("mailSenderLabel"), QStringLiteral("mailCardOpenChat"),
                           {QStringLiteral("enabled")}, [](const QList<Seen>& seen) {
                               return seen.size() == 1 && seen.first().properties.value("enabled").toBool();
                           }));
        QVERIFY2(clickUntil(benApp, ben, QStringLiteral("mailCardOpenChat"), QStringLiteral("chatScreen"), {}, one()),
                 benApp.output().right(4000).constData());
        QVERIFY2(!benApp.output().contains("qrc:/"), benApp.output().right(4000).constData());
    }
};

QTEST_GUILESS_MAIN(TestHostMailCommandsE2e)
#include "tst_host_mail_commands_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
