// The updater's start entry in the registry: the settings file that stands
// in for the registry on Linux, and the failure events.

#include "app/platform/fake_registry_store.h"
#include "app/platform/ini_registry_store.h"
#include "app/platform/platform_error.h"
#include "app/platform/updater_run_entry.h"
#include "tests/support/core_event_log.h"
#include "tests/support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;
using mervanta::test::CoreEventLog;

namespace {

// Both names are spelled out here and not taken from UpdaterRunEntry, so changing them there makes
// writeAndRemove() fail.
const QString runKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString updaterValue = QStringLiteral("Mervanta (Updater)");

// The key's backslashes are doubled once for JSON and once more for C++, which makes four in the
// source. The error text must come in already escaped for JSON.
QString failureEvent(const QString& event, const QString& error)
{
    return QStringLiteral("ERROR UI.error: %1|unknown|{\"subKey\":\"SOFTWARE\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run\","
                          "\"valueName\":\"Mervanta (Updater)\",\"error\":\"%2\"}")
        .arg(event, error);
}

} // namespace

class UpdaterRunEntryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CoreEventLog::start(); }
    void init() { CoreEventLog::mark(); }

    // Each statement makes a new store on the same file, so a value that is read back must have
    // come from the disk and not from memory.
    void iniStoreKeepsValuesAcrossInstances()
    {
        QTemporaryDir folder;
        // The folders in this path do not exist yet, so the first write has to create them.
        const QString file = folder.filePath(QStringLiteral("config/Mervanta/registry.ini"));
        // Quotes and backslashes are special in many settings formats; the entry must come back
        // exactly as it was written.
        const QString entry = QStringLiteral("\"C:\\Program Files\\Mervanta\\updater.exe\" /silent");
        IniRegistryStore(file).setText(runKey, updaterValue, entry);
        IniRegistryStore(file).setText(runKey, QStringLiteral("Other"), QStringLiteral("x"));
        QCOMPARE(IniRegistryStore(file).text(runKey, updaterValue), std::optional<QString>(entry));
        // The value name exists, but under another key, so it must not be found.
        QCOMPARE(IniRegistryStore(file).text(QStringLiteral("SOFTWARE\\Other"), updaterValue), std::nullopt);
        IniRegistryStore(file).deleteValue(runKey, updaterValue);
        QCOMPARE(IniRegistryStore(file).text(runKey, updaterValue), std::nullopt);
        QCOMPARE(IniRegistryStore(file).text(runKey, QStringLiteral("Other")), std::optional<QString>(QStringLiteral("x")));
        // The value is already gone: deleting what does not exist is a failure for the store, not
        // a silent success.
        QVERIFY_THROWS_EXCEPTION(PlatformError, IniRegistryStore(file).deleteValue(runKey, updaterValue));
    }

    void iniStoreReportsAnUnwritableFile()
    {
        QTemporaryDir folder;
        // A folder where the file should be.
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("registry.ini")));
        // Making the store must succeed even here; it is the write that reports the failure.
        IniRegistryStore store(folder.filePath(QStringLiteral("registry.ini")));
        QVERIFY_THROWS_EXCEPTION(PlatformError, store.setText(runKey, updaterValue, QStringLiteral("x")));
    }

    void writeAndRemove()
    {
        // The test keeps its own pointer to the store, so it can look past the entry at what was
        // really written.
        auto store = std::make_shared<FakeRegistryStore>();
        UpdaterRunEntry registry(store);
        registry.write(QStringLiteral("\"/opt/m/updater.exe\" /silent"));
        QCOMPARE(store->text(runKey, updaterValue), std::optional<QString>(QStringLiteral("\"/opt/m/updater.exe\" /silent")));
        registry.remove();
        QCOMPARE(store->size(), 0);
        QCOMPARE(CoreEventLog::events(), QStringList());
    }

    void failuresAreLoggedAndSwallowed()
    {
        auto store = std::make_shared<FakeRegistryStore>();
        UpdaterRunEntry registry(store);
        registry.remove(); // nothing there
        // Set after remove(), so the first event carries the store's message about the missing
        // value and the second one this text. Neither call may throw, or the test would end before
        // the comparison.
        store->failWith(QStringLiteral("access denied"));
        registry.write(QStringLiteral("x"));
        QCOMPARE(CoreEventLog::events(),
                 (QStringList{failureEvent("registry_delete_failed", "The value \\\"Mervanta (Updater)\\\" does not exist"),
                              failureEvent("registry_write_failed", "access denied")}));
    }
};

MERVANTA_TEST_GUILESS_MAIN(UpdaterRunEntryTest)
#include "tst_updater_run_entry.moc"
