#include "tests/support/host/host_process.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/wide_layout.h"
#include "tests/support/host/x_display.h"

#include <QElapsedTimer>
#include <QImage>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace wide_layout;

namespace {

// The trailing area of the side panel's first conversation row, with the
// pill.
const QRect kFirstRowTrailing(200, 56 + 52, 120, 72);

// Pixels of the pill's red (red at 192/255 over the light surface, about
// 255, 63, 63); the orange of the open row and the coloured edges of text
// on it stay out.
int redPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.red() > 230 && colour.green() < 100 && colour.blue() < 100 &&
                std::abs(colour.green() - colour.blue()) < 20)
                ++count;
        }
    }
    return count;
}

// Pixels of an incoming bubble's dark grey in the chat's lowest rows, at the
// start of the line (the newest message sits right above the input bar).
int incomingBubblePixels(const QImage& image)
{
    const QRect area(330, image.height() - 170, 420, 110);
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            const int spread = std::max({colour.red(), colour.green(), colour.blue()}) -
                               std::min({colour.red(), colour.green(), colour.blue()});
            if (spread < 12 && colour.red() >= 50 && colour.red() <= 120)
                ++count;
        }
    }
    return count;
}

// Pixels of the delivered tick's blue (#1e6fd9) in the chat's lowest rows,
// at the end of the line (the newest own message sits right above the input
// bar); the pending and sent ticks are grey.
int deliveredTickPixels(const QImage& image)
{
    const QRect area(image.width() - 420, image.height() - 170, 410, 110);
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.blue() > 170 && colour.red() < 110 && colour.green() > 70 && colour.green() < 160)
                ++count;
        }
    }
    return count;
}

// The incoming bubble's dark grey (as incomingBubblePixels counts it).
bool isIncomingGrey(const QColor& colour)
{
    const int spread = std::max({colour.red(), colour.green(), colour.blue()}) -
                       std::min({colour.red(), colour.green(), colour.blue()});
    return spread < 12 && colour.red() >= 50 && colour.red() <= 120;
}

// The box of the incoming bubbles' grey in `area`: the rows that hold at
// least 40 grey pixels (a bubble's fill, not the grey of letters), from the
// leftmost to the rightmost grey pixel of those rows.
QRect incomingBubbleBox(const QImage& image, const QRect& area)
{
    QRect box;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int count = 0;
        int left = inside.right();
        int right = inside.left();
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (isIncomingGrey(image.pixelColor(x, y))) {
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (count >= 40)
            box = box.united(QRect(QPoint(left, y), QPoint(right, y)));
    }
    return box;
}

} // namespace

// Two users chat as new users would, each in the real program on a display
// of its own, both running on one local service: Ann opens Ben's chat from
// her conversations, types and presses Enter; within 3 seconds Ben's row
// shows the unread message, and Ann's tick turns delivered; Ben opens the
// chat, sees the message, and the row's pill goes. What the windows show is
// read from screenshots: the pill's red, the tick's blue, the incoming
// bubble's grey. In a window mirrored for Arabic the incoming bubble
// stands wholly inside the chat's list.
class TestHostChatE2e : public TwoUserTest {
    Q_OBJECT

private slots:

    void messageReachesTheOtherWindow()
    {
        QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        MERVANTA_START_TWO_USERS(users);

        // Ann's row of Ben shows his earlier message as unread; Ben's row of
        // Ann (his own message) has no pill.
        QVERIFY(eventually([&] { return redPixels(ann.grab(shot("ann-start")), kFirstRowTrailing) > 20; }, 20000));
        QCOMPARE(redPixels(ben.grab(shot("ben-start")), kFirstRowTrailing), 0);

        // Ann opens the chat from her conversations, types and presses Enter.
        QVERIFY2(openFirstChat(ann, annApp), qPrintable(annApp.events().join('\n')));
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("conversation_tapped|conversations|{\"contactName\":\"e2e_ben User\"}"))
                      .isEmpty(),
                 annApp.output().constData());
        // (On a loaded machine the chat can still be coming in when the
        // field is clicked: the click and the typing are made again while
        // nothing was sent; the typing replaces what the field holds.)
        const EventMark sending(annApp);
        QElapsedTimer sent;
        const bool wasSent = sending.repeatUntil(
            [&] {
                QTest::qWait(500);
                const QImage chat = ann.grab(shot("ann-chat"));
                if (chat.isNull() || !ann.click(inputField(chat.size())) || !ann.key(QStringLiteral("ctrl+a")) ||
                    !ann.type(QStringLiteral("Hello Ben, Ann here")))
                    return false;
                ann.grab(shot("ann-typed"));
                sent.start();
                return ann.key(QStringLiteral("Return"));
            },
            {"message_sent|chat|"}, 5, 5000);
        QVERIFY2(wasSent, qPrintable(sending.since()));

        // Within 3 seconds Ben's row shows the unread message. A screenshot
        // takes from a few tens of milliseconds to over a second on a loaded
        // machine (the tool starts, reads the display, writes the picture);
        // the pill counts as shown at the time the screenshot that shows it
        // was asked for, so that the tool's own time is not counted.
        qint64 shownAfter = -1;
        for (qint64 at = sent.elapsed(); at < 3000; at = sent.elapsed()) {
            if (redPixels(ben.grab(shot("ben-received")), kFirstRowTrailing) > 20) {
                shownAfter = at;
                break;
            }
            QTest::qWait(50);
        }
        QVERIFY2(shownAfter >= 0, "Ben's row shows no pill within 3 s of Enter");
        qInfo("Ben's row showed the message %lld ms after Enter", shownAfter);
        // Ben's program has it: Ann's tick turns delivered.
        QVERIFY(eventually([&] { return deliveredTickPixels(ann.grab(shot("ann-delivered"))) > 5; }, 5000));

        // Ben opens the chat and sees the message; it is read there, and his
        // row's pill goes.
        QCOMPARE(incomingBubblePixels(ben.grab(shot("ben-before-chat"))), 0);
        QVERIFY2(openFirstChat(ben, benApp), qPrintable(benApp.events().join('\n')));
        QVERIFY2(!benApp.waitForEvent(QStringLiteral("conversation_tapped|conversations|{\"contactName\":\"e2e_ann User\"}"))
                      .isEmpty(),
                 benApp.output().constData());
        // A grab that failed holds no red either: only a real frame counts.
        QVERIFY(eventually(
            [&] {
                const QImage frame = ben.grab(shot("ben-read"));
                return !frame.isNull() && redPixels(frame, kFirstRowTrailing) == 0;
            },
            5000));
        QVERIFY(incomingBubblePixels(ben.grab(shot("ben-chat"))) > 500);

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }

    // Ben's system speaks Arabic and his language is left at the system's:
    // his window is mirrored (the side panel at the right, the chat left of
    // it), and Ann's message stands wholly inside the chat's list, at its
    // start (the right), as wide as its text needs.
    void arabicWindowShowsTheBubbleWhole()
    {
        TwoUserWindows users(root, root.environment(QStringLiteral("xcb")), annDisplay, benDisplay,
                             QStringLiteral("arabic"));
        users.benEnv.insert(QStringLiteral("LANG"), QStringLiteral("ar_EG.UTF-8"));
        users.benEnv.insert(QStringLiteral("LC_ALL"), QStringLiteral("ar_EG.UTF-8"));
        users.benEnv.remove(QStringLiteral("LANGUAGE"));
        MERVANTA_START_TWO_USERS(users);

        QVERIFY2(openFirstChat(ann, annApp), qPrintable(annApp.events().join('\n')));
        const EventMark sending(annApp);
        QVERIFY2(sending.repeatUntil(
                     [&] {
                         QTest::qWait(500);
                         const QImage chat = ann.grab(shot("ann-arabic-chat"));
                         return !chat.isNull() && ann.click(inputField(chat.size())) &&
                                ann.key(QStringLiteral("ctrl+a")) &&
                                ann.type(QStringLiteral("Hello Ben, the tickets for Lisbon are booked")) &&
                                ann.key(QStringLiteral("Return"));
                     },
                     {"message_sent|chat|"}, 5, 5000),
                 qPrintable(sending.since()));

        // Ben's first conversation row, in the side panel at the right.
        const QImage start = ben.grab(shot("ben-arabic-start"));
        QVERIFY(!start.isNull());
        const QSize size = start.size();
        const QPoint firstRow(size.width() - kFirstConversationRow.x(), kFirstConversationRow.y());
        const EventMark opening(benApp);
        QVERIFY2(opening.repeatUntil([&] { return ben.click(firstRow); }, {"screen_push|:uid|"}, 30, 2000),
                 qPrintable(opening.since()));

        // The chat's list, left of the side panel, above the input bar. The
        // chat is shown once the message is read there and the row's pill
        // (mirrored: at the row's left) has gone; before that the main pane
        // may still show the conversations, whose grey preview text would
        // pass for a bubble.
        const QRect list(0, 56, size.width() - 320, size.height() - 56 - 80);
        const QRect rowTrailing(size.width() - kFirstRowTrailing.right() - 1, kFirstRowTrailing.y(),
                                kFirstRowTrailing.width(), kFirstRowTrailing.height());
        QRect bubble;
        QVERIFY2(eventually(
                     [&] {
                         const QImage frame = ben.grab(shot("ben-arabic-chat"));
                         bubble = frame.isNull() || redPixels(frame, rowTrailing) > 0 ? QRect()
                                                                                     : incomingBubbleBox(frame, list);
                         return bubble.width() > 150 && bubble.height() >= 20;
                     },
                     scaledWait(30000)),
                 qPrintable(QStringLiteral("no whole incoming bubble; its grey spans %1,%2 %3x%4")
                                .arg(bubble.x()).arg(bubble.y()).arg(bubble.width()).arg(bubble.height())));
        const QString where = QStringLiteral("bubble at %1,%2 %3x%4 in the list %5..%6")
                                  .arg(bubble.x()).arg(bubble.y()).arg(bubble.width()).arg(bubble.height())
                                  .arg(list.left()).arg(list.right());
        QVERIFY2(bubble.left() > list.left() + 4 && bubble.right() < list.right() - 4, qPrintable(where));
        // At the start of the mirrored line: the right half of the list.
        QVERIFY2(bubble.center().x() > list.center().x(), qPrintable(where));

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostChatE2e)
#include "tst_host_chat_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
