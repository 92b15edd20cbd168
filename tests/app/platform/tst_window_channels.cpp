// The window channels between the engines of the process: requests reach
// the other end's handler as events, in the order they were sent, with
// their answers and failures; only the channel codec's values travel; an
// end without a handler, or one that has gone, fails the call; and nothing
// outside the process can reach a channel (no file, socket or pipe is
// opened for one).

#include "app/platform/in_process_window_channels.h"
#include "app/platform/platform_error.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <stdexcept>
#include <vector>

using namespace mervanta;

namespace window_channels_test {

void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// What a handler saw, in order.
struct Seen {
    QStringList methods;
    QVariantList arguments;
};

WindowChannel::Handler recorder(std::shared_ptr<Seen> seen, QVariant answer = {})
{
    return [seen, answer](QString method, QVariant argument) -> QCoro::Task<QVariant> {
        seen->methods << method;
        seen->arguments << argument;
        co_return answer;
    };
}

// The process's open file descriptors (files, sockets, pipes).
QStringList openDescriptors()
{
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        targets << QFile::symLinkTarget(fds.filePath(entry));
    targets.sort();
    return targets;
}

class WindowChannelsTest : public QObject {
    Q_OBJECT

private slots:
    // Both directions, in order, each answered; the handler runs as an
    // event, never inside the caller's own call.
    void requestsArriveInOrderAsEventsWithTheirAnswers()
    {
        InProcessWindowChannels channels;
        auto main = channels.mainEnd(QStringLiteral("mail_compose/a"));
        auto window = channels.windowEnd(QStringLiteral("mail_compose/a"));
        auto atMain = std::make_shared<Seen>();
        auto atWindow = std::make_shared<Seen>();
        main->setHandler(recorder(atMain, QStringLiteral("from main")));
        window->setHandler(recorder(atWindow, QVariantMap{{"ok", true}}));

        std::vector<QCoro::Task<QVariant>> calls;
        for (int i = 0; i < 5; ++i)
            calls.push_back(window->invoke(QStringLiteral("delta"), i));
        QVERIFY(atMain->methods.isEmpty());
        for (auto& call : calls)
            QCOMPARE(test::awaitTask(std::move(call)), QVariant(QStringLiteral("from main")));
        QCOMPARE(atMain->arguments, (QVariantList{0, 1, 2, 3, 4}));

        const QVariant answer = test::awaitTask(main->invoke(QStringLiteral("status"), QVariantMap{{"saved", true}}));
        QCOMPARE(answer, QVariant(QVariantMap{{"ok", true}}));
        QCOMPARE(atWindow->methods, QStringList{"status"});
        QCOMPARE(main->name(), QStringLiteral("mail_compose/a"));
    }

    void onlyTheCodecsValuesTravel_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("carried");
        QTest::newRow("null") << QVariant::fromValue(nullptr) << true;
        QTest::newRow("none") << QVariant() << true;
        QTest::newRow("bool") << QVariant(true) << true;
        QTest::newRow("int") << QVariant(7) << true;
        QTest::newRow("int64") << QVariant(qint64(1) << 40) << true;
        QTest::newRow("double") << QVariant(1.5) << true;
        QTest::newRow("string") << QVariant(QStringLiteral("x")) << true;
        QTest::newRow("nested list and map")
            << QVariant(QVariantList{1, QVariantMap{{"to", QStringList{"a@x.org"}}, {"n", QVariant::fromValue(nullptr)}}})
            << true;
        QTest::newRow("object") << QVariant::fromValue(static_cast<QObject*>(this)) << false;
        QTest::newRow("date") << QVariant(QDateTime::currentDateTimeUtc()) << false;
        QTest::newRow("bytes") << QVariant(QByteArray("raw")) << false;
        QTest::newRow("url in a map") << QVariant(QVariantMap{{"u", QUrl(QStringLiteral("file:///etc"))}}) << false;
        QTest::newRow("hash") << QVariant(QVariantHash{{"a", 1}}) << false;
    }
    void onlyTheCodecsValuesTravel()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, carried);
        InProcessWindowChannels channels;
        auto main = channels.mainEnd(QStringLiteral("c"));
        auto window = channels.windowEnd(QStringLiteral("c"));
        auto seen = std::make_shared<Seen>();
        window->setHandler(recorder(seen));
        bool refused = false;
        try {
            test::awaitTask(main->invoke(QStringLiteral("m"), value));
        } catch (const PlatformError&) {
            refused = true;
        }
        QCOMPARE(refused, !carried);
        QCOMPARE(seen->methods.size(), carried ? 1 : 0);

        // The same for an answer.
        window->setHandler(recorder(seen, value));
        refused = false;
        try {
            test::awaitTask(main->invoke(QStringLiteral("m"), {}));
        } catch (const PlatformError&) {
            refused = true;
        }
        QCOMPARE(refused, !carried);
    }

    // No handler, a handler that fails, and an end that went with its
    // engine: the call fails each time.
    void callsFailWithoutAHandlerOrAnOtherEnd()
    {
        InProcessWindowChannels channels;
        auto main = channels.mainEnd(QStringLiteral("c"));
        auto window = channels.windowEnd(QStringLiteral("c"));
        QVERIFY_THROWS_EXCEPTION(PlatformError, test::awaitTask(main->invoke(QStringLiteral("ready"), {})));

        window->setHandler([](QString method, QVariant) -> QCoro::Task<QVariant> {
            throw std::runtime_error("not implemented: " + method.toStdString());
            co_return QVariant();
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::awaitTask(main->invoke(QStringLiteral("other"), {})));

        window->setHandler(recorder(std::make_shared<Seen>()));
        // Sent, then the window's engine goes before the request is handled.
        QCoro::Task<QVariant> pending = main->invoke(QStringLiteral("status"), {});
        window.reset();
        QVERIFY_THROWS_EXCEPTION(PlatformError, test::awaitTask(std::move(pending)));
        QVERIFY_THROWS_EXCEPTION(PlatformError, test::awaitTask(main->invoke(QStringLiteral("status"), {})));
    }

    // Two channels of different names do not meet; a name asked for again
    // while one end lives is the same channel.
    void channelsAreKeptApartByName()
    {
        InProcessWindowChannels channels;
        auto mainA = channels.mainEnd(QStringLiteral("a"));
        auto windowB = channels.windowEnd(QStringLiteral("b"));
        windowB->setHandler(recorder(std::make_shared<Seen>()));
        QVERIFY_THROWS_EXCEPTION(PlatformError, test::awaitTask(mainA->invoke(QStringLiteral("m"), {})));
        auto windowA = channels.windowEnd(QStringLiteral("a"));
        auto seen = std::make_shared<Seen>();
        windowA->setHandler(recorder(seen));
        test::awaitTask(mainA->invoke(QStringLiteral("m"), {}));
        QCOMPARE(seen->methods, QStringList{"m"});
    }

    // Nothing outside the process can reach a channel: making channels and
    // exchanging requests opens no file, socket or pipe.
    void noFileOrSocketIsOpenedForAChannel()
    {
        settle();
        const QStringList before = openDescriptors();
        QVERIFY(!before.isEmpty());
        {
            InProcessWindowChannels channels;
            auto main = channels.mainEnd(QStringLiteral("mail_compose/f"));
            auto window = channels.windowEnd(QStringLiteral("mail_compose/f"));
            auto seen = std::make_shared<Seen>();
            window->setHandler(recorder(seen, QStringLiteral("ok")));
            main->setHandler(recorder(seen, QStringLiteral("ok")));
            for (int i = 0; i < 50; ++i) {
                test::awaitTask(main->invoke(QStringLiteral("delta"), QVariantMap{{"delta", "[]"}, {"length", i}}));
                test::awaitTask(window->invoke(QStringLiteral("fields"), QVariantMap{{"topic", "x"}}));
            }
            QCOMPARE(seen->methods.size(), 100);
            QCOMPARE(openDescriptors(), before);
        }
        QCOMPARE(openDescriptors(), before);
    }
};

} // namespace window_channels_test

using window_channels_test::WindowChannelsTest;
MERVANTA_TEST_GUILESS_MAIN(WindowChannelsTest)
#include "tst_window_channels.moc"
