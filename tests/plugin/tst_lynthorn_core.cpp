// The native plug-in against the local core library: its entry registers
// each provider once and in order (the device facts before the rendering
// surfaces), with this machine's facts; its log lines become lines of the
// core log and reach the log extract.

#include "api/app/app.h"
#include "api/transport/binding_entry_point.h"
#include "app/core/channel_messenger.h"
#include "app/platform/plugin_registrar.h"
#include "app/platform/video_texture_registry.h"
#include "plugin/entry/core_exports.h"
#include "plugin/entry/device_facts.h"
#include "plugin/entry/log_line.h"
#include "plugin/entry/lynthorn.h"
#include "tests/support/local_accounts.h"
#include "tests/support/local_core.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace mervanta;
using namespace mervanta::test;

// Cases run in declaration order against one core library and one process-wide log sink, so a case
// that reads a recording clears it before making its own calls.
class LynthornCoreTest : public QObject {
    Q_OBJECT

    LocalAccounts accounts;

    // Reads the whole file again on each call, so the result holds what was written up to that
    // moment. A log that cannot be opened gives an empty array, and a search in it then fails the
    // test.
    QByteArray coreLog() const
    {
        QFile file(QString::fromLocal8Bit(qgetenv("MERVANTA_PROFILE_DIR")) + QStringLiteral("/logs/core.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        // QVERIFY returns from the function when it fails, so the accounts are started only if
        // they are valid.
        QVERIFY(accounts.isValid());
        accounts.start();
    }

    void cleanupTestCase() { lynthorn::LogLine::setSink(nullptr); }

    void registersEachProviderOnceInOrder()
    {
        // LC_ALL overrides the other locale variables, so the locale fact is known on every
        // machine. It has to be set before the entry runs, because the facts are handed over
        // during registration.
        qputenv("LC_ALL", "de_CH.UTF-8");
        // Clears earlier registrations; the exact list and counts below would otherwise include
        // them.
        LocalCore::control({{"cmd", "providers"}, {"clear", true}});
        ChannelMessenger messenger;
        {
            // The inner scope ends the registrar while the messenger it refers to still exists.
            PluginRegistrar registrar(messenger, VideoTextureRegistry::instance(), nullptr);
            MessagingRegisterWithRegistrar(registrar.handle());
            QCOMPARE(registrar.pluginCount(), std::size_t(1));
        }
        qunsetenv("LC_ALL");

        const QJsonObject providers = LocalCore::control({{"cmd", "providers"}});
        // Arrays compare element by element, so a swapped pair fails here even when every provider
        // is present.
        QCOMPARE(providers.value("registrations").toArray(),
                 (QJsonArray{"device_info", "video_driver", "video_screencast", "audio_bridge", "call_kit_service",
                             "notification_provider", "rendering_ui_surface_provider"}));
        QCOMPARE(providers.value("counts").toObject(),
                 (QJsonObject{{"device_info", 1},
                              {"video_driver", 1},
                              {"video_screencast", 1},
                              {"audio_bridge", 1},
                              {"call_kit_service", 1},
                              {"notification_provider", 1},
                              {"rendering_ui_surface_provider", 1}}));
        QFile osRelease(QStringLiteral("/etc/os-release"));
        QVERIFY(osRelease.open(QIODevice::ReadOnly));
        // The expected name comes from the same parser over this machine's own file, so the test
        // does not depend on a particular release. The prefix check that follows keeps an empty or
        // fallback name from simply matching itself.
        const QString osName = QString::fromStdString(lynthorn::osNameFromOsRelease(osRelease.readAll().toStdString()));
        QVERIFY(osName.startsWith(QStringLiteral("Debian")));
        // The locale de_CH.UTF-8 loses its charset, becomes lower case and takes a hyphen: de-ch.
        QCOMPARE(providers.value("deviceInfo").toArray(), (QJsonArray{"linux", osName, "de-ch", "linux"}));
        QVERIFY(coreLog().contains("provider registered: device_info [\"linux\",\"" + osName.toUtf8() +
                                   "\",\"de-ch\",\"linux\"]"));
    }

    // One messaging_log per line, at its level, found in the core log and in
    // the extract the problem report sends.
    void logLinesReachTheCoreLogAndTheExtract()
    {
        const lynthorn::CoreExports exports = lynthorn::CoreExports::resolve(&BindingEntryPoint::lookup);
        // Checked before it becomes the sink, since a null sink would let the lines vanish and the
        // failure would show only later.
        QVERIFY(exports.log != nullptr);
        lynthorn::LogLine::setSink(exports.log);
        LocalCore::reset();
        // The temporary is destroyed at the semicolon, and that sends the line. Under std::hex
        // 0xbeef is written as beef, without a prefix.
        lynthorn::LogLine(lynthorn::LogLine::notice) << "surface count " << std::hex << 0xbeef;
        lynthorn::LogLine(lynthorn::LogLine::failure) << "capture failed: " << -5;
        const QByteArray log = coreLog();
        // The pattern includes the level and the line end, so a wrong level, extra text or a
        // doubled line changes the count.
        QCOMPARE(log.count(" INFO plugin: surface count beef\n"), 1);
        QCOMPARE(log.count(" ERROR plugin: capture failed: -5\n"), 1);
        int calls = 0;
        // The trace can hold other calls too; only those named messaging_log are counted, one for
        // each line above.
        for (const QJsonValue event : LocalCore::trace())
            calls += event.toObject().value("name").toString() == QLatin1String("messaging_log") ? 1 : 0;
        QCOMPARE(calls, 2);

        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("logs.xz"));
        // Writes the extract, so it has to come before xz opens the file.
        LocalAccounts::itemsOf(App::extractLogs(file));
        QProcess unpack;
        unpack.start(QStringLiteral("xz"), {QStringLiteral("-dc"), file});
        // The exit code and the output are complete only once the process has finished; ten
        // seconds is the limit.
        QVERIFY(unpack.waitForFinished(10000));
        QCOMPARE(unpack.exitCode(), 0);
        QVERIFY(unpack.readAllStandardOutput().contains(" INFO plugin: surface count beef\n"));
    }
};

MERVANTA_TEST_MAIN(LynthornCoreTest)
#include "tst_lynthorn_core.moc"
