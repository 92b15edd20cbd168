#include "tests/plugin/private_pulse_server.h"
#include "tests/support/host/call_screen.h"
#include "tests/support/host/event_mark.h"
#include "tests/support/host/host_process.h"
#include "tests/support/host/screen_words.h"
#include "tests/support/host/two_user_windows.h"
#include "tests/support/host/x_display.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The main window's wide layout: the side panel's first conversation row
// (the area it previews in); the call banner right under the chat's top
// bar; the call screen's back control in the top left corner.
const QRect kFirstRowArea(64, 56 + 52, 256, 72);
QPoint banner(const QSize& window)
{
    return {320 + (window.width() - 320) / 2, 56 + 15};
}
const QPoint kCallBack(22, 30);
// Where the call screen's status and secure row show (the window is
// 1280 by 800).
const QRect kStatusArea(240, 400, 800, 260);

// The fingerprint the local core shows for an account: the first 40 digits
// of SHA-256 over "account key <uid>", in capitals, in groups of four.
QStringList fingerprintGroups(const QString& uid)
{
    const QByteArray digest =
        QCryptographicHash::hash(("account key " + uid).toUtf8(), QCryptographicHash::Sha256).toHex().toUpper();
    QStringList groups;
    for (int i = 0; i < 40; i += 4)
        groups << QString::fromLatin1(digest.mid(i, 4));
    return groups;
}

// How many of the groups the words hold, read leniently (tesseract takes a
// 0 for an O and the like).
int groupsRead(const QList<Word>& words, const QStringList& groups)
{
    const auto plain = [](QString text) {
        text = text.toUpper();
        text.replace(QLatin1Char('O'), QLatin1Char('0'));
        text.replace(QLatin1Char('I'), QLatin1Char('1'));
        text.replace(QLatin1Char('L'), QLatin1Char('1'));
        text.replace(QLatin1Char('S'), QLatin1Char('5'));
        text.replace(QLatin1Char('G'), QLatin1Char('6'));
        return text;
    };
    QStringList read;
    for (const Word& word : words)
        read << plain(word.text);
    int found = 0;
    for (const QString& group : groups) {
        if (read.contains(plain(group)))
            ++found;
    }
    return found;
}

// The centre of the pixels near `colour` in `area`, when there are at
// least `least` of them.
std::optional<QPoint> centreOf(const QImage& image, QColor colour, const QRect& area, int least)
{
    return centreOf(image, area, nearColour(colour), least - 1);
}

// The hang-up disc's red, the call banner's green.
const QColor kHangUpRed(0xe3, 0x3c, 0x3c);
const QColor kBannerGreen(0x00, 0x80, 0x00);

// The test pattern's bar colours (white, yellow, cyan, green, magenta, red,
// blue, black).
const QList<QColor> kBars = {QColor(255, 255, 255), QColor(255, 255, 0), QColor(0, 255, 255), QColor(0, 255, 0),
                             QColor(255, 0, 255),   QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 0, 0)};

// The bars read along row `y` from `from` to `to`, one sample every 2 px:
// each change to another bar colour counts.
QList<int> barsAlong(const QImage& image, int y, int from, int to)
{
    QList<int> bars;
    for (int x = from; x <= to && x < image.width(); x += 2) {
        const QColor c = image.pixelColor(x, y);
        for (int i = 0; i < kBars.size(); ++i) {
            const QColor& bar = kBars[i];
            if (std::abs(c.red() - bar.red()) < 40 && std::abs(c.green() - bar.green()) < 40 &&
                std::abs(c.blue() - bar.blue()) < 40) {
                if (bars.isEmpty() || bars.last() != i)
                    bars << i;
                break;
            }
        }
    }
    return bars;
}

// The fake camera's bars (red, green, blue, white) at the middle of each
// quarter of row `y`: what is wrong, or nothing.
QString cameraBarsAlong(const QImage& image, int y)
{
    if (image.isNull())
        return QStringLiteral("no screenshot");
    const QList<QColor> bars = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};
    for (int bar = 0; bar < 4; ++bar) {
        const QColor seen = image.pixelColor(image.width() * (2 * bar + 1) / 8, y);
        const QColor& wanted = bars[bar];
        if (std::abs(seen.red() - wanted.red()) > 40 || std::abs(seen.green() - wanted.green()) > 40 ||
            std::abs(seen.blue() - wanted.blue()) > 40)
            return QStringLiteral("bar %1 is %2").arg(bar).arg(seen.name());
    }
    return {};
}

// What came out of a sink (16-bit mono at 48000 Hz): how long it sounded
// (the stretches of non-zero samples at least 10 ms long), their loudness
// (RMS) and their frequency from the rising zero crossings within them.
struct Tone {
    double seconds = 0;
    double rms = 0;
    double hertz = 0;
};
Tone toneOf(const QByteArray& raw)
{
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype count = raw.size() / 2;
    qsizetype sounding = 0;
    double sum = 0;
    int rising = 0;
    qsizetype from = 0;
    while (from < count) {
        // A stretch ends after 48 zero samples (a 1 kHz tone's period).
        qsizetype to = from;
        qsizetype zeros = 0;
        while (to < count && zeros < 48) {
            zeros = samples[to] == 0 ? zeros + 1 : 0;
            ++to;
        }
        const qsizetype end = to - zeros;
        if (end - from >= 480) {
            sounding += end - from;
            for (qsizetype i = from; i < end; ++i) {
                sum += double(samples[i]) * samples[i];
                if (i > from && samples[i - 1] < 0 && samples[i] >= 0)
                    ++rising;
            }
        }
        from = to;
    }
    if (sounding == 0)
        return {};
    return {double(sounding) / 48000.0, std::sqrt(sum / double(sounding)), rising * 48000.0 / double(sounding)};
}

// Records `ms` of the sink's monitor on the private server.
QByteArray recordSink(const PrivatePulseServer& server, const QString& sink, int ms)
{
    QProcess recorder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), server.address());
    recorder.setProcessEnvironment(env);
    recorder.start(QStringLiteral("parec"), {QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                                             QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"),
                                             QStringLiteral("--format=s16le"), QStringLiteral("--raw"),
                                             QStringLiteral("--latency-msec=20")});
    if (!recorder.waitForStarted(5000))
        return {};
    QTest::qWait(ms);
    recorder.terminate();
    recorder.waitForFinished(5000);
    return recorder.readAllStandardOutput();
}

// The first line after the mark that tells of the call screen going
// (removed under a page that stays, or popped).
QString callScreenGone(const EventMark& mark, int ms = 20000)
{
    return mark.waitForLine(
        [](const QString& line) {
            return line.contains(QLatin1String("screen_remove|/call|")) ||
                   (line.contains(QLatin1String("screen_pop|")) && line.contains(QLatin1String("\"from\":\"/call\"")));
        },
        ms);
}

} // namespace

// A voice call between two users as new users would make it, each in the
// real program on a display of its own, both on one local service (each
// program runs its own local core; the call is signalled between them):
// Ann presses the call button in her chat with Ben; Ben's window rings with
// "Incoming Voice Call ..." and he clicks answer; both read "End-to-End
// Encrypted" with the other's fingerprint. Ann goes back to the chat (the
// green banner shows, the call goes on), taps the banner and hangs up: she
// leaves after 1 s, Ben after 3 s, each to the conversation, whose row in
// the side panel previews the call record. Ended calls stay on the phone
// for 6 s here, so the 3 s are the screen's own timer. What the windows
// show is read from screenshots with tesseract.
class TestHostCallE2e : public TwoUserTest {
    Q_OBJECT

    QString shot(const QString& name) const
    {
        // MERVANTA_E2E_SHOTS keeps the screenshots in a folder of one's own.
        const QString kept = qEnvironmentVariable("MERVANTA_E2E_SHOTS");
        if (!kept.isEmpty()) {
            QDir().mkpath(kept);
            return kept + QStringLiteral("/call-") + name + QStringLiteral(".png");
        }
        return root.path(name + QStringLiteral(".png"));
    }

    // The screenshot the last read was made from.
    QImage lastShot;

    // Reads the window until every text shows (in `area`), for up to `ms`.
    QList<Word> waitForWords(const Window& window, const QStringList& texts, const QString& name,
                             const QRect& area = {}, int ms = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        QList<Word> words;
        do {
            lastShot = window.grab(shot(name));
            words = readWords(lastShot, area);
            if (std::all_of(texts.begin(), texts.end(), [&](const QString& t) { return findWord(words, t); }))
                return words;
            QTest::qWait(200);
        } while (waited.elapsed() < scaledWait(ms));
        qWarning("\"%s\" not found; read: %s", qPrintable(texts.join(' ')), qPrintable(wordsText(words)));
        return {};
    }

private slots:
    void voiceCallBetweenTwoWindows()
    {
        QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        base.insert(QStringLiteral("LOCALCORE_CALL_LINGER_MS"), QStringLiteral("6000"));
        TwoUserWindows users(root, base, annDisplay, benDisplay);
        MERVANTA_START_TWO_USERS(users);
        const QString annUid = users.uids[0];
        const QString benUid = users.uids[1];

        // Ann opens her chat with Ben and presses the call button.
        QVERIFY2(openFirstChat(ann, annApp), qPrintable(annApp.events().join('\n')));
        QVERIFY2(pressCallButton(ann, annApp, shot("ann-chat"), QStringLiteral("e2e_ben")),
                 qPrintable(annApp.events().join('\n')));

        // Ben's window rings.
        QVERIFY2(!benApp.waitForEvent(QStringLiteral("screen_push|/call|")).isEmpty(),
                 qPrintable(benApp.events().join('\n') + "\n---- Ann:\n" + annApp.events().join('\n')));
        // (Only the lower middle is read, where the status shows: reading
        // the whole window takes long enough on a busy machine for the call
        // to ring out.)
        QVERIFY(!waitForWords(ben, {"Incoming", "Voice"}, "ben-ringing", kStatusArea).isEmpty());

        // He clicks answer.
        QVERIFY(answerCall(ben, benApp, shot("ben-ringing-again"), lastShot));

        // Each reads "End-to-End Encrypted" with the other's fingerprint.
        const QList<Word> annSecure = waitForWords(ann, {"End-to-End", "Encrypted"}, "ann-confirmed", kStatusArea);
        QVERIFY(!annSecure.isEmpty());
        const QList<Word> benSecure = waitForWords(ben, {"End-to-End", "Encrypted"}, "ben-confirmed", kStatusArea);
        QVERIFY(!benSecure.isEmpty());
        QVERIFY2(groupsRead(annSecure, fingerprintGroups(benUid)) >= 5, qPrintable(wordsText(annSecure)));
        QVERIFY2(groupsRead(benSecure, fingerprintGroups(annUid)) >= 5, qPrintable(wordsText(benSecure)));
        QCOMPARE(groupsRead(annSecure, fingerprintGroups(annUid)), 0);

        // Ann goes back to the chat: the green banner shows and the call
        // goes on; a tap on it brings the call screen back.
        const EventMark annBack(annApp);
        QVERIFY(ann.click(kCallBack));
        QVERIFY2(!callScreenGone(annBack).isEmpty(), qPrintable(annApp.events().mid(annBack.from).join('\n')));
        // (The chat comes back over a few frames: looked for until it shows.)
        QImage back;
        QElapsedTimer backWait;
        backWait.start();
        do {
            QTest::qWait(300);
            back = ann.grab(shot("ann-back"));
        } while ((back.isNull() || !centreOf(back, kBannerGreen, QRect(320, 56, back.width() - 320, 30), 2000))
                 && backWait.elapsed() < 15000);
        QVERIFY(centreOf(back, kBannerGreen, QRect(320, 56, back.width() - 320, 30), 2000).has_value());
        QVERIFY(!waitForWords(ann, {"Touch", "return"}, "ann-banner", QRect(320, 56, back.width() - 320, 30))
                     .isEmpty());
        QVERIFY(annBack.waitFor({"call_disconnected|"}, 100).isEmpty());
        const EventMark annReturning(annApp);
        QVERIFY(ann.click(banner(back.size())));
        QVERIFY2(!annReturning.waitFor({"screen_push|/call|"}).isEmpty(), annApp.output().constData());
        QVERIFY(!waitForWords(ann, {"End-to-End"}, "ann-returned", kStatusArea).isEmpty());

        // She hangs up (the red disc): she leaves after 1 s, Ben after 3 s.
        const QImage call = ann.grab(shot("ann-hangup"));
        const std::optional<QPoint> hangUp =
            centreOf(call, kHangUpRed, QRect(0, call.height() / 2, call.width(), call.height() / 2), 500);
        QVERIFY(hangUp.has_value());
        const EventMark annEnding(annApp);
        const EventMark benEnding(benApp);
        QVERIFY(ann.click(*hangUp));
        QVERIFY(!annEnding.waitFor({"call_ended|"}).isEmpty());
        QElapsedTimer annClock;
        annClock.start();
        QVERIFY(!benEnding.waitFor({"call_disconnected|"}).isEmpty());
        QElapsedTimer benClock;
        benClock.start();
        QVERIFY2(!callScreenGone(annEnding).isEmpty(), qPrintable(annApp.events().mid(annEnding.from).join('\n')));
        const qint64 annLeft = annClock.elapsed();
        QVERIFY2(!callScreenGone(benEnding).isEmpty(), qPrintable(benApp.events().mid(benEnding.from).join('\n')));
        const qint64 benLeft = benClock.elapsed();
        qInfo("Ann left %lld ms after her hang-up, Ben %lld ms after the call ended", annLeft, benLeft);
        QVERIFY2(annLeft >= 800 && annLeft < scaledWait(2500), qPrintable(QString::number(annLeft)));
        QVERIFY2(benLeft >= 2800 && benLeft < scaledWait(5000), qPrintable(QString::number(benLeft)));

        // Each conversation's row previews the call record (Ann's, her own,
        // after "You:" and cut short).
        QVERIFY(!waitForWords(ann, {"You:", "Successful"}, "ann-row", kFirstRowArea).isEmpty());
        QVERIFY(!waitForWords(ben, {"Successful", "Call"}, "ben-row", kFirstRowArea).isEmpty());

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }

    // A video call between the two programs (Ann's local core places video
    // calls, each side has a test camera): Ben answers the ringing "Incoming
    // Video Call ..."; then each window shows the other's moving test
    // pattern filling the screen and its own, smaller, in the floating
    // preview in the top right corner. Read from screenshots: across the
    // large view the bars are 160 px wide (640 x 480 covering 1280 x 800),
    // in the preview 25 px (320 x 240 in 200 x 150); a later screenshot
    // shows them moved.
    void videoCallBetweenTwoWindows()
    {
        QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        base.insert(QStringLiteral("LOCALCORE_CAMERAS"), QStringLiteral("Test Camera"));
        TwoUserWindows users(root, base, annDisplay, benDisplay, QStringLiteral("video"));
        users.annEnv.insert(QStringLiteral("LOCALCORE_VIDEO_CALLS"), QStringLiteral("1"));
        MERVANTA_START_TWO_USERS(users);

        QVERIFY2(openFirstChat(ann, annApp), qPrintable(annApp.events().join('\n')));
        QVERIFY2(pressCallButton(ann, annApp, shot("video-ann-chat"), QStringLiteral("e2e_ben")),
                 annApp.output().constData());

        QVERIFY2(!benApp.waitForEvent(QStringLiteral("screen_push|/call|")).isEmpty(), benApp.output().constData());
        QVERIFY(!waitForWords(ben, {"Incoming", "Video"}, "video-ben-ringing", kStatusArea).isEmpty());
        QVERIFY(answerCall(ben, benApp, shot("video-ben-ringing-again"), lastShot));

        // Each window: the other's bars across the middle row, its own in
        // the preview's row (y 100 lies in the preview at either height).
        for (auto [window, name] : {std::pair{&ann, QStringLiteral("ann")}, std::pair{&ben, QStringLiteral("ben")}}) {
            QImage first;
            QList<int> large;
            QList<int> preview;
            QElapsedTimer waited;
            waited.start();
            do {
                QTest::qWait(300);
                first = window->grab(shot("video-" + name + "-1"));
                if (first.isNull())
                    continue;
                large = barsAlong(first, first.height() / 2, 0, first.width() - 240);
                preview = barsAlong(first, 100, first.width() - 210, first.width() - 22);
            } while ((large.size() < 5 || preview.size() < 5) && waited.elapsed() < scaledWait(30000));
            QVERIFY2(large.size() >= 5, qPrintable(name + QStringLiteral(": large view bars %1").arg(large.size())));
            QVERIFY2(preview.size() >= 5, qPrintable(name + QStringLiteral(": preview bars %1").arg(preview.size())));
            // The pictures move.
            QImage later;
            QElapsedTimer moving;
            moving.start();
            do {
                QTest::qWait(300);
                later = window->grab(shot("video-" + name + "-2"));
            } while ((later.isNull() || barsAlong(later, later.height() / 2, 0, later.width() - 240) == large) &&
                     moving.elapsed() < scaledWait(10000));
            QVERIFY2(barsAlong(later, later.height() / 2, 0, later.width() - 240) != large, qPrintable(name));
        }

        // Ann hangs up: the controls hide after a while, a press on the
        // picture brings them back, then the red disc.
        const EventMark annEnding(annApp);
        const auto hangUpIn = [](const QImage& call) {
            return centreOf(call, kHangUpRed, QRect(0, call.height() * 3 / 4, call.width(), call.height() / 4), 500);
        };
        const bool hungUp = annEnding.repeatUntil(
            [&] {
                std::optional<QPoint> hangUp = hangUpIn(ann.grab(shot("video-ann-hangup")));
                if (!hangUp) {
                    ann.click(QPoint(640, 300));
                    QTest::qWait(1500);
                    hangUp = hangUpIn(ann.grab(shot("video-ann-controls")));
                }
                return hangUp.has_value() && ann.click(*hangUp);
            },
            {"call_ended|"}, 8, 3000);
        QVERIFY2(hungUp, qPrintable(annEnding.since()));
        QVERIFY2(!callScreenGone(annEnding).isEmpty(), qPrintable(annApp.events().mid(annEnding.from).join('\n')));

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }

    // A video call with the plug-in's devices, as new users would have it:
    // both programs find the fake camera (MERVANTA_FAKE_CAMERAS, a setting
    // for tests only) and play and record through a PulseAudio server of the
    // test's own, where Ann's microphone is a 1 kHz sine source and each
    // window's speaker is a null sink of its own (Ben's microphone a silent
    // one). Once Ben has answered, his large view shows Ann's camera (its
    // four bars, 320 px each across his 1280 px window, where the core's own
    // pattern has eight), and the tone comes out of his speaker, not Ann's.
    // (The sine source hands out its tone in blocks of 2 s, and a call keeps
    // at most 200 ms of sound queued: Ben hears stretches of the tone, whose
    // frequency is measured within them.)
    void cameraAndSoundReachTheOtherWindow()
    {
        if (!PrivatePulseServer::installed() || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
            QSKIP("pulseaudio, pactl and parec are not installed");
        // (The server points this process's PULSE_SERVER at itself; the
        // later tests get the earlier value back.)
        const QByteArray pulseBefore = qgetenv("PULSE_SERVER");
        const bool pulseWasSet = qEnvironmentVariableIsSet("PULSE_SERVER");
        const auto restorePulse = qScopeGuard([&] {
            if (pulseWasSet)
                qputenv("PULSE_SERVER", pulseBefore);
            else
                qunsetenv("PULSE_SERVER");
        });
        PrivatePulseServer pulse;
        QVERIFY(pulse.start({"--load=module-null-sink sink_name=ann_speaker rate=48000 channels=1",
                             "--load=module-null-sink sink_name=ben_speaker rate=48000 channels=1",
                             "--load=module-null-sink sink_name=ben_quiet rate=48000 channels=1",
                             "--load=module-sine-source source_name=ann_mic rate=48000 frequency=1000"}));
        QProcessEnvironment base = root.environment(QStringLiteral("xcb"));
        base.remove(QStringLiteral("LOCALCORE_CAMERAS"));
        base.insert(QStringLiteral("MERVANTA_FAKE_CAMERAS"), QStringLiteral("1"));
        base.insert(QStringLiteral("PULSE_SERVER"), pulse.address());
        TwoUserWindows users(root, base, annDisplay, benDisplay, QStringLiteral("devices"));
        users.annEnv.insert(QStringLiteral("LOCALCORE_VIDEO_CALLS"), QStringLiteral("1"));
        users.annEnv.insert(QStringLiteral("PULSE_SOURCE"), QStringLiteral("ann_mic"));
        users.annEnv.insert(QStringLiteral("PULSE_SINK"), QStringLiteral("ann_speaker"));
        users.benEnv.insert(QStringLiteral("PULSE_SOURCE"), QStringLiteral("ben_quiet.monitor"));
        users.benEnv.insert(QStringLiteral("PULSE_SINK"), QStringLiteral("ben_speaker"));
        MERVANTA_START_TWO_USERS(users);

        QVERIFY2(openFirstChat(ann, annApp), qPrintable(annApp.events().join('\n')));
        QVERIFY2(pressCallButton(ann, annApp, shot("devices-ann-chat"), QStringLiteral("e2e_ben")),
                 annApp.output().constData());
        QVERIFY2(!benApp.waitForEvent(QStringLiteral("screen_push|/call|")).isEmpty(), benApp.output().constData());
        QVERIFY(!waitForWords(ben, {"Incoming", "Video"}, "devices-ben-ringing", kStatusArea).isEmpty());
        QVERIFY(answerCall(ben, benApp, shot("devices-ben-ringing-again"), lastShot));

        // Ben's large view: Ann's camera.
        QImage shown;
        QString wrong;
        QElapsedTimer waited;
        waited.start();
        do {
            QTest::qWait(300);
            shown = ben.grab(shot("devices-ben-view"));
            wrong = cameraBarsAlong(shown, shown.height() / 2);
        } while (!wrong.isEmpty() && waited.elapsed() < scaledWait(30000));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong + "\n" + benApp.output().right(3000)));

        // Ann's tone from Ben's speaker (within 20 Hz), none from hers.
        Tone benHears;
        QElapsedTimer listening;
        listening.start();
        do {
            const QByteArray heard = recordSink(pulse, QStringLiteral("ben_speaker"), 2500);
            // (Kept beside the screenshots.)
            QFile kept(shot("devices-ben-speaker").replace(QStringLiteral(".png"), QStringLiteral(".raw")));
            if (kept.open(QIODevice::WriteOnly))
                kept.write(heard);
            benHears = toneOf(heard);
        } while ((benHears.seconds < 0.1 || std::abs(benHears.hertz - 1000) > 20) &&
                 listening.elapsed() < scaledWait(20000));
        qInfo("Ben's speaker: %.2f s of %.1f Hz, RMS %.0f", benHears.seconds, benHears.hertz, benHears.rms);
        QVERIFY2(benHears.seconds >= 0.1 && benHears.rms > 1000 && std::abs(benHears.hertz - 1000) <= 20,
                 qPrintable(QStringLiteral("%1 s of %2 Hz, RMS %3").arg(benHears.seconds).arg(benHears.hertz)
                                .arg(benHears.rms)));
        const Tone annHears = toneOf(recordSink(pulse, QStringLiteral("ann_speaker"), 1500));
        QVERIFY2(annHears.seconds == 0, qPrintable(QStringLiteral("%1 s of %2 Hz").arg(annHears.seconds)
                                                       .arg(annHears.hertz)));

        QVERIFY2(!annApp.output().contains("QML"), annApp.output().constData());
        QVERIFY2(!benApp.output().contains("QML"), benApp.output().constData());
    }
};

QTEST_GUILESS_MAIN(TestHostCallE2e)
#include "tst_host_call_e2e.moc"
#include "tests/support/host/moc_two_user_windows.cpp"
