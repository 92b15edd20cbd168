// The notification provider and the tray notifier under ThreadSanitizer
// (this program and the sources it tries are built with it): eight threads
// call entries 4 to 9 and RemoveBalloon for two seconds while the platform
// thread configures the tray, changes the open targets, clicks balloons and
// changes the window's state. Any race ThreadSanitizer sees fails the run;
// a deadlock outlasts the test's time limit.

#include "app/core/channel_messenger.h"
#include "app/core/method_channel.h"
#include "app/platform/notification_service.h"
#include "plugin/notify/notification_provider.h"
#include "plugin/notify/tray_notifier.h"
#include "tests/support/test_registry.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace mervanta;

namespace notification_race_test {

// The worker threads can reach this port through the notifier, so both counters are plain ints
// that are only changed under `mutex`.
struct CountingBalloons : messaging::BalloonPort {
    std::mutex mutex;
    int shown = 0;
    int hidden = 0;
    bool needsIcon() const override { return false; }
    bool show(const QString& title, const QString& body, const QString& label) override
    {
        std::lock_guard lock(mutex);
        // Addition binds tighter than the comparison, so this adds 1 for a balloon with some text
        // and 0 for one whose three strings are all empty: a four-letter body alone gives 4 > 0,
        // which counts as 1.
        shown += int(title.size() + body.size() + label.size() > 0);
        return true;
    }
    void hide() override
    {
        std::lock_guard lock(mutex);
        ++hidden;
    }
};

// There is no lock here, unlike in the balloon port: if the notifier called the icon from two
// threads without ordering them, ThreadSanitizer would report `changes`.
struct CountingIcon : messaging::TrayIconPort {
    int changes = 0;
    void add(const QString&) override { ++changes; }
    void setToolTip(const QString&) override { ++changes; }
    void setMenuLabels(const QString&, const QString&) override { ++changes; }
    void remove() override { ++changes; }
};

} // namespace notification_race_test

using namespace notification_race_test;

class NotificationRaceTest : public QObject {
    Q_OBJECT

private slots:
    void eightThreadsOnEntriesFourToNine()
    {
        ChannelMessenger messenger;
        messaging::TrayNotifier notifier;
        auto balloons = std::make_unique<CountingBalloons>();
        // Taken before the `unique_ptr` moves into the notifier, because the final checks still
        // need the counters.
        CountingBalloons* counted = balloons.get();
        notifier.init(nullptr, &messenger, std::make_unique<CountingIcon>(), std::move(balloons));
        messaging::NotificationProvider provider(notifier);
        const MessagingNotification_ProviderTable& table = *provider.table;
        MethodChannel app(QString::fromLatin1(NotificationService::channelName), messenger);
        // A plain int captured by reference, so the handler has to run on this thread or be
        // ordered with it.
        int clicks = 0;
        app.setMethodCallHandler([&](const QString&, const QVariant&) -> QCoro::Task<QVariant> {
            ++clicks;
            co_return QVariant();
        });

        std::atomic<bool> stop{false};
        std::atomic<long> calls{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                // Eight threads share three conversations and two keys, so they collide on the
                // same entries: threads 0, 3 and 6 all use "c0", and the four even ones use "k0".
                const std::string conversation = "c" + std::to_string(t % 3);
                const std::string key = "k" + std::to_string(t % 2);
                // Starting at `t` puts the threads on different entries at first: thread 2 begins
                // with case 2, while threads 0 and 7 both begin with case 0.
                for (long i = t; !stop.load(); ++i) {
                    switch (i % 7) {
                    case 0:
                        // Case 0 sees multiples of 7, so the flag alternates from one visit to the
                        // next: 0 gives 0, 7 gives 1, 14 gives 0.
                        table.show_conversation_balloon(&provider, 0, uint8_t(i % 2), conversation.c_str(), "four");
                        break;
                    case 1:
                        table.show_message_balloon(&provider, conversation.c_str(), "five");
                        break;
                    case 2:
                        table.show_secondary_balloon(&provider, 0, 1, 0, conversation.c_str(), "six");
                        break;
                    case 3:
                        table.show_plain_balloon(&provider, "seven");
                        break;
                    case 4:
                        table.show_mail_balloon(&provider, nullptr, "Subject", conversation.c_str(), key.c_str(),
                                                "eight");
                        break;
                    case 5:
                        table.remove_mail_balloon(&provider, key.c_str());
                        break;
                    default:
                        // The ids are made up from 0 to 49 and not taken from a shown balloon, so
                        // removal may also be asked for ids that are not there.
                        notifier.RemoveBalloon(uint64_t(i % 50));
                        table.remove_conversation_balloon(&provider);
                        table.remove_secondary_balloon(&provider);
                        break;
                    }
                    calls.fetch_add(1);
                }
            });
        }

        QElapsedTimer running;
        running.start();
        for (int round = 0; running.elapsed() < 2000; ++round) {
            const QString open = QStringLiteral("c%1").arg(round % 3);
            // The targets use the workers' own names, "c0" to "c2", so the open target keeps
            // changing between conversations the workers are showing.
            app.invokeMethod(QStringLiteral("setOpenTargets"), QVariantMap{{"conversation", open}, {"email", open}});
            app.invokeMethod(QStringLiteral("configureTray"), QVariantMap{{"tooltip", open}, {"open", open}});
            // The periods 2, 3 and 5 run the three flags through their combinations, repeating
            // after 30 rounds; round 0 stores true, false, true.
            notifier.window().store(round % 2 == 0, round % 3 != 0, round % 5 == 0);
            notifier.balloonClicked();
            notifier.trayHostRestarted();
            // This loop never returns to an event loop, so events queued for this thread are
            // delivered here.
            QCoreApplication::processEvents();
        }
        // Must come before the joins, or the workers would loop forever. The joins in turn come
        // before the first `QVERIFY`, which returns from the function on failure and would destroy
        // threads that are still joinable.
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
        QVERIFY(calls.load() > 1000);
        std::lock_guard lock(counted->mutex);
        QVERIFY(counted->shown > 0);
        qInfo("%ld calls, %d balloons, %d hidden, %d clicks sent", calls.load(), counted->shown, counted->hidden, clicks);
    }
};

MERVANTA_TEST_GUILESS_MAIN(NotificationRaceTest)

#include "tst_notification_race.moc"
