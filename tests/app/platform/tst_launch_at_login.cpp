// Launch at login: the XDG autostart entry (its command, what counts as
// enabled, removal) and keeping the entry in step with the preference.

#include "app/platform/fake_launch_at_login.h"
#include "app/platform/launch_at_login_wrapper.h"
#include "app/platform/platform_error.h"
#include "app/platform/xdg_autostart_entry.h"
#include "tests/support/await_task.h"
#include "tests/support/core_event_log.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::CoreEventLog;

namespace {

// The arguments an Exec value stands for, read the way a desktop reads
// them: the string escapes first, then the quoting of the Exec key.
QStringList execArguments(const QString& value)
{
    // First pass, the string escapes of the file: the file text \\$HOME becomes \$HOME here, and
    // the quoting pass below then turns \$ into a plain $. Done in the other order, the doubled
    // backslash would be used up by the quoting and $ would keep one.
    QString exec;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            // The escaped character is consumed together with its backslash, so the second half of
            // a doubled backslash cannot start another escape. A lone backslash at the very end
            // has no partner and is kept as it is.
            const QChar next = value[++i];
            exec += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next == QLatin1Char('r') ? QChar(QLatin1Char('\r')) : next;
        } else {
            exec += value[i];
        }
    }
    // The text %%u becomes %u, the percent sign that the program path really holds. A single
    // percent sign is left alone.
    exec.replace(QStringLiteral("%%"), QStringLiteral("%"));
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Set by a quote, so that an empty pair of quotes still counts as an argument although current
    // is empty.
    bool any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // A backslash escapes only inside quotes; outside them it is an ordinary character and
        // ends up in the last branch.
        if (quoted && c == QLatin1Char('\\') && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            // Several blanks in a row give no empty arguments, since nothing has been gathered
            // between them.
            if (any || !current.isEmpty())
                arguments << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    // The last argument has no blank after it, so it is added here: for a line ending in startup
    // this is where "startup" joins the list.
    if (any || !current.isEmpty())
        arguments << current;
    return arguments;
}

// Gives the first line that starts with exactly "Exec=", without the key and still escaped as in
// the file. A missing file and a file without such a line both give an empty string, from which
// execArguments() makes an empty list.
QString execLine(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    return {};
}

// Returns void because QVERIFY leaves a failed function with a plain return. It leaves this helper
// only: the test is marked as failed, but its caller runs on.
void writeTextFile(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

class LaunchAtLoginTest : public QObject {
    Q_OBJECT

private:
    // One configuration folder for all tests of the object, removed with it. Since the entry file
    // in it would survive from one test or data row to the next, init() deletes it.
    QTemporaryDir m_config;

    // The name gives the file autostart/Mervanta.desktop that the tests read and write directly.
    // The default program must stay the same as the path in the rows of
    // whatCountsAsEnabled_data(), or the rows expected to be enabled would fail.
    XdgAutostartEntry entry(const QString& program = QStringLiteral("/opt/Mervanta/bin/Mervanta"))
    {
        return XdgAutostartEntry(QStringLiteral("Mervanta"), program, {QStringLiteral("startup")}, m_config.path());
    }

private slots:
    void initTestCase() { CoreEventLog::start(); }

    void init()
    {
        // The result is ignored on purpose of the first run: there is no entry to remove yet, and
        // remove() then just returns false.
        QFile::remove(m_config.filePath(QStringLiteral("autostart/Mervanta.desktop")));
        CoreEventLog::mark();
    }

    // The command is the quoted absolute program path followed by
    // " startup", also for paths with blanks, quotes, dollars, backticks,
    // backslashes and percent signs. Inside the quotes '"', '`', '$' and '\'
    // take a backslash, "%" is doubled, and the string escapes of the file
    // double each backslash again: the written line is given as it must
    // stand, since a desktop's shell would expand an unescaped "$HOME".
    void commandIsTheQuotedProgramAndStartup_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "/opt/Mervanta/bin/Mervanta" << "\"/opt/Mervanta/bin/Mervanta\" startup";
        QTest::newRow("blank") << "/home/a b/Apps/Mervanta" << "\"/home/a b/Apps/Mervanta\" startup";
        // The C++ literal doubles every backslash once more: four of them here are two in the
        // file, one after the string escapes, and none once the quoting is undone.
        QTest::newRow("dollar") << "/opt/$HOME/Mervanta" << "\"/opt/\\\\$HOME/Mervanta\" startup";
        // The single backslash before w grows to two by the quoting and to four by the string
        // escapes, which the literal spells as eight.
        QTest::newRow("reserved characters") << "/tmp/x\"y$HOME`z`\\w%u/Mervanta"
                                             << "\"/tmp/x\\\\\"y\\\\$HOME\\\\`z\\\\`\\\\\\\\w%%u/Mervanta\" startup";
    }

    void commandIsTheQuotedProgramAndStartup()
    {
        QFETCH(QString, program);
        QFETCH(QString, line);
        XdgAutostartEntry autostart = entry(program);
        // In the first row the autostart folder does not exist yet, so enable() has to create it
        // as well as the file.
        autostart.enable();
        const QString path = m_config.filePath(QStringLiteral("autostart/Mervanta.desktop"));
        QCOMPARE(autostart.entryPath(), path);
        const QString exec = execLine(path);
        // The exact line pins down the escaping, and decoding it afterwards shows that it still
        // stands for the program path and one argument.
        QCOMPARE(exec, line);
        QCOMPARE(execArguments(exec), (QStringList{program, "startup"}));
        QVERIFY(autostart.isEnabled());
    }

    void setupMakesTheProgramPathAbsolute()
    {
        // Through the platform's own entry, in the folder the tests point
        // the configuration to.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // The variable is set before setup(), so the folder is in place whenever the platform's
        // entry looks it up. The wrapper is a shared instance; sync() and syncFailureIsLogged()
        // put a fake platform into it before they use it and so do not depend on what is left
        // here.
        LaunchAtLoginWrapper& wrapper = LaunchAtLoginWrapper::instance();
        wrapper.setup(QStringLiteral("relative/Mervanta"));
        awaitTask(wrapper.enable());
        const QStringList arguments = execArguments(execLine(m_config.filePath(QStringLiteral("autostart/Mervanta.desktop"))));
        // A relative program is resolved against the current directory of the process, which a
        // desktop starting the entry at login would not share.
        QCOMPARE(arguments, (QStringList{QDir::current().absoluteFilePath(QStringLiteral("relative/Mervanta")), "startup"}));
        QVERIFY(awaitTask(wrapper.isEnabled()));
        awaitTask(wrapper.disable());
        QVERIFY(!awaitTask(wrapper.isEnabled()));
        QVERIFY(!QFile::exists(m_config.filePath(QStringLiteral("autostart/Mervanta.desktop"))));
        awaitTask(wrapper.disable()); // nothing left to remove
    }

    // Only an entry that starts this very program, and that the desktop has
    // not switched off, counts as enabled.
    void whatCountsAsEnabled_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        const QString own = QStringLiteral("Exec=\"/opt/Mervanta/bin/Mervanta\" startup\n");
        QTest::newRow("own") << "[Desktop Entry]\nType=Application\n" + own << true;
        // Blanks beside the equals sign belong to neither key nor value, so a search for the
        // literal text "Exec=" would miss this valid entry.
        QTest::newRow("blanks around =") << "[Desktop Entry]\nExec = \"/opt/Mervanta/bin/Mervanta\" startup\n" << true;
        QTest::newRow("other program") << "[Desktop Entry]\nExec=\"/old/Mervanta\" startup\n" << false;
        // The command is compared with its arguments: the right program without "startup" is not
        // the entry that enable() writes.
        QTest::newRow("no argument") << "[Desktop Entry]\nExec=\"/opt/Mervanta/bin/Mervanta\"\n" << false;
        // In a desktop entry, Hidden=true means that the entry is to be treated as deleted,
        // whatever its command.
        QTest::newRow("hidden") << "[Desktop Entry]\n" + own + "Hidden=true\n" << false;
        QTest::newRow("switched off") << "[Desktop Entry]\n" + own + "X-GNOME-Autostart-enabled=false\n" << false;
        // Keys belong to the group above them, so a matching Exec outside [Desktop Entry] must not
        // count.
        QTest::newRow("other group") << "[Desktop Action x]\n" + own << false;
    }

    void whatCountsAsEnabled()
    {
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        // QFile creates no folders, so the folder must be there before the write; mkpath() also
        // succeeds when it already exists.
        QVERIFY(QDir().mkpath(m_config.filePath(QStringLiteral("autostart"))));
        writeTextFile(m_config.filePath(QStringLiteral("autostart/Mervanta.desktop")), text);
        QCOMPARE(entry().isEnabled(), enabled);
    }

    void enableReplacesAnOldEntry()
    {
        QVERIFY(QDir().mkpath(m_config.filePath(QStringLiteral("autostart"))));
        writeTextFile(m_config.filePath(QStringLiteral("autostart/Mervanta.desktop")),
                  QStringLiteral("[Desktop Entry]\nExec=/old/Mervanta\nHidden=true\n"));
        XdgAutostartEntry autostart = entry();
        QVERIFY(!autostart.isEnabled());
        // Both the old program and the Hidden key would each keep isEnabled() false, so enable()
        // has to replace the whole file and not just its Exec line.
        autostart.enable();
        QVERIFY(autostart.isEnabled());
    }

    void failuresAreRaised()
    {
        // A file where the autostart folder should be.
        QTemporaryDir config;
        // Uses a folder of its own, because a plain file named autostart in m_config would make
        // the other tests fail.
        writeTextFile(config.filePath(QStringLiteral("autostart")), QStringLiteral("not a folder"));
        XdgAutostartEntry autostart(QStringLiteral("Mervanta"), QStringLiteral("/opt/M"), {QStringLiteral("startup")},
                                    config.path());
        // Only enable() is expected to throw; the constructor above stands outside the check and
        // has to accept the unusable folder.
        QVERIFY_THROWS_EXCEPTION(PlatformError, autostart.enable());
    }

    void sync_data()
    {
        QTest::addColumn<LaunchAtStartupOption>("option");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("enableCalls");
        QTest::addColumn<bool>("registeredAfter");
        // The "disabled" option never removes an entry: sync() expects no call of disable() in any
        // row, so one that was registered stays.
        QTest::newRow("disabled keeps an entry") << LaunchAtStartupOption::disabled << true << 0 << true;
        QTest::newRow("disabled adds none") << LaunchAtStartupOption::disabled << false << 0 << false;
        QTest::newRow("system tray registers") << LaunchAtStartupOption::systemTray << false << 1 << true;
        QTest::newRow("enabled registers") << LaunchAtStartupOption::enabled << false << 1 << true;
        // An entry that is already there is not written again, hence no call of enable().
        QTest::newRow("already registered") << LaunchAtStartupOption::enabled << true << 0 << true;
    }

    void sync()
    {
        QFETCH(LaunchAtStartupOption, option);
        QFETCH(bool, registered);
        QFETCH(int, enableCalls);
        QFETCH(bool, registeredAfter);
        // The test keeps its own reference, so that it can read the call counts from the fake
        // after handing it to the wrapper.
        auto platform = std::make_shared<FakeLaunchAtLogin>();
        platform->setRegistered(registered);
        LaunchAtLoginWrapper::instance().setPlatform(platform);
        awaitTask(LaunchAtLoginWrapper::instance().syncLaunchAtStartup(option));
        QCOMPARE(platform->enableCalls(), enableCalls);
        QCOMPARE(platform->disableCalls(), 0);
        QCOMPARE(platform->isEnabled(), registeredAfter);
        // Compares the whole list, which is why init() sets a new mark before every row.
        QCOMPARE(CoreEventLog::events(), QStringList());
    }

    // A failure is logged and goes no further; enable and disable pass
    // theirs on.
    void syncFailureIsLogged()
    {
        auto platform = std::make_shared<FakeLaunchAtLogin>();
        platform->failWith(QStringLiteral("registry locked"));
        LaunchAtLoginWrapper::instance().setPlatform(platform);
        // Must return normally: an exception leaving the task here would fail the test before the
        // log is looked at.
        awaitTask(LaunchAtLoginWrapper::instance().syncLaunchAtStartup(LaunchAtStartupOption::enabled));
        QCOMPARE(CoreEventLog::events(),
                 QStringList{"ERROR UI.error: launch_at_startup_sync_failed|unknown|{\"error\":\"registry locked\"}"});
        // The same failing fake is still installed, so these calls meet the failure that the sync
        // has just swallowed.
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(LaunchAtLoginWrapper::instance().enable()));
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(LaunchAtLoginWrapper::instance().disable()));
    }
};

MERVANTA_TEST_GUILESS_MAIN(LaunchAtLoginTest)
#include "tst_launch_at_login.moc"
