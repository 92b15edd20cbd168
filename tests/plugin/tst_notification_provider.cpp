// The notification provider's table as the core library calls it, over a
// tray notifier with fake desktop ports: which entry shows what, which
// balloons each one takes away, the open conversation suppressed only while
// the window is in front, and every entry returning from many threads at
// once.

#include "app/core/channel_messenger.h"
#include "app/core/method_channel.h"
#include "app/platform/notification_service.h"
#include "plugin/notify/notification_provider.h"
#include "plugin/notify/tray_notifier.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace mervanta;
using namespace mervanta::test;

namespace notification_provider_test {

// Records what the notifier asks of the desktop. Entries may arrive from many threads, so the
// vector and the counter are touched under the mutex; single-threaded tests read shown directly.
struct Balloons : messaging::BalloonPort {
    struct Shown {
        QString title;
        QString body;
    };
    // Mutable so that the const counting methods can lock it.
    mutable std::mutex mutex;
    std::vector<Shown> shown;
    int hides = 0;

    bool needsIcon() const override { return false; }
    // Returning true tells the notifier that the balloon is up. The third text is not recorded, so
    // no test can check it.
    bool show(const QString& title, const QString& body, const QString&) override
    {
        std::lock_guard lock(mutex);
        shown.push_back({title, body});
        return true;
    }
    // Carries no identifier. Tests find out which balloon went by reading the count together with
    // currentBalloon.
    void hide() override
    {
        std::lock_guard lock(mutex);
        ++hides;
    }
    std::size_t shownCount() const
    {
        std::lock_guard lock(mutex);
        return shown.size();
    }
    int hideCount() const
    {
        std::lock_guard lock(mutex);
        return hides;
    }
};

// A provider over a notifier of its own, with the application's side of
// the channel.
struct ProviderRig {
    // Declared first because the notifier and appSide both use it; members are destroyed in
    // reverse order, so it goes last.
    ChannelMessenger messenger;
    messaging::TrayNotifier notifier;
    // Not owned: the notifier holds the port, and the pointer is good as long as the notifier
    // keeps it.
    Balloons* balloons = nullptr;
    messaging::NotificationProvider provider{notifier};
    // Initialised from the provider, so it has to stay below it in the declaration order.
    const MessagingNotification_ProviderTable& table = *provider.table;
    // The table's functions take the base type, as the core library passes it.
    MessagingNotification_Provider* self = &provider;
    QList<QPair<QString, QVariant>> calls;
    // Uses the notification service's channel name on the same messenger, so calls from the
    // notifier arrive here and setOpenTargets reaches the notifier.
    MethodChannel appSide{QString::fromLatin1(NotificationService::channelName), messenger};

    ProviderRig()
    {
        auto port = std::make_unique<Balloons>();
        // The raw pointer is taken before the port is moved into the notifier; afterwards port is
        // null.
        balloons = port.get();
        notifier.init(nullptr, &messenger, nullptr, std::move(port));
        // The handler captures this, so a rig has to stay where it was built.
        appSide.setMethodCallHandler([this](const QString& method, const QVariant& argument) -> QCoro::Task<QVariant> {
            calls.append({method, argument});
            co_return QVariant();
        });
    }

    // Waits for the call to finish, so the targets are in force before the test calls the next
    // entry. A null QVariant means that nothing of that kind is open.
    void openTargets(const QVariant& conversation, const QVariant& mail)
    {
        awaitTask(appSide.invokeMethod(QStringLiteral("setOpenTargets"),
                                       QVariantMap{{"conversation", conversation}, {"email", mail}}));
    }
};

} // namespace notification_provider_test

using namespace notification_provider_test;

class NotificationProviderTest : public QObject {
    Q_OBJECT

private slots:
    void tableIsInSlotOrder()
    {
        // Reads the table as an array of pointers, since a caller that knows only slot numbers
        // depends on the layout and not on the names.
        const auto* entries = reinterpret_cast<void* const*>(&messaging::NotificationProvider::functions);
        for (int i = 0; i < 10; ++i)
            QVERIFY2(entries[i] != nullptr, qPrintable(QString::number(i)));
        // Exactly ten pointers: a slot too many or padding between them would change the size.
        QCOMPARE(sizeof(MessagingNotification_ProviderTable), 10 * sizeof(void*));
        ProviderRig rig;
        // The base must lie at the start of the provider, so that the pointer the core library
        // holds is the same address.
        QCOMPARE(static_cast<void*>(rig.self), static_cast<void*>(&rig.provider));
        QCOMPARE(rig.provider.table, &messaging::NotificationProvider::functions);
    }

    void entriesThatShowNothing()
    {
        ProviderRig rig;
        QVERIFY(rig.table.ignore_text(rig.self, "x"));
        QVERIFY(rig.table.ignore_text(rig.self, nullptr));
        QVERIFY(rig.table.ignore(rig.self));
        // Slots 4 and 6 with the flag false: true, nothing shown, A and B
        // unchanged.
        QVERIFY(rig.table.show_plain_balloon(rig.self, "first"));
        // A plain balloon puts its identifier into A, so it serves as the value that the calls
        // below must leave alone.
        const uint64_t a = rig.provider.balloonA();
        QVERIFY(a != 0);
        QVERIFY(rig.table.show_conversation_balloon(rig.self, 0, 0, "c1", "hi"));
        // The flag is the middle one of the three numbers: 0, 0, 1 shows nothing here, while 0, 1,
        // 0 shows a balloon in the next test.
        QVERIFY(rig.table.show_secondary_balloon(rig.self, 0, 0, 1, "c1", "hi"));
        QCOMPARE(rig.balloons->shownCount(), std::size_t(1));
        QCOMPARE(rig.provider.balloonA(), a);
        QCOMPARE(rig.provider.balloonB(), uint64_t(0));
        // Empty or null texts show nothing and give false.
        QVERIFY(!rig.table.show_plain_balloon(rig.self, ""));
        // A null text is treated like an empty one and is not read.
        QVERIFY(!rig.table.show_plain_balloon(rig.self, nullptr));
        QVERIFY(!rig.table.show_message_balloon(rig.self, "c1", nullptr));
        QVERIFY(!rig.table.show_conversation_balloon(rig.self, 0, 1, "c1", ""));
        QCOMPARE(rig.balloons->shownCount(), std::size_t(1));
        // A refused balloon does not overwrite A, so the balloon still on screen can be taken away
        // later.
        QCOMPARE(rig.provider.balloonA(), a);
    }

    void conversationBalloonsAndWhatTakesThemAway()
    {
        ProviderRig rig;
        // With the flag set the balloon is shown and its identifier kept in A.
        QVERIFY(rig.table.show_conversation_balloon(rig.self, 0, 1, "c1", "from four"));
        const uint64_t a = rig.provider.balloonA();
        QCOMPARE(a, rig.notifier.currentBalloon());
        // The title stays empty; the message is the body.
        QCOMPARE(rig.balloons->shown.back().title, QString());
        QCOMPARE(rig.balloons->shown.back().body, QStringLiteral("from four"));
        QVERIFY(rig.table.remove_conversation_balloon(rig.self));
        QCOMPARE(rig.balloons->hideCount(), 1);
        // A is cleared with the removal, so a second removal would find nothing to hide.
        QCOMPARE(rig.provider.balloonA(), uint64_t(0));

        // Slot 5 keeps no identifier: slots 0 and 1 leave its balloon.
        QVERIFY(rig.table.show_message_balloon(rig.self, "c1", "from five"));
        // A and B are both 0 at this point. The two removals below still give true, but hide
        // nothing.
        const uint64_t five = rig.notifier.currentBalloon();
        QVERIFY(rig.table.remove_conversation_balloon(rig.self));
        QVERIFY(rig.table.remove_secondary_balloon(rig.self));
        QCOMPARE(rig.balloons->hideCount(), 1);
        QCOMPARE(rig.notifier.currentBalloon(), five);

        // Slot 6 goes into B, which slot 1 takes.
        QVERIFY(rig.table.show_secondary_balloon(rig.self, 0, 1, 0, "c2", "from six"));
        // The identifier goes to B, so removing the conversation balloon would not reach it.
        QCOMPARE(rig.provider.balloonB(), rig.notifier.currentBalloon());
        QVERIFY(rig.table.remove_secondary_balloon(rig.self));
        QCOMPARE(rig.balloons->hideCount(), 2);

        // The click of a conversation balloon opens the conversation.
        QVERIFY(rig.table.show_message_balloon(rig.self, "c3", "hi"));
        // Stands in for the user's click on the current balloon, which the notifier turns into a
        // call on the channel.
        rig.notifier.balloonClicked();
        // The call may arrive only after the event loop has run, so the test spins until it is
        // there.
        QVERIFY(spinUntil([&] { return rig.calls.size() == 1; }));
        QCOMPARE(rig.calls[0].first, QStringLiteral("navigateToConversation"));
        QCOMPARE(rig.calls[0].second, QVariant(QStringLiteral("c3")));
    }

    // The open conversation shows no balloon only while the window is
    // visible, active and not minimised.
    void openConversationInFront()
    {
        ProviderRig rig;
        rig.openTargets(QStringLiteral("c1"), QVariant());
        // The arguments are visible, active and minimised, in that order: this is the window in
        // front.
        rig.notifier.window().store(true, true, false);
        // True although nothing is shown: a suppressed balloon counts as handled, unlike an empty
        // text, which gives false.
        QVERIFY(rig.table.show_message_balloon(rig.self, "c1", "hi"));
        QVERIFY(rig.table.show_conversation_balloon(rig.self, 0, 1, "c1", "hi"));
        QCOMPARE(rig.balloons->shownCount(), std::size_t(0));
        // No balloon was shown, so slot 4 left no identifier in A.
        QCOMPARE(rig.provider.balloonA(), uint64_t(0));
        // Suppression goes by identifier: c1 is open, so c2 is shown even with the window in
        // front.
        QVERIFY(rig.table.show_message_balloon(rig.self, "c2", "other"));
        QCOMPARE(rig.balloons->shownCount(), std::size_t(1));

        // Visible and active but minimised: c1 is no longer in front, and the count goes from 1 to
        // 2.
        rig.notifier.window().store(true, true, true);
        QVERIFY(rig.table.show_message_balloon(rig.self, "c1", "hi"));
        QCOMPARE(rig.balloons->shownCount(), std::size_t(2));
        // Visible but not active is not enough either; the count reaches 3.
        rig.notifier.window().store(true, false, false);
        QVERIFY(rig.table.show_message_balloon(rig.self, "c1", "hi"));
        QCOMPARE(rig.balloons->shownCount(), std::size_t(3));

        // A null open conversation suppresses nothing.
        rig.openTargets(QVariant(), QVariant());
        // In front again, so the missing open conversation is the only reason left for the balloon
        // to appear.
        rig.notifier.window().store(true, true, false);
        QVERIFY(rig.table.show_message_balloon(rig.self, "c1", "hi"));
        QCOMPARE(rig.balloons->shownCount(), std::size_t(4));
    }

    void mailBalloon()
    {
        ProviderRig rig;
        // The first text is not shown. The subject becomes the title and the last text the body;
        // m1 is the mail's identifier and k1 the key it is withdrawn by.
        QVERIFY(rig.table.show_mail_balloon(rig.self, "ignored", "Subject", "m1", "k1", "From Ben"));
        QCOMPARE(rig.balloons->shown.back().title, QStringLiteral("Subject"));
        QCOMPARE(rig.balloons->shown.back().body, QStringLiteral("From Ben"));
        // Another key leaves it; the same key takes it away, once.
        QVERIFY(rig.table.remove_mail_balloon(rig.self, "k2"));
        // A null key matches no mail and still gives true.
        QVERIFY(rig.table.remove_mail_balloon(rig.self, nullptr));
        QCOMPARE(rig.balloons->hideCount(), 0);
        QVERIFY(rig.table.remove_mail_balloon(rig.self, "k1"));
        // The first withdrawal used up the key, so this one hides nothing and the count stays at
        // 1.
        QVERIFY(rig.table.remove_mail_balloon(rig.self, "k1"));
        QCOMPARE(rig.balloons->hideCount(), 1);

        // A later balloon replaced it: withdrawing the mail changes nothing.
        QVERIFY(rig.table.show_mail_balloon(rig.self, nullptr, "Subject", "m2", "k2", ""));
        // With an empty last text the subject moves into the body and the title stays empty, so
        // the balloon has a body to show.
        QCOMPARE(rig.balloons->shown.back().title, QString());
        QCOMPARE(rig.balloons->shown.back().body, QStringLiteral("Subject"));
        QVERIFY(rig.table.show_message_balloon(rig.self, "c1", "hi"));
        // The key is known, but its balloon is no longer the current one. Hiding now would take
        // away the conversation balloon that replaced it.
        QVERIFY(rig.table.remove_mail_balloon(rig.self, "k2"));
        QCOMPARE(rig.balloons->hideCount(), 1);

        // The open mail in front shows none; its click opens the mail.
        rig.openTargets(QVariant(), QStringLiteral("m3"));
        rig.notifier.window().store(true, true, false);
        QVERIFY(rig.table.show_mail_balloon(rig.self, nullptr, "Subject", "m3", "k3", "x"));
        // The three are m1, m2 and the conversation c1; m3 is the open mail and adds none.
        QCOMPARE(rig.balloons->shownCount(), std::size_t(3));
        // Another mail is shown even in front, and the click must carry m4 and not the open m3.
        QVERIFY(rig.table.show_mail_balloon(rig.self, nullptr, "Subject", "m4", "k4", "x"));
        rig.notifier.balloonClicked();
        QVERIFY(spinUntil([&] { return rig.calls.size() == 1; }));
        QCOMPARE(rig.calls[0].first, QStringLiteral("navigateToEmail"));
        QCOMPARE(rig.calls[0].second, QVariant(QStringLiteral("m4")));
    }

    void withoutBalloonsEntriesGiveFalse()
    {
        // Never initialised, so it has no port to show anything on. Showing then gives false,
        // while removing still gives true because there is nothing to take away.
        messaging::TrayNotifier notifier;
        messaging::NotificationProvider provider(notifier);
        const MessagingNotification_ProviderTable& table = *provider.table;
        QVERIFY(!table.show_message_balloon(&provider, "c1", "hi"));
        QVERIFY(!table.show_plain_balloon(&provider, "hi"));
        QVERIFY(!table.show_mail_balloon(&provider, nullptr, "S", "m1", "k1", "x"));
        QVERIFY(table.remove_conversation_balloon(&provider));
        QVERIFY(table.remove_mail_balloon(&provider, "k1"));
    }

    // The core library calls from many threads at once: every entry returns,
    // and the notifier ends consistent (the current balloon is one it gave).
    void entriesFromManyThreads()
    {
        ProviderRig rig;
        // Atomic because the worker threads read it while the test thread sets it.
        std::atomic<bool> stop{false};
        std::atomic<int> calls{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            // t is captured by value, since the loop changes it while the threads start;
            // everything else is shared by reference and outlives the joins below.
            threads.emplace_back([&, t] {
                const std::string conversation = "c" + std::to_string(t);
                const std::string key = "k" + std::to_string(t);
                while (!stop.load()) {
                    // The shared counter spreads the threads over the seven cases. Thread 3
                    // drawing 10 gives 13 % 7 = 6, the default case.
                    switch ((calls.fetch_add(1) + t) % 7) {
                    case 0:
                        rig.table.show_conversation_balloon(rig.self, 0, 1, conversation.c_str(), "four");
                        break;
                    case 1:
                        rig.table.show_message_balloon(rig.self, conversation.c_str(), "five");
                        break;
                    case 2:
                        rig.table.show_secondary_balloon(rig.self, 0, 1, 0, conversation.c_str(), "six");
                        break;
                    case 3:
                        rig.table.show_plain_balloon(rig.self, "seven");
                        break;
                    case 4:
                        rig.table.show_mail_balloon(rig.self, nullptr, "S", conversation.c_str(), key.c_str(), "m");
                        break;
                    case 5:
                        // Each thread withdraws only its own key. The mail may never have been
                        // shown or may already be replaced, and the entry has to return in both
                        // cases.
                        rig.table.remove_mail_balloon(rig.self, key.c_str());
                        break;
                    default:
                        rig.table.remove_conversation_balloon(rig.self);
                        // Reading the current balloon and removing it are two steps, so another
                        // thread can show a new one in between and the identifier is then out of
                        // date.
                        rig.notifier.RemoveBalloon(rig.notifier.currentBalloon());
                        break;
                    }
                }
            });
        }
        // Lets the threads run for 300 ms while this thread keeps processing events.
        QTest::qWait(300);
        // Must be set before the joins, or the loops would never end. The joins come before any
        // check, because the threads use the rig.
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
        // Shows that the entries kept returning; threads blocked on each other early on would
        // leave the count low or hang the joins.
        QVERIFY(calls.load() > 100);
        // An identifier above the number of balloons shown would be one the notifier never gave
        // out; 0, no current balloon, passes too.
        QVERIFY(rig.notifier.currentBalloon() <= rig.balloons->shownCount());
    }
};

MERVANTA_TEST_MAIN(NotificationProviderTest)

#include "tst_notification_provider.moc"
