#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_colours.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/wide_layout.h"
#include "tests/support/host/x_display.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <optional>

using namespace wide_layout;

namespace {

// The picture the user drags: noise in magenta.
QImage magentaNoise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(180 + random.bounded(76), random.bounded(60), 180 + random.bounded(76)));
    }
    return image;
}

// The incoming side of the chat's lowest rows, where the newest incoming
// bubble stands right above the input bar.
QRect incomingArea(const QImage& shot)
{
    return QRect(324, shot.height() - 420, 420, 340).intersected(shot.rect());
}

} // namespace

// A picture dragged from another program into a chat reaches the other side,
// as new users would do it: both programs run, each in a window of its own
// display; a small X client drags a PNG onto Ann's chat with Ben over the X
// drag-and-drop protocol; the picture waits staged until Ann presses Send;
// Ben's window shows the picture bubble with its transfer progress, then the
// thumbnail; his tap opens the image viewer, which Escape closes, and the
// copy he exports from the chat equals the dropped file byte for byte.
class TestHostFilesE2e : public TwoUserTest {
    Q_OBJECT

private slots:
    void droppedPictureReachesTheOtherWindow()
    {
        QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        // Transfers slow enough for the progress to show for a few seconds.
        base.insert(QStringLiteral("LOCALCORE_TRANSFER_RATE"), QStringLiteral("20000"));
        // The picture, in a folder of another program.
        QVERIFY(QDir().mkpath(root.path("elsewhere")));
        const QString picture = root.path("elsewhere/holiday picture.png");
        QVERIFY(magentaNoise(240, 160).save(picture));
        const QByteArray dropped = fileBytes(picture);
        QVERIFY(dropped.size() > 50000);

        // Ben's exports go to the default folder, Downloads in his home.
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        const QString benHome = users.ownHome("ben");
        MERVANTA_START_TWO_USERS(users);
        const QProcessEnvironment& annEnv = users.annEnv;

        // Both open their chat with the other.
        QVERIFY2(openFirstChat(ann, annApp), annApp.output().constData());
        QVERIFY2(openFirstChat(ben, benApp), benApp.output().constData());

        // The drag: a program of its own drops the picture on Ann's chat.
        const QString dragFailure =
            dropOnChat(QStringLiteral(MERVANTA_XDND_DRAG_SOURCE), annEnv, ann, shot("ann-chat"), {picture});
        QVERIFY2(dragFailure.isEmpty(), qPrintable(dragFailure));
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("drop_perform|chat|")).isEmpty(), annApp.output().constData());

        // It waits staged (the confirmation is on by default): the panel
        // offers Send in the theme's orange, and nothing goes until Ann
        // presses it. A click that missed (the panel still coming in) is
        // repeated; once the files go out the button makes way for the busy
        // line, so a second click sends nothing twice.
        bool sentEarly = false;
        const bool pressed = pressStagedSend(
            ann, shot("ann-staged"),
            [&] { return !annApp.waitForEvent(QStringLiteral("file_list_send|file_list_popup|"), 5000).isEmpty(); },
            [&] {
                sentEarly = annApp.events().join(QLatin1Char('\n')).contains(QStringLiteral("attachment_sent"));
                return !sentEarly;
            });
        QVERIFY2(!sentEarly, "the dropped file went out before Send was pressed");
        QVERIFY2(pressed, annApp.output().constData());
        QVERIFY2(!annApp.waitForEvent(QStringLiteral("attachment_sent"), 60000).isEmpty(), annApp.output().constData());

        // Ben's window: the picture bubble with its progress ring, then the
        // thumbnail without it.
        bool progressShown = false;
        bool thumbnailShown = false;
        Found thumbnail;
        QElapsedTimer waited;
        waited.start();
        while (!thumbnailShown && waited.elapsed() < scaledWait(90000)) {
            const QImage frame = ben.grab(shot("ben-chat"));
            if (frame.isNull())
                continue;
            const QRect area = incomingArea(frame);
            // The progress ring is drawn in the primary orange.
            const int ring = pixelsIn(frame, area, isPrimary).count;
            if (ring > 40)
                progressShown = true;
            thumbnail = pixelsIn(frame, area, isMagenta);
            thumbnailShown = progressShown && ring == 0 && thumbnail.count > 20000;
            if (!thumbnailShown)
                QTest::qWait(100);
        }
        QVERIFY2(progressShown, "Ben's window showed no transfer progress");
        QVERIFY2(thumbnailShown, "Ben's window showed no thumbnail after the transfer");

        // Ben's tap opens the image viewer; once it shows, Escape closes it
        // (pressed again only while no close is logged: the chat below
        // would take a late second one).
        const EventMark opening(benApp);
        QVERIFY(ben.click(thumbnail.centre));
        QVERIFY2(!opening.waitFor({"image_bubble_tapped"}).isEmpty(), qPrintable(opening.since()));
        QVERIFY2(!opening.waitFor({"screen_push|media/image|"}).isEmpty(), qPrintable(opening.since()));
        QVERIFY2(!opening.waitFor({"image_viewed"}).isEmpty(), qPrintable(opening.since()));
        QVERIFY(eventually([&] { return viewerShown(ben.grab(shot("ben-viewer"))); }, scaledWait(30000)));
        QVERIFY2(opening.repeatUntil([&] { return ben.key(QStringLiteral("Escape")); },
                                     {"screen_pop|", "\"from\":\"media/image\""}, 3, 10000),
                 qPrintable(opening.since()));

        // Back in the chat, Ben exports the picture: a right click selects
        // it (made again only while the selection is not logged), Export in
        // the bar, Confirm under the warning; the copy lands in his
        // Downloads folder. The picture is clicked once it stands still in
        // two grabs in a row: the chat slides back in as the viewer closes.
        Found again;
        QPoint last(-100, -100);
        QVERIFY(eventually(
            [&] {
                const QImage frame = ben.grab(shot("ben-back"));
                if (frame.isNull() || viewerShown(frame))
                    return false;
                again = pixelsIn(frame, incomingArea(frame), isMagenta);
                const bool still = (again.centre - last).manhattanLength() <= 2;
                last = again.centre;
                return again.count > 20000 && still;
            },
            scaledWait(30000)));
        const EventMark selecting(benApp);
        QVERIFY2(selecting.repeatUntil(
                     [&] {
                         return ben.tool({"mousemove", "--window", ben.id, QString::number(again.centre.x()),
                                          QString::number(again.centre.y()), "click", "3"})
                             .has_value();
                     },
                     {"message_long_pressed"}, 3, 10000),
                 qPrintable(selecting.since()));
        std::optional<Word> exportButton;
        QVERIFY(eventually(
            [&] {
                exportButton = lowestWord(ben, shot("ben-selected"), QStringLiteral("export"), WordMatch::whole);
                return exportButton.has_value();
            },
            scaledWait(30000)));
        const EventMark exporting(benApp);
        QVERIFY2(exporting.repeatUntil([&] { return ben.click(exportButton->box.center()); }, {"message_export"}, 5, 5000),
                 benApp.output().constData());
        // The warning's Confirm: the orange button right of Cancel, found by
        // its colour (white letters on that orange are too faint for
        // tesseract).
        std::optional<QPoint> confirm;
        const auto findConfirm = [&] {
            const std::optional<Word> cancel =
                lowestWord(ben, shot("ben-warning"), QStringLiteral("cancel"), WordMatch::whole, QRect());
            if (!cancel)
                return false;
            const QRect beside(cancel->box.right(), cancel->box.top() - 15, 300, cancel->box.height() + 30);
            confirm = filledRowsCentre(QImage(shot("ben-warning")), beside, isPrimary, 20);
            return confirm.has_value();
        };
        QVERIFY(eventually(findConfirm, scaledWait(30000)));
        QVERIFY(ben.click(*confirm));
        QStringList exported;
        QVERIFY(eventually(
            [&] {
                return (exported = filesNamed(benHome, QStringLiteral("holiday*"))).size() == 1 &&
                       fileBytes(exported.first()) == dropped;
            },
            scaledWait(30000)));
        QCOMPARE(QFileInfo(exported.first()).absolutePath(), benHome + QStringLiteral("/Downloads"));

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostFilesE2e)
#include "tst_host_files_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
