// Attachment bubbles and their transfer progress: the bubble's size and
// icon rules, the progress text from worker reports and hub values, and taps
// on Ann's own uploads in the local core library, which moves files slowly
// here so that a transfer can be caught while it runs.

#include "api/app/app.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/attachments/attachment_progress_hub_calls.h"
#include "api/contacts/user_contact_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/chats/files/states/attachment_bubble_state.h"
#include "app/chats/files/states/attachment_progress.h"
#include "app/chats/files/engine/attachment_sources.h"
#include "app/core/manual_clock.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app_localizations.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace mervanta;

namespace chat_attachments_test {

// The 80 by 40 shape matters: the picture case expects a 250 by 125 bubble from it, since 250 * 40
// / 80 = 125.
QByteArray pngBytes()
{
    QImage image(QSize(80, 40), QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    // QBuffer writes straight into `bytes` through the pointer, so the array must outlive it and
    // holds the whole image once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A stream fed by the test.
template <typename T>
struct FedStream {
    // Each stream handed out shares this state, so an item added here after a consumer has started
    // still reaches it.
    std::shared_ptr<StreamState<T>> state = StreamState<T>::create();
    Stream<T> stream() const { return Stream<T>(state); }
};

} // namespace chat_attachments_test

using namespace chat_attachments_test;

// Qt Test runs the slots in the order they are declared, with initTestCase first and each _data
// slot feeding the slot of the same name. The cases store into one account, so each works on ids
// of its own.
class ChatAttachmentsTest : public QObject {
    Q_OBJECT

private:
    test::OpenAccounts m_people;
    ManualClock m_clock;

    // Built from Ann's session on each call, so her account must be open first; initTestCase sees
    // to that.
    AttachmentList attachments() const { return MessagingCalls::writeOnlyAttachmentList(m_people.session("ann")); }
    // Ann stores `bytes`; the first stored state.
    Attachment::Stored store(const QString& name, const QByteArray& bytes)
    {
        // The save goes on while its stream is let go.
        test::StreamProbe<Attachment> probe(
            AttachmentListCalls::saveBytes(attachments(), name, bytes, EncryptionVersion::scoreV3File));
        // Stored does not mean transferred: the state returned may still be pending, which the tap
        // case relies on. The helper returns a value, so it reports failure by throwing where a
        // slot would use QVERIFY.
        if (!probe.waitLast([](const Attachment& state) { return state.stored() != nullptr; }))
            throw std::runtime_error("not stored");
        return *probe.items().last().stored();
    }
    Attachment::Stored current(const QUuid& id)
    {
        // Reads the list afresh instead of asking a bubble, so a test can tell what was saved from
        // what a bubble shows so far.
        const Attachment state = test::awaitTask(AttachmentListCalls::getById(attachments(), id).first());
        if (!state.stored())
            throw std::runtime_error("not stored");
        return *state.stored();
    }
    std::unique_ptr<AttachmentBubbleState> bubbleOf(const Attachment::Stored& stored)
    {
        auto bubble = std::make_unique<AttachmentBubbleState>();
        bubble->setAttachmentId(stored.id.toString(QUuid::WithoutBraces));
        // No QML engine creates the bubble here, so the completion call is made by hand, after the
        // id is set. The stored state arrives later through the event loop, hence the spin.
        bubble->componentComplete();
        if (!test::spinUntil([&] { return bubble->stored().has_value(); }))
            throw std::runtime_error("no state");
        return bubble;
    }

private slots:
    void initTestCase()
    {
        // 64 KB a second: a megabyte takes its time.
        qputenv("LOCALCORE_TRANSFER_RATE", "65536");
        QVERIFY(m_people.isValid());
        m_people.open("ann");
        const AttachmentList list = attachments();
        // bubbleOf hands its bubbles no list, so this override has to be in place before the first
        // one is made. cleanupTestCase takes it away again.
        AttachmentSources::setForTest(AttachmentSources{list, {}, nullptr, nullptr});
    }
    void cleanupTestCase() { AttachmentSources::setForTest(std::nullopt); }

    void bubbleSizes_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSizeF>("size");
        // A width or height of zero or less gives no ratio to work with, so the bubble falls back
        // to the full square.
        QTest::newRow("no width") << 0.0 << 300.0 << QSizeF(250, 250);
        QTest::newRow("negative") << -4.0 << 300.0 << QSizeF(250, 250);
        QTest::newRow("no height") << 300.0 << 0.0 << QSizeF(250, 250);
        QTest::newRow("square") << 1000.0 << 1000.0 << QSizeF(250, 250);
        // The width is held at 250 and the height follows: 250 * 1000 / 4000 = 62.5.
        QTest::newRow("wide") << 4000.0 << 1000.0 << QSizeF(250, 62.5);
        // Scaling to a height of 250 would give a width of 62.5, which is raised to the minimum of
        // 150.
        QTest::newRow("tall") << 1000.0 << 4000.0 << QSizeF(150, 250);
        // The ratio alone would give a height of 2.5, so the minimum of 50 applies.
        QTest::newRow("strip") << 10000.0 << 100.0 << QSizeF(250, 50);
    }
    void bubbleSizes()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSizeF, size);
        QCOMPARE(AttachmentBubbleState::imageBubbleSize(width, height), size);
    }

    void fileIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("icon");
        QTest::newRow("upper-case archive") << "x.TAR" << false << "icon_compressed";
        QTest::newRow("no dot") << "README" << false << "icon_file";
        // The failed flag wins over the extension: the same name gives icon_pdf when the transfer
        // has not failed.
        QTest::newRow("failed transfer") << "report.pdf" << true << "icon_file";
        QTest::newRow("document") << "report.pdf" << false << "icon_pdf";
        QTest::newRow("sound") << "song.Mp3" << false << "icon_sound";
        QTest::newRow("unknown") << "data.bin" << false << "icon_file";
    }
    void fileIcons()
    {
        QFETCH(QString, name);
        QFETCH(bool, failed);
        QFETCH(QString, icon);
        QCOMPARE(AttachmentBubbleState::attachmentIconName(name, failed), icon);
    }

    void progressMergesWorkersAndHub()
    {
        // Installed before the progress starts, so the time left is measured against a clock that
        // moves only when the test advances it.
        Clock::install(&m_clock);
        const QUuid id = QUuid::createUuid();
        FedStream<int32_t> hub;
        FedStream<AttachmentWorkerState> download;
        FedStream<AttachmentWorkerState> upload;
        SharedStream<AttachmentWorkerState> downloads([&] { return download.stream(); });
        SharedStream<AttachmentWorkerState> uploads([&] { return upload.stream(); });
        // Declared after the streams it is given by pointer and reference, so it is destroyed
        // before them.
        AttachmentProgress progress;
        progress.setAttachmentId(id.toString());
        progress.setTotal(5242880);
        progress.start({attachments(), [&](const QUuid&) { return hub.stream(); }, &downloads, &uploads});
        QCOMPARE(progress.text(), QStringLiteral("0 B / 5.0 MB (0%)"));

        // Other attachments' entries and empty totals are passed over.
        AttachmentWorkerState state;
        // The two entries to be skipped come first, so taking the first entry, or the first with a
        // total, would fail. The third gives 1258291 / 1048576 = 1.2 MB and 1258291 / 5242880 =
        // 24%.
        state.processing << AttachmentProcessing{10, 0, {}, id, "a"}
                         << AttachmentProcessing{99, 100, {}, QUuid::createUuid(), "b"}
                         << AttachmentProcessing{1258291, 5242880, {}, id, "a"};
        upload.state->addItem(state);
        QVERIFY(test::spinUntil([&] { return progress.snapshot().bytes.has_value(); }));
        QCOMPARE(progress.text(), QStringLiteral("1.2 MB / 5.0 MB (24%)"));
        QVERIFY(!AttachmentProgress::attachmentTransferFinished(id));

        // The hub moves the fraction and keeps the bytes.
        hub.state->addItem(500);
        QVERIFY(test::spinUntil([&] { return progress.fraction() == 0.5; }));
        QCOMPARE(progress.text(), QStringLiteral("1.2 MB / 5.0 MB (50%)"));

        // A finish ahead prefixes the time left.
        state.processing = {AttachmentProcessing{1258291, 5242880, m_clock.now().addSecs(42), id, "a"}};
        download.state->addItem(state);
        QVERIFY(test::spinUntil([&] { return progress.snapshot().finish.has_value(); }));
        QCOMPARE(progress.text(), QStringLiteral("00:42 left \u2022 1.2 MB / 5.0 MB (24%)"));
        QCOMPARE(progress.multiLineText(), QStringLiteral("00:42 left\n1.2 MB / 5.0 MB (24%)"));
        // The finish is now one second in the past. No new report comes in, so the text must
        // compare it with the clock when it is read.
        m_clock.advance(std::chrono::seconds(43));
        QCOMPARE(progress.text(), QStringLiteral("1.2 MB / 5.0 MB (24%)"));

        // Above 1000 thousandths is done: the size alone.
        hub.state->addItem(1200);
        QVERIFY(test::spinUntil([&] { return progress.fraction() == 1.0; }));
        QCOMPARE(progress.text(), QStringLiteral("5 MB"));
        // The finished mark is looked up by id without an instance, so other objects for the same
        // attachment can see it.
        QVERIFY(AttachmentProgress::attachmentTransferFinished(id));
        Clock::install(nullptr);
    }

    void tapsPauseAndResumeARunningTransfer()
    {
        // Two megabytes at 65536 bytes a second take about 32 seconds, long enough for the taps to
        // meet a running transfer.
        const Attachment::Stored stored = store(QStringLiteral("big.bin"), QByteArray(2 * 1024 * 1024, 'x'));
        QVERIFY(std::holds_alternative<CompletionStatus::Pending>(stored.completion.value));
        std::unique_ptr<AttachmentBubbleState> bubble = bubbleOf(stored);
        QVERIFY(bubble->fileBubble());
        QVERIFY(bubble->transferPending());

        test::awaitTask(bubble->handleTap());
        QVERIFY(current(stored.id).paused);
        // The list is already paused at this point; the bubble learns of it through its own
        // updates, so it needs a spin.
        QVERIFY(test::spinUntil([&] { return bubble->paused(); }));
        test::awaitTask(bubble->handleTap());
        QVERIFY(!current(stored.id).paused);

        // Once its last fraction is 1 nothing is paused any more.
        AttachmentProgress done;
        done.setAttachmentId(stored.id.toString());
        done.report(1.0, std::nullopt, std::nullopt);
        QVERIFY(test::spinUntil([&] { return !bubble->paused(); }));
        test::awaitTask(bubble->handleTap());
        // A pause that must not happen cannot be waited for, so a wrongly sent one gets 100 ms to
        // reach the list before the check.
        QTest::qWait(100);
        QVERIFY(!current(stored.id).paused);
    }

    void bubblesFollowTheAttachmentsType()
    {
        const Attachment::Stored picture = store(QStringLiteral("view.png"), pngBytes());
        std::unique_ptr<AttachmentBubbleState> image = bubbleOf(picture);
        QVERIFY(image->picture());
        QVERIFY(!image->isVideo());
        QCOMPARE(QSizeF(image->bubbleWidth(), image->bubbleHeight()), QSizeF(250, 125));
        // The thumbnail may come after the stored state that bubbleOf waits for.
        QVERIFY(test::spinUntil([&] { return !image->thumbnail().isEmpty(); }));

        // A voice note's name wins over its picture type.
        std::unique_ptr<AttachmentBubbleState> voice = bubbleOf(store(QStringLiteral("VN_note.png"), pngBytes()));
        QCOMPARE(voice->kind(), int(AttachmentBubbleState::audio));
        QVERIFY(voice->fileBubble());

        std::unique_ptr<AttachmentBubbleState> text = bubbleOf(store(QStringLiteral("notes.txt"), "n"));
        QCOMPARE(text->kind(), int(AttachmentBubbleState::file));
        QCOMPARE(text->iconName(), QStringLiteral("icon_file"));

        // An id nobody stored reads as absent.
        AttachmentBubbleState absent;
        // With no id set, the given media size alone shapes the placeholder, by the same rule as
        // the "wide" row.
        absent.setMediaWidth(4000);
        absent.setMediaHeight(1000);
        QVERIFY(absent.placeholder());
        QCOMPARE(QSizeF(absent.bubbleWidth(), absent.bubbleHeight()), QSizeF(250, 62.5));
        // bubbleOf cannot be used here: it waits for a stored state and would throw for an id that
        // has none.
        absent.setAttachmentId(QUuid::createUuid().toString());
        absent.componentComplete();
        QVERIFY(test::spinUntil([&] { return absent.textual(); }));
        QCOMPARE(absent.stateText(), QStringLiteral("Attachment: Absent"));
    }
};

MERVANTA_TEST_MAIN(ChatAttachmentsTest)
#include "tst_chat_attachments.moc"
