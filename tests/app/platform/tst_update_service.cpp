// The updater: reading "updater.ini" and the version document, comparing
// versions, the check's results and events, starting the external program
// and its start entry; the HTTP client and the program starter of this
// platform.

#include "api/async/uncaught_error_hook.h"
#include "app/platform/detached_updater_launcher.h"
#include "app/platform/fake_registry_store.h"
#include "app/platform/fake_updater_launcher.h"
#include "app/platform/fake_version_document_fetcher.h"
#include "app/platform/ini_registry_store.h"
#include "app/platform/network_version_fetcher.h"
#include "app/platform/platform_error.h"
#include "app/platform/update_service.h"
#include "app/platform/updater_launcher.h"
#include "tests/support/await_task.h"
#include "tests/support/core_event_log.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::CoreEventLog;

namespace {

// The file is closed when the function returns, so its bytes can be read right afterwards. A
// failed QVERIFY leaves just this helper: the failure is recorded, but the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Builds the complete expected log line. The error text is inserted as it is, so a caller whose
// text contains quotes must pass them already escaped for JSON.
QString checkFailed(const QString& error)
{
    return QStringLiteral("ERROR UI.error: get_latest_version_failed|unknown|{\"error\":\"%1\"}").arg(error);
}

// Answers each request on a local port with one fixed HTTP response.
class OneShotHttpServer : public QObject {
public:
    // No port is given, so the system picks a free one and url() reads it back. The replies are
    // sent from the event loop, so a request has to be awaited in a way that keeps the loop
    // running.
    explicit OneShotHttpServer(QByteArray response) : m_response(std::move(response))
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The request may arrive in several pieces, so they are collected until the blank
                // line that ends the header is there. Answering on the first piece could leave
                // request() incomplete.
                m_request += socket->readAll();
                if (m_request.contains("\r\n\r\n")) {
                    socket->write(m_response);
                    // disconnectFromHost() first sends what is still waiting to be written, so the
                    // response is not cut off.
                    socket->disconnectFromHost();
                }
            });
        });
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    const QByteArray& request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_request;
};

} // namespace

class UpdateServiceTest : public QObject {
    Q_OBJECT

private:
    // Plays the part of the executable's folder, where "updater.ini" and the updater are looked
    // for. It lives as long as the test class, so files other than "updater.ini" stay from one
    // test to the next.
    QTemporaryDir m_folder;
    std::shared_ptr<FakeVersionDocumentFetcher> m_fetcher;
    std::shared_ptr<FakeUpdaterLauncher> m_launcher;
    std::shared_ptr<FakeRegistryStore> m_store;
    // init() does not reset this, so a test whose result depends on the preference sets it first.
    bool m_checkOnBoot = true;

    // The Windows form unless a test says otherwise: with the Run key.
    UpdateService updater(const QString& version = QStringLiteral("5.0.139"))
    {
        // The preference is passed as a function and read when it is needed. The last value turns
        // the Run key on whatever the platform, so the registry tests run everywhere.
        return UpdateService({m_folder.path(), version, [this] { return m_checkOnBoot; }, m_fetcher, m_launcher,
                               std::make_shared<UpdaterRunEntry>(m_store), true});
    }

    // The section header and the comment stand before the given line, so the reader has to pass
    // over both to find it. The line need not be a URL: some rows put another key here.
    void setUrlLine(const QByteArray& line)
    {
        writeFile(m_folder.filePath(QStringLiteral("updater.ini")), "[Updater]\r\n; address of the version file\r\n" + line + "\r\n");
    }

private slots:
    void initTestCase() { CoreEventLog::start(); }

    // Runs before each data row as well as each plain test, so the fakes start out empty and
    // events of earlier rows are not counted. Removing the file lets a test that writes none meet
    // a missing "updater.ini".
    void init()
    {
        CoreEventLog::mark();
        m_fetcher = std::make_shared<FakeVersionDocumentFetcher>();
        m_launcher = std::make_shared<FakeUpdaterLauncher>();
        m_store = std::make_shared<FakeRegistryStore>();
        QFile::remove(m_folder.filePath(QStringLiteral("updater.ini")));
    }

    void iniValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");
        const QString url = QStringLiteral("https://updates.example/version.ini");
        // The address contains a colon, which is a separator too, so the line must be split at the
        // first separator and the rest kept whole.
        QTest::newRow("plain") << "URL=" + url << url << true;
        QTest::newRow("lower-case key") << "url=" + url << url << true;
        QTest::newRow("colon") << "URL:" + url << url << true;
        QTest::newRow("blanks") << "  URL  =  " + url + "  " << url << true;
        QTest::newRow("quoted") << "URL = \"" + url + "\"" << url << true;
        QTest::newRow("sections and comments") << "[Main]\n; comment\n\nURL=" + url << url << true;
        QTest::newRow("CRLF") << "[Main]\r\nURL=" + url + "\r\nOther=1\r\n" << url << true;
        // A carriage return alone ends a line; otherwise the value would run on into "Other=1".
        QTest::newRow("CR") << "[Main]\rURL=" + url + "\rOther=1" << url << true;
        // Sections are not told apart: the first URL line counts, whichever section it is in.
        QTest::newRow("first wins") << "URL=" + url + "\n[Other]\nURL=https://other" << url << true;
        // A key with nothing after it is found with an empty value, which differs from a key that
        // is absent.
        QTest::newRow("empty value") << "URL=" << "" << true;
        // With the separator in front the key is empty, and the text behind it does not count as a
        // key.
        QTest::newRow("separator first") << "=URL\n:URL" << "" << false;
        // The whole key has to match, so neither a longer name nor one that merely ends in "URL"
        // will do.
        QTest::newRow("other key") << "URLS=" + url + "\nMyURL=" + url << "" << false;
        // There is a colon in this line, after "https", but the text before it is "URL https" and
        // so not the key.
        QTest::newRow("no separator") << "URL " + url << "" << false;
    }

    void iniValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(bool, found);
        const std::optional<QString> read = UpdateService::iniValue(text, QStringLiteral("URL"));
        QCOMPARE(read.has_value(), found);
        // A missing key and an empty value both compare as an empty string here; the comparison of
        // has_value() above tells them apart.
        QCOMPARE(read.value_or(QString()), value);
    }

    void versionComparison_data()
    {
        QTest::addColumn<QString>("fetched");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("patch") << "5.0.140" << "5.0.139" << true;
        // The part from the plus sign on does not count, so this compares 5.0.139 with itself.
        QTest::newRow("build suffix") << "5.0.139+build.7" << "5.0.139" << false;
        // The second parts, 1 and 0, decide before the third is looked at.
        QTest::newRow("minor beats patch") << "5.1" << "5.0.139" << true;
        QTest::newRow("missing part is 0") << "5.0" << "5.0.0" << false;
        QTest::newRow("longer fetched") << "5.0.0.1" << "5.0" << true;
        QTest::newRow("older") << "4.9.999" << "5.0.139" << false;
        // "x" counts as 0, which makes this 5.0.2 against 5.0.1; in the next row both sides are
        // 5.0.2.
        QTest::newRow("no number is 0") << "5.x.2" << "5.0.1" << true;
        QTest::newRow("no number equals 0") << "5.x.2" << "5.0.2" << false;
        QTest::newRow("blanks") << " 5 . 0 . 140 " << "5.0.139" << true;
        // Compared as text, "1000" would come before "999".
        QTest::newRow("numeric, not textual") << "5.0.1000" << "5.0.999" << true;
        QTest::newRow("current with suffix") << "5.0.139" << "5.0.139+local" << false;
    }

    void versionComparison()
    {
        QFETCH(QString, fetched);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(UpdateService::isNewerVersion(fetched, current), newer);
    }

    void check_data()
    {
        QTest::addColumn<QByteArray>("urlLine");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<UpdateCheckResult>("result");
        QTest::addColumn<QString>("event");
        // The number of fetches shows how far the check got: 0 when it stops at the address, 1
        // when it fails on the answer.
        QTest::addColumn<int>("fetches");
        const QByteArray url = "URL=https://updates.example/version.ini";
        QTest::newRow("newer") << url << 200 << QByteArray("[Version]\r\nVersion=5.0.140\r\n")
                               << UpdateCheckResult::updateAvailable << "" << 1;
        // The version passes through both steps: the quotes are removed on reading and the suffix
        // on comparing, which leaves 5.0.139, the running version.
        QTest::newRow("same with build") << url << 200 << QByteArray("Version = \"5.0.139+abc\"")
                                         << UpdateCheckResult::upToDate << "" << 1;
        // The document offers version 9, so a check that went on in spite of the missing address
        // would not go unnoticed.
        QTest::newRow("no URL") << QByteArray("Channel=stable") << 200 << QByteArray("Version=9")
                                << UpdateCheckResult::error << checkFailed("No version found") << 0;
        QTest::newRow("empty URL") << QByteArray("URL=") << 200 << QByteArray("Version=9") << UpdateCheckResult::error
                                   << checkFailed("No version found") << 0;
        QTest::newRow("no version") << url << 200 << QByteArray("Channel=stable") << UpdateCheckResult::error
                                    << checkFailed("No version found") << 1;
        QTest::newRow("empty version") << url << 200 << QByteArray("Version=\"\"") << UpdateCheckResult::error
                                       << checkFailed("No version found") << 1;
        QTest::newRow("plain http")
            << QByteArray("URL=http://updates.example/version.ini") << 200 << QByteArray("Version=9")
            << UpdateCheckResult::error
            << checkFailed("The version document is fetched only over https; refusing the address "
                           "\\\"http://updates.example/version.ini\\\"")
            << 0;
        // The status counts before the content: the body names a newer version, yet the result is
        // an error.
        QTest::newRow("not found") << url << 404 << QByteArray("Version=9") << UpdateCheckResult::error
                                   << checkFailed("The version document was answered with HTTP status 404") << 1;
    }

    void check()
    {
        QFETCH(QByteArray, urlLine);
        QFETCH(int, status);
        QFETCH(QByteArray, document);
        QFETCH(UpdateCheckResult, result);
        QFETCH(QString, event);
        QFETCH(int, fetches);
        setUrlLine(urlLine);
        // The answer has to be in place before the check starts, because the fake replies with
        // what it was last given.
        m_fetcher->answer(status, document);
        QCOMPARE(awaitTask(updater().checkForUpdate()), result);
        QCOMPARE(CoreEventLog::events(), event.isEmpty() ? QStringList() : QStringList{event});
        QCOMPARE(m_fetcher->requests().size(), fetches);
        // Rows that stop before the fetch have no first request to look at.
        if (fetches > 0)
            QCOMPARE(m_fetcher->requests()[0], QUrl(QStringLiteral("https://updates.example/version.ini")));
    }

    // A byte order mark at the start of "updater.ini" is not part of the
    // first key.
    void byteOrderMark()
    {
        // Written directly because setUrlLine() would put a section header first, and the mark
        // would then not touch the key. The escape \xBF ends at "U", which is not a hexadecimal
        // digit.
        writeFile(m_folder.filePath(QStringLiteral("updater.ini")), "\xEF\xBB\xBFURL=https://updates.example/version.ini\r\n");
        m_fetcher->answer(200, "Version=5.0.140");
        QCOMPARE(awaitTask(updater().checkForUpdate()), UpdateCheckResult::updateAvailable);
    }

    void checkFailures()
    {
        // init() has removed "updater.ini", so this check fails on reading the file.
        QCOMPARE(awaitTask(updater().checkForUpdate()), UpdateCheckResult::error);
        QStringList events = CoreEventLog::events();
        QCOMPARE(events.size(), 1);
        // The expected line ends in a quote and a brace. Cutting off these two characters leaves a
        // prefix, so the rest of the message, which depends on the system, is not compared.
        QVERIFY2(events[0].startsWith(checkFailed("Cannot read ").chopped(2)), qPrintable(events[0]));

        // Starts a new stretch of the log, so the event of the first failure is not counted again
        // below.
        CoreEventLog::mark();
        setUrlLine("URL=https://updates.example/version.ini");
        m_fetcher->failWith(QStringLiteral("Host not found"));
        QCOMPARE(awaitTask(updater().checkForUpdate()), UpdateCheckResult::error);
        QCOMPARE(CoreEventLog::events(), QStringList{checkFailed("Host not found")});
    }

    // The program is started by its absolute path next to the executable,
    // after a check that found a newer version only.
    void install()
    {
        // There is no "updater.ini" at this point: installUpdate() starts the program without a
        // check of its own.
        updater().installUpdate();
        const QString program = QDir::toNativeSeparators(m_folder.filePath(QStringLiteral("updater.exe")));
        QCOMPARE(m_launcher->started(), QStringList{program});

        setUrlLine("URL=https://updates.example/version.ini");
        m_fetcher->answer(200, "Version=5.0.139");
        awaitTask(updater().autoInstallUpdate());
        // The fetched version equals the running one, so the count stays at the one start from
        // above.
        QCOMPARE(m_launcher->started().size(), 1);
        m_fetcher->answer(200, "Version=5.0.140");
        awaitTask(updater().autoInstallUpdate());
        QCOMPARE(m_launcher->started(), (QStringList{program, program}));
    }

    // Without the external updater, installing reports "not available"
    // through the handler of uncaught errors and starts nothing.
    void installWithoutUpdater()
    {
        QStringList uncaught;
        // The handler holds a reference to the local list, so it is taken off again before the
        // list goes out of scope.
        setUncaughtErrorHandler([&uncaught](std::exception_ptr failure) { uncaught << failureText(failure); });
        const UpdateService::Environment platform = UpdateService::platformEnvironment(QStringLiteral("5.0.139"), [] { return true; });
        QCOMPARE(platform.executableFolder, QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
        // The launcher is the platform's own, while the fetcher and the registry are the fakes, so
        // the real start entry is not touched.
        UpdateService({m_folder.path(), QStringLiteral("5.0.139"), [] { return true; }, m_fetcher, platform.launcher,
                        std::make_shared<UpdaterRunEntry>(m_store)})
            .installUpdate();
        setUncaughtErrorHandler(nullptr);
        // Compared without a turn of the event loop, so the report has to be made before
        // installUpdate() returns.
        QCOMPARE(uncaught, QStringList{"not available"});
    }

    void startEntryFollowsThePreference()
    {
        // The quotes enclose just the path, which may contain blanks; the switch stands outside
        // them.
        const QString entry = "\"" + QDir::toNativeSeparators(m_folder.filePath(QStringLiteral("updater.exe"))) + "\" /silent";
        QCOMPARE(UpdateService::startEntry(m_folder.path()), entry);
        m_checkOnBoot = true;
        updater().updateRegistry();
        QCOMPARE(m_store->text(QLatin1String(UpdaterRunEntry::runSubKey), QLatin1String(UpdaterRunEntry::updaterValueName)),
                 std::optional<QString>(entry));
        m_checkOnBoot = false;
        updater().updateRegistry();
        // The whole store must be empty, so switching the preference off removes the value and
        // leaves nothing else behind.
        QCOMPARE(m_store->size(), 0);
        QCOMPARE(CoreEventLog::events(), QStringList());
    }

    // This platform starts nothing from the Run key: the entry never goes
    // into the settings file that stands in for the registry, whatever the
    // preference, and an entry an earlier version wrote there goes.
    void noStartEntryWithoutARunKey()
    {
        if (kPlatformHasRunKey)
            QSKIP("This platform starts programs from the Run key");
        // Neither the file nor its "config" folder exists yet, so the check for the file below
        // also catches a store that was written and then emptied.
        const QString file = m_folder.filePath(QStringLiteral("config/registry.ini"));
        auto store = std::make_shared<IniRegistryStore>(file);
        UpdateService::Environment environment =
            UpdateService::platformEnvironment(QStringLiteral("5.0.139"), [this] { return m_checkOnBoot; });
        QVERIFY(!environment.runKey);
        environment.executableFolder = m_folder.path();
        // Replaces the platform's registry before the first update, which keeps the test away from
        // the user's own settings file.
        environment.registry = std::make_shared<UpdaterRunEntry>(store);
        const QString runKey = QLatin1String(UpdaterRunEntry::runSubKey);
        const QString value = QLatin1String(UpdaterRunEntry::updaterValueName);
        // UpdaterRunEntry::remove() logs an event when the value does not exist. The log must be
        // empty at the end, so with nothing stored neither preference may lead to such an event.
        for (const bool checkOnBoot : {true, false}) {
            m_checkOnBoot = checkOnBoot;
            UpdateService(environment).updateRegistry();
            QCOMPARE(store->text(runKey, value), std::nullopt);
        }
        QVERIFY(!QFile::exists(file));

        m_checkOnBoot = true;
        // Sets up an entry left behind while the preference is on: it must go all the same, and
        // the value beside it must stay.
        store->setText(runKey, value, UpdateService::startEntry(m_folder.path()));
        store->setText(runKey, QStringLiteral("Other"), QStringLiteral("kept"));
        UpdateService(environment).updateRegistry();
        QCOMPARE(store->text(runKey, value), std::nullopt);
        QCOMPARE(store->text(runKey, QStringLiteral("Other")), std::optional<QString>(QStringLiteral("kept")));
        QCOMPARE(CoreEventLog::events(), QStringList());
    }

    void networkFetcherReturnsStatusAndBody_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Content-Length has to match the body, here 15 characters for "Version=5.0.140"; change
        // both together.
        QTest::newRow("ok") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 15\r\nConnection: close\r\n\r\nVersion=5.0.140")
                            << 200 << QByteArray("Version=5.0.140");
        // A status of 404 is an ordinary answer to the fetcher, body included. Turning it into an
        // error is left to UpdateService, as the check rows show.
        QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\ngone")
                                   << 404 << QByteArray("gone");
    }

    void networkFetcherReturnsStatusAndBody()
    {
        QFETCH(QByteArray, response);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        OneShotHttpServer server(response);
        NetworkVersionFetcher fetcher;
        const auto answer = awaitTask(fetcher.fetch(server.url(QStringLiteral("/version.ini"))));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body, body);
        QVERIFY(server.request().startsWith("GET /version.ini HTTP/1.1\r\n"));
    }

    void networkFetcherFailsWithoutAnAnswer()
    {
        // Listening and closing again yields a port number on which nothing listens any more, so
        // the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        NetworkVersionFetcher fetcher;
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 awaitTask(fetcher.fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/v").arg(port)))));
    }

    // The starter runs a program by its absolute path only.
    void detachedLauncher()
    {
        DetachedUpdaterLauncher launcher;
        QVERIFY_THROWS_EXCEPTION(PlatformError, launcher.start(QStringLiteral("updater.exe")));
        // An absolute path is not enough: a program that does not exist must be reported by
        // start() itself.
        QVERIFY_THROWS_EXCEPTION(PlatformError, launcher.start(m_folder.filePath(QStringLiteral("missing/updater.exe"))));

        const QString marker = m_folder.filePath(QStringLiteral("started"));
        const QString program = m_folder.filePath(QStringLiteral("updater.sh"));
        writeFile(program, "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n");
        // The script was written as a plain file and cannot be started until it has the execute
        // permission.
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        launcher.start(program);
        // The program runs on its own after start() returns, so the marker file may appear a
        // little later.
        QVERIFY(mervanta::test::spinUntil([&] { return QFile::exists(marker); }));
    }
};

MERVANTA_TEST_GUILESS_MAIN(UpdateServiceTest)
#include "tst_update_service.moc"
