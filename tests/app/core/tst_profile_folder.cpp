// The profile folder: where it is and that only its owner may enter it.

#include "app/core/profile_folder.h"

#include "tests/support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace mervanta;

namespace {

// Gives the permission bits of `path`, or -1 when it cannot be examined. No expected mode is
// negative, so a missing folder fails the comparison instead of passing for some mode.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // st_mode also holds the file type: a private folder reads as 040700, and the mask leaves 0700
    // to compare. Set-user-ID, set-group-ID and sticky bits stay in, so an unexpected one fails
    // the test.
    return int(info.st_mode & 07777);
}

} // namespace

class ProfileFolderTest : public QObject {
    Q_OBJECT

private slots:
    void pathFollowsTheEnvironment()
    {
        const QByteArray before = qgetenv("MERVANTA_PROFILE_DIR");
        qputenv("MERVANTA_PROFILE_DIR", "/somewhere/profile");
        QCOMPARE(ProfileFolder::path(), QStringLiteral("/somewhere/profile"));
        // Without the variable the path falls back to a folder named Mervanta.
        qunsetenv("MERVANTA_PROFILE_DIR");
        QVERIFY(ProfileFolder::path().endsWith(QStringLiteral("/Mervanta")));
        if (!before.isEmpty())
            qputenv("MERVANTA_PROFILE_DIR", before);
    }

    // A new folder is private even under a umask that takes nothing away;
    // its missing parents are ordinary folders.
    void newFolderIsPrivate()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("data/Mervanta"));
        // The umask belongs to the whole process. It is put back straight after the call and
        // before the checks, because a failing QVERIFY2 returns from the function at once and
        // would leave later tests with umask 0.
        const mode_t before = ::umask(0);
        QString error;
        const bool made = ProfileFolder::ensurePrivate(path, &error);
        ::umask(before);
        QVERIFY2(made, qPrintable(error));
        QCOMPARE(modeOf(path), 0700);
        QCOMPARE(modeOf(root.filePath(QStringLiteral("data"))), 0777);
    }

    // A folder an earlier version made for everyone to read is narrowed;
    // its contents stay.
    void existingFolderIsNarrowed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("readable by all") << 0755;
        QTest::newRow("group may write") << 0770;
        QTest::newRow("others may only enter") << 0701;
        QTest::newRow("already private") << 0700;
    }
    void existingFolderIsNarrowed()
    {
        QFETCH(int, mode);
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("Mervanta"));
        QVERIFY(QDir().mkdir(path));
        QFile kept(path + QStringLiteral("/language_preference.txt"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("de");
        kept.close();
        // chmod sets the mode exactly, whereas the mode mkdir gives depends on the umask. It comes
        // after the file is written, so the row's mode cannot hinder that.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        QVERIFY(ProfileFolder::ensurePrivate(path));
        QCOMPARE(modeOf(path), 0700);
        QVERIFY(QFile::exists(kept.fileName()));
    }

    void aFileInTheWayIsAnError()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("Mervanta"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString error;
        QVERIFY(!ProfileFolder::ensurePrivate(path, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
    }
};

MERVANTA_TEST_GUILESS_MAIN(ProfileFolderTest)
#include "tst_profile_folder.moc"
