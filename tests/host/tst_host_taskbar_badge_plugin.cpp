// The host's end of the unread badge channel over the in-process messenger,
// with the fake overlay; the application's badge reaching it; the Linux
// overlay's tray picture and launcher announcement.

#include "app/core/channel_call_error.h"
#include "app/core/channel_messenger.h"
#include "app/core/method_channel.h"
#include "app/core/missing_plugin_error.h"
#include "app/platform/badge_image.h"
#include "app/platform/taskbar_badge.h"
#include "host/fake_taskbar_overlay.h"
#include "host/linux_taskbar_overlay.h"
#include "host/taskbar_badge_plugin.h"
#include "tests/support/await_task.h"

#include <QDBusConnection>
#include <QtTest>

#include <limits>
#include <optional>

using namespace mervanta;
using mervanta::test::awaitTask;

namespace {

QVariantMap badgeArguments(const QVariant& width, const QVariant& height, const QVariant& pixels,
                           const QVariant& description = QStringLiteral("5"))
{
    return {{QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("pixels"), pixels},
            {QStringLiteral("description"), description}};
}

// The answer of one call: empty when it succeeded, else "code: message".
QString answerOf(const MethodChannel& channel, const QString& method, const QVariant& arguments = {})
{
    try {
        awaitTask(channel.invokeMethod(method, arguments));
        return {};
    } catch (const ChannelCallError& error) {
        return error.code() + QStringLiteral(": ") + error.message();
    } catch (const MissingPluginError&) {
        return QStringLiteral("not implemented");
    }
}

// Receives the launcher-entry signals on a connection of its own.
class LauncherListener : public QObject {
    Q_OBJECT

public:
    struct Update {
        QString appUri;
        QVariantMap properties;
    };
    QList<Update> updates;

public slots:
    void onUpdate(const QString& appUri, const QVariantMap& properties) { updates.append({appUri, properties}); }
};

QImage solid(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

} // namespace

class TestTaskbarBadgePlugin : public QObject {
    Q_OBJECT

    ChannelMessenger m_messenger;
    const QByteArray m_badge = QByteArray(32 * 32 * 4, char(0x7f));

    MethodChannel channel() { return MethodChannel(QLatin1String(TaskbarBadge::channelName), m_messenger); }

private slots:
    void setChecksItsArgument_data()
    {
        const QVariant pixels = m_badge;
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QSize>("size");
        const QString invalid = QStringLiteral("bad_args: Invalid badge image");
        QTest::newRow("32 x 32, 4096 bytes") << QVariant(badgeArguments(32, 32, pixels)) << QString() << QSize(32, 32);
        QTest::newRow("width 32.9 is 32") << QVariant(badgeArguments(32.9, 32, pixels)) << QString() << QSize(32, 32);
        QTest::newRow("64-bit integers") << QVariant(badgeArguments(qint64(16), qint64(64), pixels)) << QString()
                                         << QSize(16, 64);
        QTest::newRow("4095 bytes") << QVariant(badgeArguments(32, 32, m_badge.left(4095))) << invalid << QSize();
        QTest::newRow("4100 bytes") << QVariant(badgeArguments(32, 32, m_badge + "1234")) << invalid << QSize();
        QTest::newRow("integers, not bytes")
            << QVariant(badgeArguments(1, 1, QVariantList{255, 0, 0, 255})) << invalid << QSize();
        QTest::newRow("no pixels") << QVariant(badgeArguments(32, 32, QVariant())) << invalid << QSize();
        QTest::newRow("width 0") << QVariant(badgeArguments(0, 32, QByteArray())) << invalid << QSize();
        QTest::newRow("width 0.9") << QVariant(badgeArguments(0.9, 32, QByteArray())) << invalid << QSize();
        QTest::newRow("negative sides") << QVariant(badgeArguments(-32, -32, pixels)) << invalid << QSize();
        QTest::newRow("width as text") << QVariant(badgeArguments(QStringLiteral("32"), 32, pixels)) << invalid << QSize();
        QTest::newRow("width NaN")
            << QVariant(badgeArguments(std::numeric_limits<double>::quiet_NaN(), 32, pixels)) << invalid << QSize();
        QTest::newRow("width beyond int") << QVariant(badgeArguments(1e12, 32, pixels)) << invalid << QSize();
        // 65536 × 65536 × 4 is 0 in 32-bit arithmetic: an empty list must
        // not pass for it.
        QTest::newRow("sides whose product overflows")
            << QVariant(badgeArguments(65536, 65536, QByteArray())) << invalid << QSize();
        QTest::newRow("no map") << QVariant(QStringLiteral("32x32")) << QStringLiteral("bad_args: Expected a map")
                                << QSize();
        QTest::newRow("nothing") << QVariant() << QStringLiteral("bad_args: Expected a map") << QSize();
    }

    // Accepted pictures replace the overlay; refused ones leave the overlay
    // that was shown before.
    void setChecksItsArgument()
    {
        QFETCH(QVariant, arguments);
        QFETCH(QString, answer);
        QFETCH(QSize, size);
        FakeTaskbarOverlay overlay;
        const TaskbarBadgePlugin plugin(m_messenger, overlay);
        const QByteArray before(4 * 4 * 4, char(0x20));
        QCOMPARE(answerOf(channel(), QStringLiteral("set"), badgeArguments(4, 4, before, QStringLiteral("1"))), QString());

        QCOMPARE(answerOf(channel(), QStringLiteral("set"), arguments), answer);
        if (answer.isEmpty()) {
            QCOMPARE(overlay.shown.size(), 2);
            QCOMPARE(overlay.shown.last().icon.size(), size);
            QCOMPARE(overlay.shown.last().description, QStringLiteral("5"));
            QCOMPARE(plugin.icon().size(), size);
        } else {
            QCOMPARE(overlay.shown.size(), 1);
            QCOMPARE(plugin.icon().size(), QSize(4, 4));
            QCOMPARE(plugin.description(), QStringLiteral("1"));
        }
    }

    // The pixels are straight RGBA, rows from the top; a description that is
    // not text is empty.
    void setShowsThePixelsAsSent()
    {
        FakeTaskbarOverlay overlay;
        const TaskbarBadgePlugin plugin(m_messenger, overlay);
        const QByteArray pixels = QByteArray::fromHex("ff000080" "00ff00ff" "0000ffff" "00000000");
        QCOMPARE(answerOf(channel(), QStringLiteral("set"), badgeArguments(2, 2, pixels, 7)), QString());
        const QImage icon = overlay.shown.value(0).icon;
        QCOMPARE(icon.pixelColor(0, 0), QColor(255, 0, 0, 128));
        QCOMPARE(icon.pixelColor(1, 0), QColor(0, 255, 0));
        QCOMPARE(icon.pixelColor(0, 1), QColor(0, 0, 255));
        QCOMPARE(icon.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(overlay.shown.value(0).description, QString());
    }

    void iconThatCannotBeMadeKeepsThePreviousOverlay()
    {
        FakeTaskbarOverlay overlay;
        const TaskbarBadgePlugin plugin(m_messenger, overlay);
        QCOMPARE(answerOf(channel(), QStringLiteral("set"), badgeArguments(32, 32, m_badge, QStringLiteral("3"))),
                 QString());
        overlay.failIcons = true;
        QCOMPARE(answerOf(channel(), QStringLiteral("set"), badgeArguments(32, 32, m_badge, QStringLiteral("4"))),
                 QStringLiteral("icon_failed: Could not create badge icon"));
        QCOMPARE(overlay.shown.size(), 1);
        QCOMPARE(plugin.description(), QStringLiteral("3"));
        QVERIFY(!plugin.icon().isNull());
    }

    void clearRemovesTheOverlayAndOtherMethodsAreNotImplemented()
    {
        FakeTaskbarOverlay overlay;
        const TaskbarBadgePlugin plugin(m_messenger, overlay);
        // Nothing shown yet: still a success.
        QCOMPARE(answerOf(channel(), QStringLiteral("clear")), QString());
        QCOMPARE(answerOf(channel(), QStringLiteral("set"), badgeArguments(32, 32, m_badge)), QString());
        QCOMPARE(answerOf(channel(), QStringLiteral("clear")), QString());
        QCOMPARE(overlay.shown.size(), 3);
        QVERIFY(overlay.shown.last().icon.isNull());
        QCOMPARE(overlay.shown.last().description, QString());
        QVERIFY(plugin.icon().isNull());

        QCOMPARE(answerOf(channel(), QStringLiteral("flash")), QStringLiteral("not implemented"));
        QCOMPARE(overlay.shown.size(), 3);
    }

    // The channel is answered while the plug-in lives, and not after.
    void theChannelEndsWithThePlugin()
    {
        FakeTaskbarOverlay overlay;
        {
            const TaskbarBadgePlugin plugin(m_messenger, overlay);
            QVERIFY(m_messenger.hasHandler(QLatin1String(TaskbarBadge::channelName), ChannelMessenger::Side::Host));
        }
        QVERIFY(!m_messenger.hasHandler(QLatin1String(TaskbarBadge::channelName), ChannelMessenger::Side::Host));
        QCOMPARE(answerOf(channel(), QStringLiteral("clear")), QStringLiteral("not implemented"));
    }

    // The application's badge service, as the session drives it, shows its
    // picture through the plug-in.
    void theApplicationsBadgeReachesTheOverlay()
    {
        FakeTaskbarOverlay overlay;
        const TaskbarBadgePlugin plugin(m_messenger, overlay);
        TaskbarBadge badge(channel());

        awaitTask(badge.update(150));
        QCOMPARE(badge.sentCount(), 150);
        QCOMPARE(overlay.shown.size(), 1);
        QCOMPARE(overlay.shown[0].description, QStringLiteral("99+"));
        QCOMPARE(overlay.shown[0].icon, BadgeImage::render(QStringLiteral("99+")));

        awaitTask(badge.update(0));
        QCOMPARE(badge.sentCount(), 0);
        QCOMPARE(overlay.shown.size(), 2);
        QVERIFY(overlay.shown[1].icon.isNull());

        // A refused send is not counted as shown.
        overlay.failIcons = true;
        awaitTask(badge.update(2));
        QCOMPARE(badge.sentCount(), 0);
        QCOMPARE(overlay.shown.size(), 2);
    }

    // The tray shows the badge in its bottom-right quarter over the icon,
    // and the plain icon again once the badge is removed.
    void linuxOverlayDrawsTheBadgeOnTheTrayIcon()
    {
        const QIcon plain(QPixmap::fromImage(solid(LinuxTaskbarOverlay::traySize, Qt::blue)));
        std::optional<QIcon> tray;
        LinuxTaskbarOverlay overlay(plain, [&tray](const QIcon& icon) { tray = icon; }, QStringLiteral("mervanta"));

        overlay.apply(solid(32, Qt::red), QStringLiteral("5"));
        QVERIFY(tray.has_value());
        const int size = LinuxTaskbarOverlay::traySize;
        const QImage badged = tray->pixmap(size, size).toImage();
        QCOMPARE(badged.pixelColor(size / 4, size / 4), QColor(Qt::blue));
        QCOMPARE(badged.pixelColor(size / 4, size * 3 / 4), QColor(Qt::blue));
        QCOMPARE(badged.pixelColor(size * 3 / 4, size * 3 / 4), QColor(Qt::red));
        QCOMPARE(badged.pixelColor(size - 1, size - 1), QColor(Qt::red));

        tray.reset();
        overlay.apply(QImage(), QString());
        QVERIFY(tray.has_value());
        QCOMPARE(tray->pixmap(size, size).toImage().pixelColor(size - 1, size - 1), QColor(Qt::blue));
    }

    void launcherCount_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<qint64>("count");
        QTest::newRow("5") << "5" << qint64(5);
        QTest::newRow("42") << "42" << qint64(42);
        QTest::newRow("99+") << "99+" << qint64(99);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("words") << "new" << qint64(0);
        QTest::newRow("huge") << "99999999999999999999999" << qint64(999999999999999999);
    }

    void launcherCount()
    {
        QFETCH(QString, description);
        QFETCH(qint64, count);
        QCOMPARE(LinuxTaskbarOverlay::launcherCount(description), count);
    }

    // The count goes to the desktop's launcher as the launcher-entry
    // "Update" signal (the test runs with a session bus of its own).
    void linuxOverlayAnnouncesTheCountOnTheSessionBus()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("No session bus");
        QDBusConnection listenerBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("listener"));
        QVERIFY(listenerBus.isConnected());
        LauncherListener listener;
        QVERIFY(listenerBus.connect(QString(), QString(), QLatin1String(LinuxTaskbarOverlay::launcherInterface),
                                    QStringLiteral("Update"), &listener, SLOT(onUpdate(QString, QVariantMap))));

        LinuxTaskbarOverlay overlay(QIcon(), [](const QIcon&) {}, QStringLiteral("mervanta"));
        overlay.apply(solid(32, Qt::red), QStringLiteral("99+"));
        overlay.apply(QImage(), QString());
        QTRY_COMPARE(listener.updates.size(), 2);
        QCOMPARE(listener.updates[0].appUri, QStringLiteral("application://mervanta.desktop"));
        QCOMPARE(listener.updates[0].properties.value(QStringLiteral("count")), QVariant(qint64(99)));
        QCOMPARE(listener.updates[0].properties.value(QStringLiteral("count-visible")), QVariant(true));
        QCOMPARE(listener.updates[1].properties.value(QStringLiteral("count")), QVariant(qint64(0)));
        QCOMPARE(listener.updates[1].properties.value(QStringLiteral("count-visible")), QVariant(false));
        QDBusConnection::disconnectFromBus(QStringLiteral("listener"));
    }
};

QTEST_MAIN(TestTaskbarBadgePlugin)
#include "tst_host_taskbar_badge_plugin.moc"
