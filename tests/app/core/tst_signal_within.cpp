#include "app/core/signal_within.h"
#include "tests/support/test_registry.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <memory>

using namespace mervanta;
using namespace std::chrono_literals;

namespace signal_within_test {

class Emitter : public QObject {
    Q_OBJECT
signals:
    void fired(int value);
};

// Waits once and counts how often the coroutine went on.
QCoro::Task<bool> waitOnce(Emitter* emitter, std::chrono::milliseconds timeout, int* resumed)
{
    const bool signalled = co_await signalWithin(emitter, &Emitter::fired, timeout);
    ++*resumed;
    co_return signalled;
}

} // namespace signal_within_test

using signal_within_test::Emitter;
using signal_within_test::waitOnce;

class SignalWithinTest : public QObject {
    Q_OBJECT

private slots:
    // The signal before the timeout, the timeout without a signal, and an
    // emitter that is gone before it signals: each resumes the waiter once,
    // true only for the signal.
    void signalOrTimeout()
    {
        Emitter emitter;
        int resumed = 0;
        QTimer::singleShot(20, &emitter, [&] { emit emitter.fired(1); });
        QVERIFY(QCoro::waitFor(waitOnce(&emitter, 5s, &resumed)));

        QElapsedTimer waited;
        waited.start();
        QVERIFY(!QCoro::waitFor(waitOnce(&emitter, 50ms, &resumed)));
        QVERIFY(waited.elapsed() >= 45);

        auto* going = new Emitter;
        QTimer::singleShot(10, going, [going] { delete going; });
        QVERIFY(!QCoro::waitFor(waitOnce(going, 100ms, &resumed)));

        // Already gone: nothing to wait for.
        QPointer<Emitter> gone;
        QVERIFY(!QCoro::waitFor(waitOnce(gone.data(), 5s, &resumed)));
        QCOMPARE(resumed, 4);
    }

    // The signal and the timeout in one turn of the event loop: a timer due
    // just before the wait's own emits the signal, and both are overdue when
    // the loop next runs. The waiter goes on once, with the signal; later
    // signals reach nothing. (A waiter whose delivery of the signal was
    // queued would be resumed by its timeout first and its queued delivery
    // would then run on the freed awaiter.)
    void signalAndTimeoutInOneTurn()
    {
        for (int round = 0; round < 20; ++round) {
            auto emitter = std::make_unique<Emitter>();
            int resumed = 0;
            bool signalled = false;
            bool done = false;
            QTimer::singleShot(1, emitter.get(), [&] { emit emitter->fired(1); });
            // The coroutine reads its captures through the closure, which
            // must outlive it: a named closure, not a temporary that goes at
            // the end of the statement that starts the coroutine.
            const auto wait = [&]() -> QCoro::Task<void> {
                signalled = co_await waitOnce(emitter.get(), 1ms, &resumed);
                done = true;
            };
            auto task = wait();
            QThread::msleep(10);
            QTRY_VERIFY(done);
            emit emitter->fired(2);
            QTest::qWait(5);
            QCOMPARE(resumed, 1);
            QVERIFY(signalled);
        }
    }

    // A signal from another thread reaches the waiter on its own thread.
    void signalFromAnotherThread()
    {
        Emitter emitter;
        int resumed = 0;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            QThread::msleep(20);
            emit emitter.fired(3);
        }));
        thread->start();
        QVERIFY(QCoro::waitFor(waitOnce(&emitter, 5s, &resumed)));
        thread->wait();
        QCOMPARE(resumed, 1);
    }
};

MERVANTA_TEST_MAIN(SignalWithinTest)
#include "tst_signal_within.moc"
