// The notifications channel: the tray's texts, and the open conversation and
// mail thread told to the plug-in as the router and the mail pane change.

#include "api/async/uncaught_error_hook.h"
#include "app/core/channel_messenger.h"
#include "app/core/method_channel.h"
#include "app/platform/notification_service.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QUuid>
#include <QtTest>

#include <stdexcept>

using namespace mervanta;
using mervanta::test::awaitTask;

namespace {

// Written in lower case and with letters in them, so that the upper-case row of
// openConversation_data() really differs from the expected identifier.
const QString uidA = QStringLiteral("0f6b8a1e-3c4d-4e5f-8a9b-1c2d3e4f5a6b");
const QString uidB = QStringLiteral("9a8b7c6d-5e4f-4a3b-9c2d-1e0f2a3b4c5d");

// Identifiers as the core library reads them: UUIDs, in lower case.
std::optional<QString> parseUuid(const QString& text)
{
    // Text that is no UUID, such as "new" in /conversations/new, gives a null QUuid and so no
    // identifier.
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull())
        return std::nullopt;
    // QUuid writes lower-case digits, so an identifier typed in upper case comes out equal to its
    // lower-case form and is not taken for another conversation.
    return uuid.toString(QUuid::WithoutBraces);
}

// The router's part that the tracking reads.
class FakeRouter : public QObject {
    Q_OBJECT
public:
    QString baseLocation() const { return m_location; }
    void go(const QString& location)
    {
        // Stored before the signal, since a slot called by it reads baseLocation() and must find
        // the new location. The signal is sent for every call, even for an unchanged location,
        // which leaves the filtering to the service under test.
        m_location = location;
        emit baseLocationChanged();
    }
signals:
    void baseLocationChanged();

private:
    QString m_location = QStringLiteral("/conversations");
};

// The plug-in's end of the channel.
class PluginEnd {
public:
    // Takes the Host side, as calls are answered only by a handler on the opposite side from the
    // caller. The messenger is used again in the destructor and so has to outlive this object.
    explicit PluginEnd(ChannelMessenger& messenger)
        : m_channel(QLatin1String(NotificationService::channelName), messenger, ChannelMessenger::Side::Host)
    {
        m_channel.setMethodCallHandler([this](const QString& method, const QVariant& arguments) -> QCoro::Task<QVariant> {
            // Recorded before the failure is raised, so that targets() also counts calls that
            // failed.
            calls << qMakePair(method, arguments.toMap());
            // The co_return below makes the lambda a coroutine, so this exception is held in the
            // task and reaches whoever awaits it.
            if (!failure.isEmpty())
                throw std::runtime_error(failure.toStdString());
            co_return QVariant();
        });
    }
    // The handler holds this, and the messenger of the test class lives on after each test; left
    // in place, the handler would be called on a destroyed object.
    ~PluginEnd() { m_channel.setMethodCallHandler(nullptr); }

    // "conversation|email" of every "setOpenTargets" call ("-" for null).
    QStringList targets() const
    {
        QStringList sent;
        for (const auto& call : calls) {
            // Named members, not a structured binding: the lambda below
            // captures them, which clang 14 does not allow for bindings.
            const QString& method = call.first;
            const QVariantMap& arguments = call.second;
            if (method != QLatin1String("setOpenTargets"))
                continue;
            const auto text = [&](const char* key) {
                // A key that is absent gives an invalid QVariant, which is null as well, so absent
                // and null both read "-".
                const QVariant value = arguments.value(QLatin1String(key));
                return value.isNull() ? QStringLiteral("-") : value.toString();
            };
            sent << text("conversation") + QLatin1Char('|') + text("email");
        }
        return sent;
    }

    QList<QPair<QString, QVariantMap>> calls;
    // When not empty, every following call throws a std::runtime_error with this text.
    QString failure;

private:
    MethodChannel m_channel;
};

} // namespace

class NotificationServiceTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests; each one attaches its own PluginEnd for as long as it runs.
    ChannelMessenger m_messenger;

    // Leaves the side at its default, the app's, which is the opposite of the one PluginEnd
    // answers on.
    MethodChannel channel() { return MethodChannel(QLatin1String(NotificationService::channelName), m_messenger); }

private slots:
    void configureTray()
    {
        PluginEnd plugin(m_messenger);
        NotificationService notifications(channel(), parseUuid);
        // The exit text comes first and the open text second. Both are strings, so swapped
        // arguments would compile; the map below would show it.
        awaitTask(notifications.configureTray(QStringLiteral("Exit"), QStringLiteral("Open")));
        QCOMPARE(plugin.calls.size(), 1);
        QCOMPARE(plugin.calls[0].first, QStringLiteral("configureTray"));
        QCOMPARE(plugin.calls[0].second, (QVariantMap{{"tooltip", "Mervanta"}, {"open", "Open"}, {"exit", "Exit"}}));
    }

    void configureTrayFailureReachesTheCaller()
    {
        PluginEnd plugin(m_messenger);
        plugin.failure = QStringLiteral("tray is gone");
        NotificationService notifications(channel(), parseUuid);
        // Here the caller awaits the call and gets its error, unlike the open targets, whose
        // failures openTargetFailuresAreIgnored() expects to vanish.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 awaitTask(notifications.configureTray(QStringLiteral("Exit"), QStringLiteral("Open"))));
    }

    void openConversation_data()
    {
        // An empty conversation stands for none, as the test turns a missing result into an empty
        // string.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("conversation");
        QTest::newRow("conversation") << "/conversations/" + uidA << uidA;
        QTest::newRow("upper-case identifier") << "/conversations/" + uidA.toUpper() << uidA;
        QTest::newRow("with a query") << "/conversations/" + uidA + "?highlight=1" << uidA;
        // Only a location of exactly two segments names an open conversation; a page below it does
        // not.
        QTest::newRow("third segment") << "/conversations/" + uidA + "/profile" << QString();
        QTest::newRow("no identifier") << "/conversations/new" << QString();
        QTest::newRow("list only") << "/conversations" << QString();
        QTest::newRow("other first segment") << "/contacts/" + uidA << QString();
        QTest::newRow("root") << "/" << QString();
    }

    void openConversation()
    {
        QFETCH(QString, location);
        QFETCH(QString, conversation);
        const std::optional<QString> open = NotificationService::conversationOf(location, parseUuid);
        QCOMPARE(open.value_or(QString()), conversation);
    }

    // The current location is sent at once; later locations are sent only
    // when the open conversation changes.
    void trackingSendsChangesOnly()
    {
        PluginEnd plugin(m_messenger);
        FakeRouter router;
        NotificationService notifications(channel(), parseUuid);
        // Set before the tracking starts, so no signal can report this location: the first entry
        // must come from trackOpenConversation() itself.
        router.go("/conversations/" + uidA);
        notifications.trackOpenConversation(router);
        router.go("/conversations/" + uidA + "?x=1");
        router.go("/conversations/" + uidB);
        router.go("/settings");
        router.go("/contacts");
        // Four moves after the start give only two more entries: the query keeps uidA and sends
        // nothing, uidB is new, /settings closes it, and /contacts changes nothing since none is
        // open.
        QCOMPARE(plugin.targets(), (QStringList{uidA + "|-", uidB + "|-", "-|-"}));
        QCOMPARE(notifications.openConversation(), std::nullopt);
    }

    void mailThread()
    {
        PluginEnd plugin(m_messenger);
        FakeRouter router;
        NotificationService notifications(channel(), parseUuid);
        router.go("/conversations/" + uidA);
        notifications.trackOpenConversation(router);
        notifications.setOpenEmailThread(QStringLiteral("t1"));
        notifications.setOpenEmailThread(QStringLiteral("t1"));
        // The thread to clear is named, and t2 is not the open one, so t1 stays. A pane that
        // closes late thus cannot wipe a thread opened since.
        notifications.clearOpenEmailThread(QStringLiteral("t2"));
        notifications.clearOpenEmailThread(QStringLiteral("t1"));
        notifications.clearOpenEmailThread(QStringLiteral("t1"));
        // Each message carries both targets, so the conversation is repeated when only the thread
        // changes. Five calls send two messages: the repeated set, the clear of t2 and the second
        // clear of t1 send none.
        QCOMPARE(plugin.targets(), (QStringList{uidA + "|-", uidA + "|t1", uidA + "|-"}));
    }

    // A plug-in that fails or is missing changes nothing for the caller.
    void openTargetFailuresAreIgnored()
    {
        int uncaught = 0;
        setUncaughtErrorHandler([&uncaught](std::exception_ptr) { ++uncaught; });
        PluginEnd plugin(m_messenger);
        plugin.failure = QStringLiteral("not implemented");
        NotificationService notifications(channel(), parseUuid);
        notifications.setOpenEmailThread(QStringLiteral("t1"));
        QCOMPARE(plugin.targets().size(), 1);
        // The service keeps the thread as open although the plug-in refused the message.
        QCOMPARE(notifications.openEmailThread(), std::optional<QString>(QStringLiteral("t1")));

        // No handler is attached to this messenger, so a call through it has nobody to answer.
        ChannelMessenger nobody;
        NotificationService unheard(MethodChannel(QLatin1String(NotificationService::channelName), nobody), parseUuid);
        unheard.setOpenEmailThread(QStringLiteral("t2"));
        QCOMPARE(unheard.openEmailThread(), std::optional<QString>(QStringLiteral("t2")));
        // Lets work still queued run first, so that an error reported late would be counted too.
        QCoreApplication::processEvents();
        QCOMPARE(uncaught, 0);
        // The handler refers to the local counter and must be gone before the counter is.
        setUncaughtErrorHandler(nullptr);
    }
};

MERVANTA_TEST_GUILESS_MAIN(NotificationServiceTest)
#include "tst_notification_service.moc"
