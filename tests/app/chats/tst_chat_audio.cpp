// Audio playback in the chat: one playback at a time on a new player per
// play, the audio bubble's time text and seek bar, the now-playing bar, and
// what stops or blocks playback (signing out, a recording in progress).

#include "app/chats/voice/states/audio_bubble_state.h"
#include "app/chats/voice/states/audio_seek_bar.h"
#include "app/chats/voice/states/now_playing_state.h"
#include "app/core/audio_playback_controller.h"
#include "app/core/core_service.h"
#include "tests/support/core_event_log.h"
#include "tests/support/fake_audio.h"
#include "tests/support/test_registry.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using mervanta::test::FakePlayers;

namespace chat_audio_test {

Attachment::Stored voiceNote(qint64 durationMs)
{
    Attachment::Stored note;
    note.id = QUuid::createUuid();
    note.metadata.name = QStringLiteral("VN_vn.opus");
    note.metadata.mediaInfo = AttachmentMediaInfo{AttachmentMediaInfo::VoiceNote{quint64(durationMs)}};
    note.direction = AttachmentDirection::download;
    note.completion = CompletionStatus{CompletionStatus::Completed{}};
    return note;
}

} // namespace chat_audio_test

using chat_audio_test::voiceNote;

class ChatAudioTest : public QObject {
    Q_OBJECT

private:
    FakePlayers m_players;
    std::unique_ptr<AudioPlaybackController> m_controller;

private slots:
    void initTestCase() { test::CoreEventLog::start(); }

    void init()
    {
        m_players.made.clear();
        m_controller = std::make_unique<AudioPlaybackController>(m_players.factory());
        CoreService::instance().setRecordingVoiceNote(false);
    }
    void cleanup() { m_controller.reset(); }

    // B started while A plays: A is paused and dropped, its bubble shows
    // its stored length again, B plays on a player of its own and the
    // now-playing bar follows B. A tapped after it ended starts over on a
    // new player.
    void onePlaybackAtATime()
    {
        const Attachment::Stored a = voiceNote(65'000);
        const Attachment::Stored b = voiceNote(3'000);
        AudioBubbleState bubbleA(m_controller.get());
        AudioBubbleState bubbleB(m_controller.get());
        bubbleA.setStoredForTest(a);
        bubbleB.setStoredForTest(b);
        NowPlayingState bar(m_controller.get());

        bubbleA.playTap();
        QCOMPARE(m_controller->playersMade(), 1);
        QVERIFY(bubbleA.active());
        QVERIFY(!bar.shown()); // no state yet
        m_players.send(false, false, 12'000, 65'000);
        QTRY_VERIFY(bar.shown());
        QVERIFY(bubbleA.playing());
        QCOMPARE(bubbleA.timeText(), QStringLiteral("00:12"));
        QCOMPARE(bubbleA.icon(), QStringLiteral("pause"));

        bubbleB.playTap();
        QCOMPARE(m_controller->playersMade(), 2);
        QCOMPARE(m_players.made.at(0)->commands, QStringList{QStringLiteral("pause")});
        QVERIFY(!bubbleA.active());
        QVERIFY(!bubbleA.playing());
        QCOMPARE(bubbleA.timeText(), QStringLiteral("01:05"));
        QCOMPARE(bubbleA.icon(), QStringLiteral("play"));
        QVERIFY(!bar.shown()); // B has no state yet
        // A late state of A's dropped player changes nothing.
        m_players.send(true, false, 12'000, 65'000, 0);
        m_players.send(false, false, 1'000, 3'000);
        QTRY_VERIFY(bar.shown());
        QVERIFY(bubbleB.playing());
        QCOMPARE(bar.text(), QStringLiteral("00:01 / 00:03"));
        QVERIFY(!bubbleA.active());

        // B ends: the bar hides, B keeps the active id until the next play.
        m_players.send(false, true, 3'000, 3'000);
        QTRY_VERIFY(!bar.shown());
        QVERIFY(bubbleB.active());
        QVERIFY(!bubbleB.playing());
        bubbleB.playTap();
        QCOMPARE(m_controller->playersMade(), 3);
        m_players.send(false, false, 0, 3'000);
        QTRY_VERIFY(bar.shown());
        QCOMPARE(m_controller->positionMs(), 0.0);
        // The ended playback got no command.
        QVERIFY(m_players.made.at(1)->commands.isEmpty());
    }

    // A tap on the playing note pauses it, the next resumes it, on the same
    // player; a tap before the first state starts again on a new player.
    void tapsPauseAndResume()
    {
        const Attachment::Stored a = voiceNote(10'000);
        AudioBubbleState bubble(m_controller.get());
        bubble.setStoredForTest(a);
        bubble.playTap();
        bubble.playTap();
        QCOMPARE(m_controller->playersMade(), 2);
        m_players.send(false, false, 500, 10'000);
        QTRY_VERIFY(bubble.playing());
        bubble.playTap();
        m_players.send(true, false, 500, 10'000);
        QTRY_VERIFY(!bubble.playing());
        QCOMPARE(bubble.timeText(), QStringLiteral("00:00")); // paused at 0.5 s
        bubble.playTap();
        QCOMPARE(m_players.made.back()->commands, (QStringList{QStringLiteral("pause"), QStringLiteral("resume")}));
        QCOMPARE(m_controller->playersMade(), 2);
    }

    void timeTexts_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("never played") << false << qint64(0) << qint64(65'000) << "01:05";
        QTest::newRow("paused at 12 s") << false << qint64(12'000) << qint64(65'000) << "00:12";
        QTest::newRow("playing at 0") << true << qint64(0) << qint64(65'000) << "00:00";
        QTest::newRow("over an hour") << false << qint64(0) << qint64(3'725'000) << "01:02:05";
    }
    void timeTexts()
    {
        QFETCH(bool, playing);
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(QString, text);
        QCOMPARE(AudioBubbleState::timeTextFor(playing, std::chrono::milliseconds(positionMs),
                                               std::chrono::milliseconds(durationMs)),
                 text);
    }

    // Taps on the bar's ends, in a window: 6 px from the left end is 0, the
    // right end the total; a bar that may not seek reports nothing.
    void seekBarTaps_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("ms");
        QTest::newRow("left inset") << 6 << true << 0.0;
        QTest::newRow("left edge") << 1 << true << 0.0;
        QTest::newRow("middle") << 90 << true << 5'000.0;
        QTest::newRow("right end") << 179 << true << 10'000.0;
        QTest::newRow("not the active bubble") << 90 << false << -1.0;
    }
    void seekBarTaps()
    {
        QFETCH(int, x);
        QFETCH(bool, enabled);
        QFETCH(double, ms);
        QQuickWindow window;
        window.resize(200, 40);
        AudioSeekBar bar(window.contentItem());
        bar.setSize(QSizeF(180, 24));
        bar.setTotal(10'000);
        bar.setSeekEnabled(enabled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy seeks(&bar, &AudioSeekBar::seekRequested);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(x, 12));
        if (ms < 0) {
            QCOMPARE(seeks.count(), 0);
        } else {
            QCOMPARE(seeks.count(), 1);
            QCOMPARE(seeks.at(0).at(0).toDouble(), ms);
        }
    }

    void seekBarGeometry()
    {
        AudioSeekBar bar;
        QCOMPARE(bar.implicitWidth(), 180.0);
        QCOMPARE(bar.implicitHeight(), 24.0);
        // 12 px or narrower: no track, every point is the start.
        QCOMPARE(AudioSeekBar::fractionAt(10, 12), 0.0);
        QCOMPARE(AudioSeekBar::fractionAt(500, 180), 1.0);
        bar.setTotal(0);
        bar.setPosition(5);
        QCOMPARE(bar.progress(), 0.0);
        bar.setTotal(10);
        QCOMPARE(bar.progress(), 0.5);
    }

    // Only the active bubble's bar seeks; the now-playing close button
    // stops the playback and hides the bar.
    void seekingAndClosing()
    {
        const Attachment::Stored a = voiceNote(10'000);
        const Attachment::Stored b = voiceNote(10'000);
        AudioBubbleState bubbleA(m_controller.get());
        AudioBubbleState bubbleB(m_controller.get());
        bubbleA.setStoredForTest(a);
        bubbleB.setStoredForTest(b);
        NowPlayingState bar(m_controller.get());
        bubbleA.playTap();
        m_players.send(false, false, 1'000, 10'000);
        QTRY_VERIFY(bar.shown());
        bubbleB.seek(4'000);
        QVERIFY(m_players.made.back()->commands.isEmpty());
        bubbleA.seek(4'000);
        QCOMPARE(m_players.made.back()->commands, QStringList{QStringLiteral("seek 4000000")});

        bar.stop();
        QVERIFY(!bar.shown());
        QVERIFY(!bubbleA.active());
        QCOMPARE(m_players.made.back()->commands.last(), QStringLiteral("pause"));
        // The dropped playback's later states are not followed.
        m_players.send(true, false, 1'000, 10'000);
        QTest::qWait(20);
        QVERIFY(!bar.shown());
    }

    // While a voice note is recorded a play tap does nothing, and logs
    // nothing.
    void noPlaybackWhileRecording()
    {
        const Attachment::Stored a = voiceNote(10'000);
        AudioBubbleState bubble(m_controller.get());
        bubble.setStoredForTest(a);
        CoreService::instance().setRecordingVoiceNote(true);
        test::CoreEventLog::mark();
        bubble.playTap();
        QCOMPARE(m_controller->playersMade(), 0);
        CoreService::instance().setRecordingVoiceNote(false);
        bubble.playTap();
        QCOMPARE(m_controller->playersMade(), 1);
        QTRY_COMPARE(test::CoreEventLog::events().filter(QStringLiteral("audio_play_pause_toggled")).size(), 1);
    }

    // Signing out stops the playback: the old account's note does not play on.
    void signingOutStopsPlayback()
    {
        AudioPlaybackController& shared = CoreService::instance().audioPlaybackController();
        shared.setPlayerFactory(m_players.factory());
        shared.play(voiceNote(10'000));
        m_players.send(false, false, 1'000, 10'000);
        QTRY_VERIFY(shared.hasActivePlayback());
        CoreService::instance().teardownMessagingServices();
        QVERIFY(!shared.hasActivePlayback());
        QVERIFY(shared.activeIdText().isEmpty());
        QCOMPARE(m_players.made.back()->commands, QStringList{QStringLiteral("pause")});
    }

    // Without a player (no session) the tap leaves the controller idle.
    void noPlayerLeavesTheControllerIdle()
    {
        AudioPlaybackController controller([](const Attachment::Stored&) -> Stream<AudioPlayerStatePtr> {
            throw std::runtime_error("No session is open");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, controller.play(voiceNote(1'000)));
        QVERIFY(controller.activeIdText().isEmpty());
        QVERIFY(!controller.hasActivePlayback());
    }
};

MERVANTA_TEST_MAIN(ChatAudioTest)
#include "tst_chat_audio.moc"
