#include "host_process.h"
#include "x_display.h"

#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// The main window's wide layout: the side panel's first conversation row
// below the 56-pixel top bar and the 52-pixel search bar, its trailing area
// with the pill, and the chat's input field at the foot of the main pane.
const QPoint kFirstRow(160, 56 + 52 + 36);
const QRect kFirstRowTrailing(200, 56 + 52, 120, 72);
QPoint inputField(const QSize& window)
{
    return {320 + (window.width() - 320) / 2, window.height() - 41};
}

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

} // namespace

// Two users chat as new users would, each in the real program on a display
// of its own, both running on one local service: Ann opens Ben's chat from
// her conversations, types and presses Enter; within 3 seconds Ben's row
// shows the unread message, and Ann's tick turns delivered; Ben opens the
// chat, sees the message, and the row's pill goes. What the windows show is
// read from screenshots: the pill's red, the tick's blue, the incoming
// bubble's grey.
class TestHostChatE2e : public QObject {
    Q_OBJECT

    HostTestRoot root;
    XServer annDisplay;
    XServer benDisplay;

    QString shot(const QString& name) const { return root.path(name + QStringLiteral(".png")); }

private slots:
    void initTestCase()
    {
        QVERIFY(root.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
            QSKIP("Xvfb, xdotool or ImageMagick's import is not installed");
        QVERIFY(annDisplay.start(220));
        QVERIFY(benDisplay.start(280));
    }

    void messageReachesTheOtherWindow()
    {
        QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        QProcess accounts;
        QProcessEnvironment accountsEnv = base;
        accountsEnv.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), root.service());
        accountsEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        accounts.setProcessEnvironment(accountsEnv);
        accounts.setProcessChannelMode(QProcess::MergedChannels);
        accounts.start(QStringLiteral(MERVANTA_CHAT_ACCOUNTS), {root.profile("ann"), root.profile("ben")});
        QVERIFY(accounts.waitForFinished(60000));
        QVERIFY2(accounts.exitCode() == 0, accounts.readAll().constData());

        QProcessEnvironment annEnv = base;
        annEnv.insert(QStringLiteral("DISPLAY"), annDisplay.name);
        QProcessEnvironment benEnv = base;
        benEnv.insert(QStringLiteral("DISPLAY"), benDisplay.name);
        HostProcess annApp(root.profile("ann"), root.service(), annEnv);
        HostProcess benApp(root.profile("ben"), root.service(), benEnv);
        annApp.start();
        benApp.start();
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("screen_push|/conversations|")).isEmpty(), annApp.output().constData());
        QVERIFY2(!benApp.waitForEvent(QStringLiteral("screen_push|/conversations|")).isEmpty(), benApp.output().constData());
        Window ann{annEnv, {}};
        Window ben{benEnv, {}};
        QVERIFY(ann.find());
        QVERIFY(ben.find());

        // Ann's row of Ben shows his earlier message as unread; Ben's row of
        // Ann (his own message) has no pill.
        QTRY_VERIFY_WITH_TIMEOUT(redPixels(ann.grab(shot("ann-start")), kFirstRowTrailing) > 20, 20000);
        QCOMPARE(redPixels(ben.grab(shot("ben-start")), kFirstRowTrailing), 0);

        // Ann opens the chat from her conversations, types and presses Enter.
        QVERIFY(ann.click(kFirstRow));
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("conversation_tapped|conversations|{\"contactName\":\"e2e_ben User\"}"))
                      .isEmpty(),
                 annApp.output().constData());
        QVERIFY(!annApp.waitForEvent(QStringLiteral("screen_push|:uid|")).isEmpty());
        QTest::qWait(500);
        const QImage chat = ann.grab(shot("ann-chat"));
        QVERIFY(!chat.isNull());
        QVERIFY(ann.click(inputField(chat.size())));
        QVERIFY(ann.type(QStringLiteral("Hello Ben, Ann here")));
        ann.grab(shot("ann-typed"));
        QVERIFY(ann.key(QStringLiteral("Return")));
        QElapsedTimer sent;
        sent.start();
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("message_sent|chat|")).isEmpty(), annApp.output().constData());

        // Within 3 seconds Ben's row shows the unread message.
        while (redPixels(ben.grab(shot("ben-received")), kFirstRowTrailing) <= 20 && sent.elapsed() < 3000)
            QTest::qWait(50);
        const qint64 shownAfter = sent.elapsed();
        QVERIFY2(shownAfter < 3000, qPrintable(QStringLiteral("Ben's row shows no pill after %1 ms").arg(shownAfter)));
        qInfo("Ben's row showed the message %lld ms after Enter", shownAfter);
        // Ben's program has it: Ann's tick turns delivered.
        QTRY_VERIFY_WITH_TIMEOUT(deliveredTickPixels(ann.grab(shot("ann-delivered"))) > 5, 5000);

        // Ben opens the chat and sees the message; it is read there, and his
        // row's pill goes.
        QCOMPARE(incomingBubblePixels(ben.grab(shot("ben-before-chat"))), 0);
        QVERIFY(ben.click(kFirstRow));
        QVERIFY2(!benApp.waitForEvent(QStringLiteral("conversation_tapped|conversations|{\"contactName\":\"e2e_ann User\"}"))
                      .isEmpty(),
                 benApp.output().constData());
        QTRY_COMPARE_WITH_TIMEOUT(redPixels(ben.grab(shot("ben-read")), kFirstRowTrailing), 0, 5000);
        QVERIFY(incomingBubblePixels(ben.grab(shot("ben-chat"))) > 500);

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostChatE2e)
#include "tst_host_chat_e2e.moc"
