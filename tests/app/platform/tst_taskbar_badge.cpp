// The taskbar badge: the send loop against a host handler that answers when
// the test says so, and the badge picture.

#include "api/async/completer.h"
#include "app/core/channel_messenger.h"
#include "app/core/method_channel.h"
#include "app/platform/badge_image.h"
#include "app/platform/taskbar_badge.h"
#include "tests/support/await_task.h"
#include "tests/support/test_registry.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace mervanta;
using mervanta::test::spinUntil;

namespace {

// The host's end of the badge channel: records every call and answers it
// when the test completes it (or at once in auto mode).
class BadgeHost {
public:
    // The completer is shared between this record and the handler's reply, so a test can settle a
    // call long after the handler has returned its task.
    struct Call {
        QString method;
        QVariantMap arguments;
        std::shared_ptr<Completer<QVariant>> answer;
    };

    explicit BadgeHost(ChannelMessenger& messenger) : m_channel(QLatin1String(TaskbarBadge::channelName), messenger, ChannelMessenger::Side::Host)
    {
        // The handler captures this and appends to calls, so it must not stay registered on the
        // messenger once the host is gone; the destructor takes it off.
        m_channel.setMethodCallHandler([this](const QString& method, const QVariant& arguments) -> QCoro::Task<QVariant> {
                auto answer = Completer<QVariant>::create();
                calls.append({method, arguments.toMap(), answer});
                // In auto mode the answer is completed before wait() is asked for, so the
                // completer has to keep a result for a waiter that comes later.
                if (autoAnswer)
                    answer->complete(QVariant());
                return answer->wait();
            });
    }

    // The index is the position in calls, in order of arrival from 0. The call must have arrived
    // already, so a test waits for calls to grow before it answers a follow-up send.
    void answer(int index) { calls[index].answer->complete(QVariant()); }
    void fail(int index)
    {
        calls[index].answer->fail(std::make_exception_ptr(std::runtime_error("bad_args: Invalid badge image")));
    }
    QStringList summary() const
    {
        QStringList lines;
        // A call reads as its method and description, as in "set 5". A "clear" carries no
        // description, so the missing argument gives an empty string and trimmed() removes the
        // blank left after the method.
        for (const Call& call : calls)
            lines << (call.method + QLatin1Char(' ') + call.arguments.value(QStringLiteral("description")).toString()).trimmed();
        return lines;
    }

    // The messenger belongs to the test class and outlives this host. Without this step the next
    // call on the channel would run a handler whose captured host no longer exists.
    ~BadgeHost() { m_channel.setMethodCallHandler(nullptr); }

    QList<Call> calls;
    bool autoAnswer = false;

private:
    MethodChannel m_channel;
};

// Returns the smallest rectangle around the near-white pixels. The disc colour D32F2F has red 211
// but green and blue 47, so it fails the threshold of 200, as do transparent pixels, which read as
// black. A half-covered glyph edge has a green of about 151 and is left out too, so the result can
// be slightly smaller than the glyphs. Without ink the rectangle stays null.
QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

} // namespace

class TaskbarBadgeTest : public QObject {
    Q_OBJECT

private:
    ChannelMessenger m_messenger;

    // The side is left at its default here, while BadgeHost asks for the Host side of the same
    // channel name.
    MethodChannel channel() { return MethodChannel(QLatin1String(TaskbarBadge::channelName), m_messenger); }

private slots:
    // Counts asked for while a send is outstanding fold into the latest.
    void onlyTheLatestCountFollowsAnOutstandingSend()
    {
        BadgeHost host(m_messenger);
        TaskbarBadge badge(channel());
        auto first = badge.update(5);
        // The send has to start inside update() itself: the sending flag and the host's record are
        // both checked before the event loop gets a turn.
        QVERIFY(badge.sending());
        auto second = badge.update(7);
        auto third = badge.update(9);
        // These two updates finish at once because they leave just a wanted count behind; the
        // first task does the sending.
        QVERIFY(second.isReady());
        QVERIFY(third.isReady());
        QCOMPARE(host.summary(), QStringList{"set 5"});
        host.answer(0);
        // The follow-up send starts once the reply has travelled back to the badge, which may take
        // turns of the event loop. The count 7 was overwritten by 9 before that, so it is not
        // sent.
        QVERIFY(spinUntil([&] { return host.calls.size() == 2; }));
        QCOMPARE(host.summary(), (QStringList{"set 5", "set 9"}));
        host.answer(1);
        // The first task covers the follow-up send as well, so it is awaited after both calls are
        // answered; awaiting it earlier would wait for a reply that nobody gives.
        mervanta::test::awaitTask(std::move(first));
        QCOMPARE(host.calls.size(), 2);
        QCOMPARE(badge.sentCount(), 9);
        QVERIFY(!badge.sending());
    }

    void zeroClearsAndRepeatsSendNothing()
    {
        BadgeHost host(m_messenger);
        host.autoAnswer = true;
        TaskbarBadge badge(channel());
        mervanta::test::awaitTask(badge.update(0)); // nothing shown yet: nothing to clear
        mervanta::test::awaitTask(badge.update(3));
        mervanta::test::awaitTask(badge.update(3));
        mervanta::test::awaitTask(badge.update(0));
        // The four updates 0, 3, 3, 0 make two calls: the first 0 and the second 3 equal the count
        // already sent.
        QCOMPARE(host.summary(), (QStringList{"set 3", "clear"}));
        QVERIFY(host.calls[1].arguments.isEmpty());
    }

    // A failed send stops the loop without recording the count; the next
    // update sends the same count again.
    void failedSendStopsTheLoopAndIsRetried()
    {
        BadgeHost host(m_messenger);
        TaskbarBadge badge(channel());
        auto first = badge.update(4);
        auto second = badge.update(6);
        // The count 6 was asked for while 4 was outstanding. The failure drops it as well, so no
        // "set 6" follows.
        host.fail(0);
        mervanta::test::awaitTask(std::move(first));
        QCOMPARE(host.summary(), QStringList{"set 4"});
        // The recorded count is still 0, so the update to 4 below differs from it and is sent
        // again.
        QCOMPARE(badge.sentCount(), 0);
        QVERIFY(!badge.sending());

        host.autoAnswer = true;
        mervanta::test::awaitTask(badge.update(4));
        QCOMPARE(host.summary(), (QStringList{"set 4", "set 4"}));
        QCOMPARE(badge.sentCount(), 4);
    }

    void noHostStopsTheLoopQuietly()
    {
        // No handler is registered on this messenger, so the call has nobody to answer it. The
        // update must still finish without throwing, and the count stays unrecorded.
        ChannelMessenger empty;
        TaskbarBadge badge(MethodChannel(QLatin1String(TaskbarBadge::channelName), empty));
        mervanta::test::awaitTask(badge.update(2));
        QCOMPARE(badge.sentCount(), 0);
        QVERIFY(!badge.sending());
    }

    void setCarriesTheImage()
    {
        BadgeHost host(m_messenger);
        host.autoAnswer = true;
        TaskbarBadge badge(channel());
        mervanta::test::awaitTask(badge.update(100));
        // value(0) gives an empty call if nothing was sent, so a missing send shows up as a failed
        // comparison and not as an index out of range.
        const QVariantMap arguments = host.calls.value(0).arguments;
        QCOMPARE(arguments.value("width").toInt(), 32);
        QCOMPARE(arguments.value("height").toInt(), 32);
        QCOMPARE(arguments.value("description").toString(), QStringLiteral("99+"));
        QCOMPARE(arguments.value("pixels").toByteArray(), BadgeImage::rgbaPixels(QStringLiteral("99+")));
        // 32 by 32 pixels at 4 bytes each make 4096 bytes.
        QCOMPARE(arguments.value("pixels").toByteArray().size(), 4096);
    }

    void textAndFontSize_data()
    {
        // The size depends on the length of the text: 22 for one character, 18 for two, 13 for
        // three. The rows 99 and 100 sit on either side of the change to "99+".
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fontSize");
        QTest::newRow("1") << 1 << "1" << 22;
        QTest::newRow("7") << 7 << "7" << 22;
        QTest::newRow("10") << 10 << "10" << 18;
        QTest::newRow("99") << 99 << "99" << 18;
        QTest::newRow("100") << 100 << "99+" << 13;
        QTest::newRow("12345") << 12345 << "99+" << 13;
    }

    // The text and its size, and the picture drawn with them: a red disc on
    // a transparent square, white ink as high as the text's glyphs at that
    // size, centred across.
    void textAndFontSize()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(int, fontSize);
        QCOMPARE(TaskbarBadge::textFor(count), text);
        QCOMPARE(BadgeImage::fontPixelSize(text), fontSize);

        const QImage image = BadgeImage::render(text);
        QCOMPARE(image.size(), QSize(32, 32));
        QCOMPARE(image.format(), QImage::Format_RGBA8888);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(31, 31).alpha(), 0);
        // Both points lie inside the disc, near its top and left edges and away from the text, so
        // they show the plain opaque colour.
        QCOMPARE(image.pixel(16, 2), QRgb(0xFFD32F2F));
        QCOMPARE(image.pixel(2, 16), QRgb(0xFFD32F2F));

        QFont font = QGuiApplication::font();
        font.setPixelSize(fontSize);
        font.setWeight(QFont::Bold);
        const QRectF glyphs = QFontMetricsF(font).tightBoundingRect(text);
        const QRect ink = inkBounds(image);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(qAbs(ink.height() - glyphs.height()) <= 2,
                 qPrintable(QStringLiteral("ink %1 px high, glyphs %2").arg(ink.height()).arg(glyphs.height())));
        // QRect::right() is the last column inside the rectangle, so 1 is added to get the outer
        // edge. Ink from column 10 to 21 gives (10 + 21 + 1) / 2 = 16, the middle of the square.
        QVERIFY2(qAbs((ink.left() + ink.right() + 1) / 2.0 - 16) <= 2.0,
                 qPrintable(QStringLiteral("ink from %1 to %2").arg(ink.left()).arg(ink.right())));
    }

    // Straight alpha: an antialiased edge pixel keeps the disc's colour at
    // partial alpha instead of a darkened premultiplied one.
    void pixelsAreStraightRgba()
    {
        const QByteArray pixels = BadgeImage::rgbaPixels(QStringLiteral("5"));
        const QImage image = BadgeImage::render(QStringLiteral("5"));
        // Pixels are stored row by row, so index 33 is x 1, y 1 and its bytes start at 132, red
        // first and alpha last.
        for (int i = 0; i < 32 * 32; ++i) {
            const QColor c = image.pixelColor(i % 32, i / 32);
            QCOMPARE(quint8(pixels[i * 4]), quint8(c.red()));
            QCOMPARE(quint8(pixels[i * 4 + 3]), quint8(c.alpha()));
        }
        int edges = 0;
        for (int i = 0; i < 32 * 32; ++i) {
            const QColor c = image.pixelColor(i % 32, i / 32);
            // This picks partly covered pixels of the disc's rim; the limit on green keeps out the
            // white ink. At alpha 128 a premultiplied red would be about 106 instead of 211, far
            // outside the tolerance of 4. Very faint pixels are skipped because rounding distorts
            // their colour more.
            if (c.alpha() >= 64 && c.alpha() < 255 && c.green() < 100) {
                ++edges;
                QVERIFY2(qAbs(c.red() - 0xD3) <= 4, qPrintable(QString::number(c.red())));
            }
        }
        // Without a single rim pixel the loop above would pass having checked nothing.
        QVERIFY(edges > 0);
    }
};

// The test reads the application font and measures text, which needs a QGuiApplication, so the
// guiless variant would not do.
MERVANTA_TEST_MAIN(TaskbarBadgeTest)
#include "tst_taskbar_badge.moc"
