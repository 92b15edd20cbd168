// The voice-note recorder and player of the local core library: the
// recording's states up to the one that carries the recorded bytes, and a
// playback's states from the start to its end, with pause, seek and playing
// again.

#include "api/app/app.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "api/player/player_calls.h"
#include "api/player/player_state_calls.h"
#include "api/player/recorder_state_calls.h"
#include "tests/support/local_accounts.h"
#include "tests/support/operation_check.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using namespace std::chrono_literals;
using mervanta::test::LocalAccounts;
using mervanta::test::LocalCore;
using mervanta::test::StreamProbe;

namespace {

// A stored voice note whose length only its media facts give.
Attachment::Stored voiceNote(std::optional<uint64_t> durationMs)
{
    std::optional<AttachmentMediaInfo> media;
    if (durationMs) {
        media = AttachmentMediaInfo{AttachmentMediaInfo::VoiceNote{*durationMs}};
    }
    return Attachment::Stored{test::testHandle<AttachmentReady>(),
                              QUuid::createUuid(),
                              {QStringLiteral("VN_vn.opus"), 100, {0, 0}, media},
                              AttachmentDirection::download,
                              false,
                              CompletionStatus{CompletionStatus::Completed{}}};
}

} // namespace

class VoiceNotesTest : public QObject {
    Q_OBJECT

private:
    LocalAccounts m_accounts;
    std::optional<Messaging> m_session;

    Player player() const { return MessagingCalls::player(*m_session); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        m_accounts.start();
        m_accounts.useProfile("vera");
        App::open(LocalAccounts::signUp("vera", "Vera-Pass"));
        m_session = App::messaging();
        QVERIFY(m_session.has_value());
    }

    void recordingEndsWithItsBytes()
    {
        StreamProbe<RecorderState> recording(PlayerCalls::recordAudio(player()));
        QVERIFY(recording.waitItems(3));
        // Recording: the length grows, no bytes yet.
        const auto first = RecorderStateCalls::duration(recording.items().first());
        const RecorderState running = recording.items().last();
        QVERIFY(RecorderStateCalls::duration(running) > first);
        QVERIFY(!RecorderStateCalls::done(running).has_value());

        RecorderStateCalls::finish(running);
        // At least one more state, carrying the bytes.
        QVERIFY(test::spinUntil([&] { return RecorderStateCalls::done(recording.items().last()).has_value(); }));
        const RecorderState finished = recording.items().last();
        const QByteArray bytes = *RecorderStateCalls::done(finished);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(RecorderStateCalls::duration(finished) >= RecorderStateCalls::duration(running));
        // The recording is over: no state follows, finishing again changes
        // nothing, and the stream stays open until it is cancelled.
        const qsizetype count = recording.items().size();
        RecorderStateCalls::finish(finished);
        QTest::qWait(250);
        QCOMPARE(recording.items().size(), count);
        QVERIFY(!recording.done());
        // An earlier state keeps what it had.
        QVERIFY(!RecorderStateCalls::done(running).has_value());
        recording.cancel();

        // Saved as the chat saves it, the recording is an Ogg Opus voice
        // note of the recorded length, and it plays through playAudio for
        // that length.
        const QList<Attachment> saved = LocalAccounts::itemsOf(AttachmentListCalls::saveBytes(
            MessagingCalls::writeOnlyAttachmentList(*m_session), QStringLiteral("VN_vn.opus"), bytes,
            EncryptionVersion::scoreV3File));
        QVERIFY(!saved.isEmpty() && saved.last().stored());
        const Attachment::Stored stored = *saved.last().stored();
        QCOMPARE(stored.metadata.name, QStringLiteral("VN_vn.opus"));
        QCOMPARE(stored.metadata.mimetype.toString(), QStringLiteral("audio/ogg"));
        const auto recordedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
            RecorderStateCalls::duration(finished));
        QVERIFY(stored.metadata.mediaInfo.has_value());
        QCOMPARE(std::get<AttachmentMediaInfo::VoiceNote>(stored.metadata.mediaInfo->value).durationMs,
                 quint64(recordedMs.count()));

        StreamProbe<PlayerState> playback(PlayerCalls::playAudio(player(), stored));
        QVERIFY(test::spinUntil([&] { return !playback.items().isEmpty() && PlayerStateCalls::ended(playback.items().last()); }));
        QCOMPARE(PlayerStateCalls::duration(playback.items().last()), std::chrono::microseconds(recordedMs));
        // Played again: a new playAudio stream that starts over.
        StreamProbe<PlayerState> again(PlayerCalls::playAudio(player(), stored));
        QVERIFY(again.waitItems(1));
        QVERIFY(!PlayerStateCalls::ended(again.items().first()));
        QCOMPARE(PlayerStateCalls::position(again.items().first()), 0us);
    }

    void playbackRunsToItsEnd()
    {
        const Attachment::Stored note = voiceNote(400);
        StreamProbe<PlayerState> playback(PlayerCalls::playAudio(player(), note));
        QVERIFY(playback.waitItems(1));
        // Playing at once; the length is not known in the first state.
        const PlayerState first = playback.items().first();
        QCOMPARE(PlayerStateCalls::duration(first), 0us);
        QVERIFY(!PlayerStateCalls::paused(first));
        QVERIFY(!PlayerStateCalls::ended(first));

        QVERIFY(test::spinUntil([&] { return PlayerStateCalls::ended(playback.items().last()); }));
        const PlayerState last = playback.items().last();
        QCOMPARE(PlayerStateCalls::duration(last), 400'000us);
        QCOMPARE(PlayerStateCalls::position(last), 400'000us);
        // Positions only grow.
        std::chrono::microseconds before{0};
        for (const PlayerState& state : playback.items()) {
            QVERIFY(PlayerStateCalls::position(state) >= before);
            before = PlayerStateCalls::position(state);
        }
        // An ended playback is not resumed.
        const qsizetype count = playback.items().size();
        PlayerStateCalls::setPaused(last, false);
        PlayerStateCalls::seek(last, 0us);
        QTest::qWait(250);
        QCOMPARE(playback.items().size(), count);

        // Playing it again is a new playback from the start.
        StreamProbe<PlayerState> again(PlayerCalls::playAudio(player(), note));
        QVERIFY(again.waitItems(2));
        QVERIFY(!PlayerStateCalls::ended(again.items().at(1)));
        QVERIFY(PlayerStateCalls::position(again.items().at(1)) < 400'000us);
    }

    void pauseAndSeek()
    {
        StreamProbe<PlayerState> playback(PlayerCalls::playAudio(player(), voiceNote(60'000)));
        QVERIFY(playback.waitItems(2));
        PlayerStateCalls::setPaused(playback.items().last(), true);
        QVERIFY(test::spinUntil([&] { return PlayerStateCalls::paused(playback.items().last()); }));
        const auto held = PlayerStateCalls::position(playback.items().last());
        QTest::qWait(300);
        QCOMPARE(PlayerStateCalls::position(playback.items().last()), held);

        // Seeking in whole milliseconds, also while paused; past the end
        // stops at the end.
        PlayerStateCalls::seek(playback.items().last(), 30'000'000us);
        QVERIFY(test::spinUntil([&] { return PlayerStateCalls::position(playback.items().last()) == 30'000'000us; }));
        QVERIFY(PlayerStateCalls::paused(playback.items().last()));
        PlayerStateCalls::setPaused(playback.items().last(), false);
        QVERIFY(test::spinUntil([&] { return PlayerStateCalls::position(playback.items().last()) > 30'000'000us; }));
        PlayerStateCalls::seek(playback.items().last(), 90'000'000us);
        QVERIFY(test::spinUntil([&] { return PlayerStateCalls::ended(playback.items().last()); }));
        QCOMPARE(PlayerStateCalls::position(playback.items().last()), 60'000'000us);
    }

    void aVoiceNoteOfUnknownLengthFails()
    {
        StreamProbe<PlayerState> playback(PlayerCalls::playAudio(player(), voiceNote(std::nullopt)));
        QVERIFY(playback.waitDone());
        QVERIFY(playback.items().isEmpty());
        QVERIFY_THROWS_EXCEPTION(CoreError, std::rethrow_exception(playback.error()));
    }
};

MERVANTA_TEST_GUILESS_MAIN(VoiceNotesTest)
#include "voice_notes_test.moc"
