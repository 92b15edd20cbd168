// Recording voice notes in the input bar: the one-second rule, sending
// with the reply target in place when the bytes arrive, the notices and
// the dustbin on the injected clock, the log of every request, the
// recording flag that blocks playback, and what happens when the recorder
// fails or the bar goes away before the bytes arrive.

#include "app/chats/voice/states/audio_bubble_state.h"
#include "app/chats/voice/engine/voice_note_recorder.h"
#include "app/core/core_service.h"
#include "app/core/manual_clock.h"
#include "tests/support/core_event_log.h"
#include "tests/support/fake_audio.h"
#include "tests/support/test_registry.h"

#include <QSignalSpy>
#include <QtTest>

using namespace mervanta;
using namespace std::chrono_literals;
using mervanta::test::FakePlayers;
using mervanta::test::FakeRecorders;

namespace chat_voice_notes_test {

struct Sent {
    QByteArray bytes;
    std::optional<QUuid> replyTo;
};

ConversationItem itemWithId(const QUuid& id)
{
    ConversationItem item;
    item.id = id;
    return item;
}

} // namespace chat_voice_notes_test

using chat_voice_notes_test::Sent;

class ChatVoiceNotesTest : public QObject {
    Q_OBJECT

private:
    ManualClock m_clock;
    FakeRecorders m_recorders;
    QList<Sent> m_sent;
    std::optional<ConversationItem> m_reply;
    int m_replyCleared = 0;

    std::unique_ptr<VoiceNoteRecorder> makeRecorder()
    {
        auto recorder = std::make_unique<VoiceNoteRecorder>();
        recorder->setRecorderFactory(m_recorders.factory());
        recorder->setSender([this](QByteArray bytes, std::optional<ConversationItem> reply) {
            m_sent << Sent{bytes, reply ? std::optional<QUuid>(reply->id) : std::nullopt};
        });
        recorder->setReplyTarget([this] { return m_reply; }, [this] {
            ++m_replyCleared;
            m_reply.reset();
        });
        return recorder;
    }

    static bool recordingFlag() { return CoreService::instance().recordingVoiceNote(); }

private slots:
    void initTestCase()
    {
        test::CoreEventLog::start();
        Clock::install(&m_clock);
    }
    void cleanupTestCase() { Clock::install(nullptr); }
    void init()
    {
        m_recorders.made.clear();
        m_sent.clear();
        m_reply.reset();
        m_replyCleared = 0;
        CoreService::instance().setRecordingVoiceNote(false);
    }

    // 999,999 µs is too short: nothing is stored, the recorder is finished
    // and the notice shows. 1,000,000 µs is finished and sent once its
    // bytes arrive, answering the reply target in place then, which is
    // cleared.
    void oneSecondRule_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<bool>("sent");
        QTest::newRow("999,999 µs") << qint64(999'999) << false;
        QTest::newRow("1,000,000 µs") << qint64(1'000'000) << true;
    }
    void oneSecondRule()
    {
        QFETCH(qint64, micros);
        QFETCH(bool, sent);
        auto recorder = makeRecorder();
        recorder->request(VoiceNoteRecorder::Recording);
        QCOMPARE(recorder->state(), VoiceNoteRecorder::Recording);
        QVERIFY(recordingFlag());
        m_recorders.send(std::chrono::microseconds(micros));
        QTRY_VERIFY(recorder->hasRecorderState());
        QCOMPARE(recorder->elapsedText(), QStringLiteral("00:0%1").arg(micros / 1'000'000));
        m_reply = chat_voice_notes_test::itemWithId(QUuid::createUuid());

        recorder->request(VoiceNoteRecorder::Still);
        QCOMPARE(recorder->state(), VoiceNoteRecorder::Still);
        QCOMPARE(m_recorders.made.back()->finished, 1);
        if (!sent) {
            QCOMPARE(recorder->notification(), QStringLiteral("Voice note too short"));
            QVERIFY(!recordingFlag());
            m_recorders.send(std::chrono::microseconds(micros), QByteArray("late"));
            QTest::qWait(20);
            QVERIFY(m_sent.isEmpty());
            return;
        }
        QVERIFY(recorder->notification().isEmpty());
        QVERIFY(recordingFlag()); // until the bytes are handed over
        // The user answers another message before the bytes arrive.
        const QUuid answered = QUuid::createUuid();
        m_reply = chat_voice_notes_test::itemWithId(answered);
        m_recorders.send(std::chrono::microseconds(micros), QByteArray("opus"));
        QTRY_COMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent.at(0).bytes, QByteArray("opus"));
        QCOMPARE(m_sent.at(0).replyTo, std::optional<QUuid>(answered));
        QCOMPARE(m_replyCleared, 1);
        QVERIFY(!m_reply);
        QVERIFY(!recordingFlag());
    }

    // A notice shows 2 s; a second one within them replaces it and starts
    // the 2 s again. The dustbin shows for 1440 ms after every reset.
    void noticesAndDustbin()
    {
        auto recorder = makeRecorder();
        recorder->request(VoiceNoteRecorder::Recording);
        m_recorders.send(500ms);
        QTRY_VERIFY(recorder->hasRecorderState());
        recorder->request(VoiceNoteRecorder::Cancelled);
        QCOMPARE(recorder->notification(), QStringLiteral("Voice note cancelled"));
        QVERIFY(recorder->justReset());
        QCOMPARE(m_recorders.made.back()->finished, 1);
        QVERIFY(!recordingFlag());
        m_clock.advance(1439ms);
        QVERIFY(recorder->justReset());
        m_clock.advance(1ms);
        QVERIFY(!recorder->justReset());
        m_clock.advance(500ms); // 1940 ms
        QCOMPARE(recorder->notification(), QStringLiteral("Voice note cancelled"));
        recorder->request(VoiceNoteRecorder::Still); // nothing recorded: too short
        QCOMPARE(recorder->notification(), QStringLiteral("Voice note too short"));
        m_clock.advance(1999ms);
        QCOMPARE(recorder->notification(), QStringLiteral("Voice note too short"));
        m_clock.advance(1ms);
        QVERIFY(recorder->notification().isEmpty());
    }

    void elapsedTexts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << qint64(0) << "00:00";
        QTest::newRow("59 s") << qint64(59) << "00:59";
        QTest::newRow("10 min") << qint64(600) << "10:00";
        QTest::newRow("1 h 2 min 5 s") << qint64(3725) << "02:05";
    }
    void elapsedTexts()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(VoiceNoteRecorder::elapsedTextFor(std::chrono::seconds(seconds)), text);
    }

    // Every request is logged as "voice_note_<state>", ignored ones too.
    void everyRequestIsLogged()
    {
        auto recorder = makeRecorder();
        test::CoreEventLog::mark();
        recorder->request(VoiceNoteRecorder::Recording);
        recorder->request(VoiceNoteRecorder::Recording); // ignored: already recording
        recorder->request(VoiceNoteRecorder::Locked);
        QCOMPARE(recorder->state(), VoiceNoteRecorder::Locked);
        recorder->request(VoiceNoteRecorder::Cancelled);
        recorder->request(VoiceNoteRecorder::Still);
        QCOMPARE(m_recorders.made.size(), size_t(1));
        const auto count = [](const QString& event) {
            return test::CoreEventLog::events().filter(QRegularExpression(QStringLiteral("\\b") + event + QStringLiteral("\\b"))).size();
        };
        QTRY_COMPARE(count(QStringLiteral("voice_note_still")), 1);
        QCOMPARE(count(QStringLiteral("voice_note_recording")), 2);
        QCOMPARE(count(QStringLiteral("voice_note_locked")), 1);
        QCOMPARE(count(QStringLiteral("voice_note_cancelled")), 1);
    }

    // Recording pauses the playing note and blocks play taps; leaving the
    // chat mid-recording lets notes play again.
    void recordingBlocksPlayback()
    {
        FakePlayers players;
        AudioPlaybackController& controller = CoreService::instance().audioPlaybackController();
        controller.setPlayerFactory(players.factory());
        Attachment::Stored note;
        note.id = QUuid::createUuid();
        note.direction = AttachmentDirection::download;
        note.completion = CompletionStatus{CompletionStatus::Completed{}};
        AudioBubbleState bubble(&controller);
        bubble.setStoredForTest(note);
        bubble.playTap();
        players.send(false, false, 100, 5'000);
        QTRY_VERIFY(bubble.playing());

        auto recorder = makeRecorder();
        recorder->request(VoiceNoteRecorder::Recording);
        m_recorders.send(500ms);
        QTRY_VERIFY(recorder->hasRecorderState());
        QCOMPARE(players.made.back()->commands, QStringList{QStringLiteral("pause")});
        players.send(true, false, 100, 5'000);
        QTRY_VERIFY(!bubble.playing());
        bubble.playTap();
        QCOMPARE(players.made.back()->commands.size(), 1);
        QCOMPARE(players.made.size(), size_t(1));

        recorder.reset(); // the chat is left
        QVERIFY(!recordingFlag());
        QCOMPARE(m_recorders.made.back()->finished, 1);
        bubble.playTap();
        QCOMPARE(players.made.back()->commands.last(), QStringLiteral("resume"));
        controller.stop();
    }

    // A failing recorder discards the recording: the bar is reset, the
    // flag cleared and the user told.
    void recorderFailureResetsTheBar()
    {
        auto recorder = makeRecorder();
        recorder->request(VoiceNoteRecorder::Recording);
        m_recorders.send(2s);
        QTRY_VERIFY(recorder->hasRecorderState());
        m_recorders.made.back()->states->addError(std::make_exception_ptr(std::runtime_error("no input")));
        QTRY_COMPARE(recorder->state(), VoiceNoteRecorder::Still);
        QVERIFY(!recordingFlag());
        QCOMPARE(recorder->notification(), QStringLiteral("Voice note cancelled"));
        QVERIFY(recorder->elapsedText() == QStringLiteral("00:00"));
        // A new recording starts normally.
        recorder->request(VoiceNoteRecorder::Recording);
        QCOMPARE(m_recorders.made.size(), size_t(2));
        QVERIFY(recordingFlag());
    }

    // A finished note whose bytes arrive after the bar went away is still
    // sent, with the reply target the bar knew.
    void bytesAfterTheBarWentAwayAreSent()
    {
        auto recorder = makeRecorder();
        recorder->request(VoiceNoteRecorder::Recording);
        m_recorders.send(3s);
        QTRY_VERIFY(recorder->hasRecorderState());
        QCOMPARE(recorder->elapsedText(), QStringLiteral("00:03"));
        const QUuid answered = QUuid::createUuid();
        m_reply = chat_voice_notes_test::itemWithId(answered);
        recorder->request(VoiceNoteRecorder::Still);
        recorder.reset();
        QVERIFY(!recordingFlag());
        QCOMPARE(m_recorders.made.back()->finished, 1); // not finished twice
        m_recorders.send(3s, QByteArray("opus"));
        QTRY_COMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent.at(0).bytes, QByteArray("opus"));
        QCOMPARE(m_sent.at(0).replyTo, std::optional<QUuid>(answered));
        // Later states are not sent again.
        m_recorders.send(3s, QByteArray("opus"));
        QTest::qWait(20);
        QCOMPARE(m_sent.size(), 1);
    }
};

MERVANTA_TEST_MAIN(ChatVoiceNotesTest)
#include "tst_chat_voice_notes.moc"
