#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_colours.h"
#include "tests/support/host/screen_reader.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/x_display.h"

#include <QColorSpace>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// The main window's wide layout: the chat's messages fill the pane right of
// the 320-pixel side panel, between the protection banner under the 56-pixel
// top bar and the input bar.
QRect messagesArea(const QSize& window)
{
    return {320, 100, window.width() - 320, window.height() - 180};
}

// The yellow of the emoji font's faces and hands (👍 first among them),
// which nothing else in the chat shows.
bool isEmojiYellow(const QColor& colour)
{
    return colour.red() > 240 && colour.green() > 195 && colour.green() < 230 && colour.blue() < 80;
}

// The leftmost run of columns of `area` holding emoji yellow, at least
// `minimum` pixels in all: the first emoji of a row of them.
Found leftmostEmoji(const QImage& image, const QRect& area, int minimum)
{
    const QRect inside = area.intersected(image.rect());
    int start = -1;
    for (int x = inside.left(); x <= inside.right() + 1; ++x) {
        bool yellow = false;
        for (int y = inside.top(); x <= inside.right() && y <= inside.bottom() && !yellow; ++y)
            yellow = isEmojiYellow(image.pixelColor(x, y));
        if (yellow && start < 0)
            start = x;
        if (!yellow && start >= 0) {
            const Found run = pixelsIn(image, QRect(start, inside.top(), x - start, inside.height()), isEmojiYellow);
            if (run.count >= minimum)
                return run;
            start = -1;
        }
    }
    return {};
}

// The time of an event line (the log's UTC stamp with milliseconds).
QDateTime stampOf(const QString& line)
{
    return QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs);
}

// The newest incoming bubble of the chat: the lowest band of rows holding
// the dark grey (98) of incoming bubbles, above the input bar.
std::optional<QRect> lowestIncomingBubble(const QImage& image)
{
    const auto isBubbleGrey = [](QRgb pixel) {
        return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && std::abs(qRed(pixel) - 98) <= 2;
    };
    int bottom = -1;
    int top = -1;
    int left = image.width();
    int right = -1;
    for (int y = image.height() - 80; y > 56; --y) {
        int inRow = 0;
        for (int x = 322; x < std::min(image.width(), 900); ++x) {
            if (isBubbleGrey(image.pixel(x, y))) {
                ++inRow;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (inRow > 100) {
            if (bottom < 0)
                bottom = y;
            top = y;
        } else if (bottom >= 0) {
            break;
        }
    }
    if (bottom < 0 || bottom - top < 30)
        return std::nullopt;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The one line of text in `area` of the image, light on dark, as tesseract
// reads it: turned over and enlarged three times first.
QString lightLineText(const QImage& image, const QRect& area)
{
    QImage part = image.copy(area).convertToFormat(QImage::Format_Grayscale8);
    part.invertPixels();
    part.setColorSpace(QColorSpace());
    const QImage large = part.scaled(part.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return screen_reader::text(large, 7).value_or(QString()).trimmed();
}

} // namespace

// A voice note between two users, as new users would send and hear it: in
// Ann's running chat with Ben she records a note of 2 seconds and sends it
// (the local core's recorder makes a silent Ogg Opus note of the recorded
// length; no microphone is needed); Ben's window shows the audio bubble of
// "00:02"; he plays it to its end, during which the now-playing bar shows
// above the chat and afterwards hides, and reacts 👍 from the reaction panel
// of the note; Ann's window shows the 👍 chip under her note.
class TestHostVoiceE2e : public TwoUserTest {
    Q_OBJECT

private slots:
    void voiceNoteReachesTheOtherWindow()
    {
        TwoUserWindows users(root, root.environment(QStringLiteral("xcb")), annDisplay, benDisplay);
        MERVANTA_START_TWO_USERS(users);

        QVERIFY2(openFirstChat(ann, annApp), annApp.output().constData());
        QVERIFY2(openFirstChat(ben, benApp), benApp.output().constData());

        // Ann's record button: the orange disc at the end of the input bar
        // (the microphone while the field is empty).
        std::optional<QPoint> record;
        QElapsedTimer waited;
        waited.start();
        while (!record && waited.elapsed() < scaledWait(30000)) {
            const QImage chat = ann.grab(shot("ann-chat"));
            if (!chat.isNull()) {
                const Found disc =
                    pixelsIn(chat, QRect(chat.width() - 70, chat.height() - 70, 70, 70), isPrimary);
                if (disc.count > 300)
                    record = disc.centre;
            }
            if (!record)
                QTest::qWait(200);
        }
        QVERIFY2(record.has_value(), "Ann's chat shows no record button");
        // While recording, the button is the smaller send button beside
        // cancel, its centre 4 pixels further in.
        const QPoint sendNote = *record - QPoint(4, 0);

        // Ann records for 2 seconds and sends. What was recorded is the time
        // between the two presses as the program took them (both are logged
        // with their times): a recording a loaded machine stretched or cut
        // beyond the second is made again, as the user would.
        bool recorded = false;
        for (int attempt = 0; attempt < 4 && !recorded; ++attempt) {
            const EventMark recording(annApp);
            const bool started =
                recording.repeatUntil([&] { return ann.click(*record); }, {"voice_note_recording|chat|"}, 3, 10000);
            QVERIFY2(started, qPrintable(recording.since()));
            const QDateTime start = stampOf(recording.waitFor({"voice_note_recording|chat|"}, 0));
            QVERIFY(start.isValid());
            const qint64 untilSend = QDateTime::currentDateTimeUtc().msecsTo(start.addMSecs(2450));
            if (untilSend > 0)
                QTest::qWait(int(untilSend));
            const EventMark sending(annApp);
            QVERIFY2(sending.repeatUntil([&] { return ann.click(sendNote); }, {"voice_note_still|chat|"}, 3, 10000),
                     qPrintable(sending.since()));
            const qint64 length = start.msecsTo(stampOf(sending.waitFor({"voice_note_still|chat|"}, 0)));
            qInfo("recording %d: the presses were %lld ms apart", attempt + 1, length);
            recorded = length >= 2150 && length <= 2850;
            QVERIFY2(!sending.waitFor({"message_sent|chat|{\"type\":\"voice_note\"}"}, 30000).isEmpty(),
                     qPrintable(sending.since()));
        }
        QVERIFY2(recorded, "no recording of 2 seconds could be made");

        // Ben's window: the incoming audio bubble of "00:02", the newest row
        // right above his input bar; its time stands under the bar, right of
        // the 44-pixel play button.
        std::optional<QRect> note;
        QString noteTime;
        waited.restart();
        while (noteTime != QStringLiteral("00:02") && waited.elapsed() < scaledWait(60000)) {
            const QImage frame = ben.grab(shot("ben-note"));
            note = frame.isNull() ? std::nullopt : lowestIncomingBubble(frame);
            noteTime = note ? lightLineText(frame, QRect(note->left() + 47, note->bottom() - 26, 100, 24))
                            : QString();
            if (noteTime != QStringLiteral("00:02"))
                QTest::qWait(200);
        }
        QCOMPARE(noteTime, QStringLiteral("00:02"));
        const QImage benChat = ben.grab(shot("ben-chat"));
        QVERIFY(!benChat.isNull());

        // The now-playing bar's place, right below the top bar, as it is
        // while nothing plays.
        const QRect barArea(330, 60, benChat.width() - 340, 44);
        const QImage idle = ben.grab(shot("ben-idle")).copy(barArea);
        const auto barShown = [&](const QImage& frame) {
            const QImage band = frame.copy(barArea);
            int changed = 0;
            for (int y = 0; y < band.height(); ++y) {
                for (int x = 0; x < band.width(); ++x)
                    changed += band.pixel(x, y) != idle.pixel(x, y);
            }
            return changed > 400;
        };

        // Ben plays it: his tap on the play button left of the bar and time.
        const QPoint play(note->left() + 5 + 22, note->top() + 6 + 20);
        const EventMark playing(benApp);
        QVERIFY2(playing.repeatUntil([&] { return ben.click(play); }, {"audio_play_pause_toggled|chat|"}, 3, 10000),
                 qPrintable(playing.since()));
        // The bar shows while it plays, then hides once it has played to
        // its end.
        bool shown = false;
        bool hidden = false;
        waited.restart();
        while (!hidden && waited.elapsed() < scaledWait(30000)) {
            const QImage frame = ben.grab(shot("ben-playing"));
            if (frame.isNull())
                continue;
            if (barShown(frame))
                shown = true;
            else if (shown)
                hidden = true;
        }
        QVERIFY2(shown, "Ben's window showed no now-playing bar");
        QVERIFY2(hidden, "Ben's now-playing bar stayed after the note ended");

        // Nothing yellow in Ann's chat before Ben reacts.
        const QImage annBefore = ann.grab(shot("ann-before"));
        QCOMPARE(pixelsIn(annBefore, messagesArea(annBefore.size()), isEmojiYellow).count, 0);

        // Ben's double tap on the note (on its time, clear of the play
        // button and the bar) opens the reaction panel at it; his click on
        // its first emoji, 👍, reacts. A double tap is only made again while
        // none was taken (a second one would close the panel).
        const QPoint onNote(note->left() + 47 + 20, note->bottom() - 14);
        bool reacted = false;
        for (int attempt = 0; attempt < 5 && !reacted; ++attempt) {
            const EventMark opening(benApp);
            QVERIFY2(opening.repeatUntil(
                         [&] {
                             return ben.tool({"mousemove", "--window", ben.id, QString::number(onNote.x()),
                                              QString::number(onNote.y()), "click", "--repeat", "2", "--delay",
                                              "80", "1"})
                                 .has_value();
                         },
                         {"message_double_tapped|chat|"}, 3, 10000),
                     qPrintable(opening.since()));
            // The panel grows in and its buttons follow: its 👍 is taken
            // once it stands where it stood a moment before.
            std::optional<QPoint> thumb;
            QPoint last(-100, -100);
            QElapsedTimer settling;
            settling.start();
            while (!thumb && settling.elapsed() < scaledWait(10000)) {
                const QImage frame = ben.grab(shot("ben-panel"));
                const Found first = frame.isNull() ? Found{} : leftmostEmoji(frame, messagesArea(frame.size()), 60);
                if (first.count > 0 && (first.centre - last).manhattanLength() <= 2)
                    thumb = first.centre;
                else
                    last = first.centre;
            }
            if (!thumb)
                continue;
            const EventMark reacting(benApp);
            reacted = ben.click(*thumb) && !reacting.waitFor({"message_reaction_added|chat|"}, 10000).isEmpty();
        }
        QVERIFY2(reacted, qPrintable(benApp.events().join('\n')));

        // Ann's window: the 👍 chip under her note, at the end of the line.
        const auto chipShown = [&] {
            const QImage frame = ann.grab(shot("ann-reacted"));
            if (frame.isNull())
                return false;
            const QRect ownSide(frame.width() - 360, frame.height() - 260, 360, 200);
            return pixelsIn(frame, ownSide, isEmojiYellow).count > 30;
        };
        QVERIFY(eventually(chipShown, scaledWait(30000)));

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostVoiceE2e)
#include "tst_host_voice_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
