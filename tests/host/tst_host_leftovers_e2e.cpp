#include "tests/support/host/host_process.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// The name the peer gave the file: it must not reach the profile folder in
// the clear, and no copy under it may outlive the next start.
const QString kPlanted = QStringLiteral("planted-Qx7 invoice.pdf");
// The first bytes of the plain content.
const QByteArray kCanary = "%PDF-1.4 plain content Qx7 canary";

// The files below `folder` (hidden ones too) that hold `text` in their name
// or their bytes.
QStringList filesHolding(const QString& folder, const QByteArray& text)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (path.toUtf8().contains(text) || (file.open(QIODevice::ReadOnly) && file.readAll().contains(text)))
            found << path;
    }
    return found;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// A run killed (SIGKILL) while an opened attachment's decrypted copy waits
// for its viewer and an export is being written, then the real program
// started on the same profile: the start removes the copy, the export's
// temporary file with plain content and its empty reservation; the profile
// folder names the file nowhere. With the journal lost as well, the
// temporary file still goes (the export folders are listed apart).
class TestHostLeftoversE2e : public QObject {
    Q_OBJECT

    HostTestRoot root;

private slots:
    void aStartRemovesWhatAKilledRunLeft_data()
    {
        QTest::addColumn<bool>("journalLost");
        QTest::newRow("journal kept") << false;
        QTest::newRow("journal lost") << true;
    }
    void aStartRemovesWhatAKilledRunLeft()
    {
        QFETCH(bool, journalLost);
        QVERIFY(root.isValid());
        const QString run = journalLost ? QStringLiteral("lost") : QStringLiteral("kept");
        const QString profile = root.profile(run);
        const QString tmp = root.path(run + QStringLiteral("/tmp"));
        const QString exports = root.path(run + QStringLiteral("/Exports"));
        const QString scratch = root.path(run + QStringLiteral("/scratch"));
        for (const QString& folder : {profile, tmp, exports, scratch, root.path(run + QStringLiteral("/home"))})
            QVERIFY(QDir().mkpath(folder));

        // 64 MiB: the export takes long enough to be caught half-way.
        const QString source = scratch + QLatin1Char('/') + kPlanted;
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray block(1 << 20, Qt::Uninitialized);
            for (int i = 0; i < 64; ++i) {
                QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
                if (i == 0)
                    block.replace(0, kCanary.size(), kCanary);
                QCOMPARE(file.write(block), qint64(block.size()));
            }
        }

        QProcessEnvironment env = root.environment(QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("HOME"), root.path(run + QStringLiteral("/home")));
        QProcessEnvironment helperEnv = env;
        helperEnv.insert(QStringLiteral("MERVANTA_PROFILE_DIR"), profile);
        helperEnv.insert(QStringLiteral("MERVANTA_SERVICE_DIR"), root.service());
        helperEnv.insert(QStringLiteral("LOCALCORE_TRANSFER_RATE"), QStringLiteral("4000000000"));
        QProcess killed;
        killed.setProcessEnvironment(helperEnv);
        killed.start(QStringLiteral(MERVANTA_KILLED_OPEN_AND_EXPORT), {source, exports});
        QVERIFY(killed.waitForFinished(scaledWait(240000)));
        const QByteArray output = killed.readAllStandardOutput() + killed.readAllStandardError();
        QVERIFY2(killed.exitStatus() == QProcess::CrashExit, output.constData());

        // What the kill left: the decrypted copy in the staging folder, the
        // export's temporary file with plain content beside its empty
        // reservation, and the journal.
        const QString staged = QString::fromUtf8(output).section(QStringLiteral("staged "), 1).section('\n', 0, 0);
        QVERIFY2(staged.startsWith(tmp + QStringLiteral("/mervanta-staging-")), output.constData());
        QVERIFY(QFileInfo::exists(staged));
        QCOMPARE(QFileInfo(staged).fileName(), kPlanted);
        const QStringList left = entriesOf(exports);
        QCOMPARE(left.size(), 2);
        QCOMPARE(left.last(), kPlanted);
        QVERIFY2(left.first().startsWith(QLatin1Char('.') + kPlanted + QStringLiteral(".part-")), qPrintable(left.join(", ")));
        QCOMPARE(filesHolding(exports, kCanary).size(), 1);
        const QString journal = profile + QStringLiteral("/exports-in-progress.json");
        QVERIFY(QFileInfo::exists(journal));
        QCOMPARE(filesHolding(profile, kPlanted.toUtf8()), QStringList());
        if (journalLost)
            QVERIFY(QFile::remove(journal));

        // The program starts on that profile.
        HostProcess app(profile, root.service(), env);
        app.start();
        QVERIFY2(!app.waitForEvent(QStringLiteral("screen_push|/splash|"), 120000).isEmpty(), app.output().constData());

        // No copy or temporary file is left, and no file of the profile, the
        // temporary folder or the export folder names the file or holds its
        // plain content, but an empty reservation that no journal named.
        QVERIFY(!QFileInfo::exists(staged));
        const QString stagingRoot = QFileInfo(QFileInfo(staged).absolutePath()).absolutePath();
        QCOMPARE(entriesOf(stagingRoot), QStringList{QStringLiteral(".running")});
        QCOMPARE(filesHolding(tmp, kCanary), QStringList());
        QCOMPARE(filesHolding(tmp, kPlanted.toUtf8()), QStringList());
        QCOMPARE(entriesOf(exports), journalLost ? QStringList{kPlanted} : QStringList());
        QCOMPARE(filesHolding(exports, kCanary), QStringList());
        QCOMPARE(filesHolding(profile, kPlanted.toUtf8()), QStringList());
        QCOMPARE(app.process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestHostLeftoversE2e)
#include "tst_host_leftovers_e2e.moc"
