// The video player over libmpv: a video given as bytes plays from memory
// and leaves no copy of itself in any file (the temporary folder, the
// profile, the home and cache folders are all fresh folders of this test);
// and without libmpv the player stays black, reports the open as failed
// and its controls do nothing.

#include "app/chats/media/states/video_player_item.h"
#include "app/platform/display_wake_lock.h"
#include "app/platform/video_playback.h"
#include "tests/support/test_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;

namespace chat_video_player_test {

// A run of bytes found in no other file: the luma of each frame's first row.
QByteArray canary()
{
    QByteArray run;
    for (int i = 0; i < 64; ++i)
        run.append(char(16 + (i * 37 + 11) % 220));
    return run;
}

// A raw YUV4MPEG2 video of `frames` frames at 10 per second, 64 × 48,
// every frame's first row the canary.
QByteArray y4mVideo(int frames)
{
    QByteArray video("YUV4MPEG2 W64 H48 F10:1 Ip A1:1 C420jpeg\n");
    const QByteArray run = canary();
    for (int f = 0; f < frames; ++f) {
        video.append("FRAME\n");
        QByteArray luma(64 * 48, char(60 + f * 4));
        luma.replace(0, run.size(), run);
        video.append(luma);
        video.append(QByteArray(32 * 24, char(128)));
        video.append(QByteArray(32 * 24, char(200)));
    }
    return video;
}

// Records the wake lock's requests.
class RecordingWakeLock : public DisplayWakeLock {
public:
    Token acquire(const QString&) override
    {
        ++held;
        return ++next;
    }
    void release(Token) override { --held; }
    int held = 0;
    Token next = 0;
};

} // namespace chat_video_player_test

using chat_video_player_test::canary;
using chat_video_player_test::RecordingWakeLock;
using chat_video_player_test::y4mVideo;

class ChatVideoPlayerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_world;

    QStringList filesHoldingTheCanary() const
    {
        QStringList found;
        QDirIterator it(m_world.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(canary()))
                found << file.fileName();
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        // Every folder a player could write to is one of this test's.
        for (const char* name : {"tmp", "home", "cache", "config", "data", "state", "profile", "runtime"})
            QVERIFY(QDir(m_world.path()).mkpath(QString::fromLatin1(name)));
        const auto set = [this](const char* variable, const char* folder) {
            qputenv(variable, QFile::encodeName(QDir(m_world.path()).filePath(QString::fromLatin1(folder))));
        };
        set("TMPDIR", "tmp");
        set("HOME", "home");
        set("XDG_CACHE_HOME", "cache");
        set("XDG_CONFIG_HOME", "config");
        set("XDG_DATA_HOME", "data");
        set("XDG_STATE_HOME", "state");
        set("MERVANTA_PROFILE_DIR", "profile");
        QCOMPARE(QDir::tempPath(), QDir(m_world.path()).filePath("tmp"));
        if (!VideoPlayback::ensureInitialized())
            QSKIP("libmpv is not installed");
    }

    void playsFromMemoryWithoutACopy()
    {
        RecordingWakeLock wakeLock;
        DisplayWakeLock::install(&wakeLock);
        {
            VideoPlayerItem player;
            player.setSize(QSizeF(320, 240));
            const QByteArray video = y4mVideo(30);
            QVERIFY(filesHoldingTheCanary().isEmpty());
            player.openBytes(video);
            QVERIFY(player.available());
            QTRY_VERIFY_WITH_TIMEOUT(player.opened(), 60000);
            QVERIFY(!player.failed());
            QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0.2, 60000);
            QVERIFY(player.playing());
            QCOMPARE(wakeLock.held, 1);
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(player.duration() - 3.0) < 0.2, 60000);

            player.pause();
            QTRY_VERIFY_WITH_TIMEOUT(!player.playing(), 60000);
            QCOMPARE(wakeLock.held, 0);
            QCOMPARE(filesHoldingTheCanary(), QStringList{});
        }
        DisplayWakeLock::install(nullptr);
    }

    // Bytes that are no video: the open ends as failed, nothing plays.
    void unreadableBytesEndTheOpenAsFailed()
    {
        VideoPlayerItem player;
        player.openBytes(QByteArray(4096, 'x'));
        QTRY_VERIFY_WITH_TIMEOUT(player.opened(), 60000);
        QVERIFY(player.failed());
        QVERIFY(!player.playing());
    }
};

// Without libmpv.
class ChatVideoWithoutPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void blackAndStill()
    {
        VideoPlayback::hideForTest();
        VideoPlayerItem player;
        player.openBytes(y4mVideo(3));
        QVERIFY(player.opened());
        QVERIFY(player.failed());
        QVERIFY(!player.available());
        player.play();
        player.togglePlaying();
        player.seek(1);
        player.setVolume(30);
        QVERIFY(!player.playing());
        QCOMPARE(player.position(), 0.0);
        QCOMPARE(player.framesDrawn(), 0);
        player.openFile(QStringLiteral("/nowhere/clip.mp4"));
        QVERIFY(player.failed());
    }
};

MERVANTA_TEST_MAIN(ChatVideoPlayerTest)
MERVANTA_TEST_MAIN(ChatVideoWithoutPlayerTest)
#include "tst_chat_video_player.moc"
