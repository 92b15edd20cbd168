// The picture and video confirmation pages' state: HD and the compress
// flag, a send that completes (file deleted, page closed) or throws (page
// and file kept), Back (file deleted, the camera for the same contact
// without reply target), a page without a contact, and the log events.

#include "api/async/completer.h"
#include "app/chats/capture/engine/capture_extras.h"
#include "app/chats/capture/states/confirm_media_state.h"
#include "app/core/core_service.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "tests/support/await_task.h"
#include "tests/support/core_event_log.h"
#include "tests/support/event_recorder.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_uids.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace mervanta;
using ConfirmKind = ConfirmMediaState::Kind;

namespace chat_confirm_test {

struct SentFile {
    StagedFile file;
    Uid contact;
    std::optional<ConversationItem> replyTo;
};

// A send that records its calls and ends as the test says.
struct ScriptedSend {
    QList<SentFile> calls;
    bool fail = false;
    std::shared_ptr<Completer<bool>> held;

    ConfirmMediaState::Send send()
    {
        return [this](StagedFile file, Uid contact, std::optional<ConversationItem> replyTo) -> QCoro::Task<void> {
            calls.append(SentFile{file, contact, replyTo});
            if (held)
                co_await held->wait();
            if (fail)
                throw std::runtime_error("the core refused the file");
        };
    }
};

ConversationItem replyItem()
{
    ConversationItem item;
    item.id = QUuid::createUuid();
    return item;
}

} // namespace chat_confirm_test

using chat_confirm_test::replyItem;
using chat_confirm_test::ScriptedSend;

class ChatConfirmTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    int m_files = 0;

    QString capturedFile()
    {
        const QString path = m_folder.filePath(QStringLiteral("capture%1.jpg").arg(++m_files));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("jpeg bytes");
        return path;
    }
    Uid contact() const { return *Uid::parse(test::kUidA); }

private slots:
    // Identifiers are read by the core library.
    void initTestCase() { test::CoreEventLog::start(); }
    void init() { CoreService::instance().resetForTest(); }

    // HD is on at first: the file goes unchanged; one tap turns compression
    // on and the icon grey. A completed send deletes the file and closes
    // the page, with the sending state shown while it runs.
    void sendCompletes_data()
    {
        QTest::addColumn<ConfirmKind>("kind");
        QTest::addColumn<bool>("tapHd");
        QTest::addColumn<QString>("event");
        QTest::newRow("picture, HD") << ConfirmKind::Image << false << "image_send_confirmed";
        QTest::newRow("picture, compressed") << ConfirmKind::Image << true << "image_send_confirmed";
        QTest::newRow("video, HD") << ConfirmKind::Video << false << "video_send_confirmed";
        QTest::newRow("video, compressed") << ConfirmKind::Video << true << "video_send_confirmed";
    }
    void sendCompletes()
    {
        QFETCH(ConfirmKind, kind);
        QFETCH(bool, tapHd);
        QFETCH(QString, event);
        test::EventRecorder log;
        ScriptedSend script;
        script.held = Completer<bool>::create();
        ConfirmMediaState page;
        page.setKind(kind);
        page.setSend(script.send());
        const QString file = capturedFile();
        const ConversationItem reply = replyItem();
        page.setPage(file, contact(), reply);
        QVERIFY(page.hd());
        QCOMPARE(page.hdIconColor().rgba(), 0xFFEB6212u);
        if (tapHd) {
            page.toggleHd();
            QVERIFY(!page.hd());
            QCOMPARE(page.hdIconColor().rgba(), 0xFF81807Fu);
        }
        QSignalSpy closed(&page, &ConfirmMediaState::closed);
        page.send();
        QVERIFY(page.sending());
        QCOMPARE(log.names(), QStringList{event});
        QCOMPARE(log.events.first().category, LogCategory::messageEvent);
        QCOMPARE(log.events.first().screen,
                 std::optional<QString>(kind == ConfirmKind::Image ? "confirm_image" : "confirm_video"));
        QCOMPARE(script.calls.size(), 1);
        QCOMPARE(script.calls.first().file, (StagedFile{file, tapHd}));
        QCOMPARE(script.calls.first().contact, contact());
        QCOMPARE(script.calls.first().replyTo->id, reply.id);
        QVERIFY(QFile::exists(file));
        script.held->complete(true);
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(!page.sending());
        QTRY_VERIFY(!QFile::exists(file));
    }

    // A send that throws keeps the page, the file and the HD choice, and
    // the failure goes on to the caller.
    void sendThatThrowsKeepsPageAndFile()
    {
        ScriptedSend script;
        script.fail = true;
        ConfirmMediaState page;
        page.setSend(script.send());
        const QString file = capturedFile();
        page.setPage(file, contact(), std::nullopt);
        page.toggleHd();
        QSignalSpy closed(&page, &ConfirmMediaState::closed);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::awaitTask(page.sendFile()));
        QVERIFY(!page.sending());
        QVERIFY(!page.hd());
        QCOMPARE(closed.size(), 0);
        QTest::qWait(50);
        QVERIFY(QFile::exists(file));
        // The user may send again.
        script.fail = false;
        test::awaitTask(page.sendFile());
        QCOMPARE(script.calls.size(), 2);
        QCOMPARE(closed.size(), 1);
    }

    // Back deletes the file and puts the camera page for the same contact,
    // without reply target, in the page's place; without a contact the
    // camera opens without one, and Send neither sends nor deletes.
    void backOpensTheCamera_data()
    {
        QTest::addColumn<ConfirmKind>("kind");
        QTest::addColumn<bool>("withContact");
        QTest::addColumn<QString>("event");
        QTest::newRow("picture") << ConfirmKind::Image << true << "image_send_cancelled";
        QTest::newRow("video") << ConfirmKind::Video << true << "video_send_cancelled";
        QTest::newRow("picture without contact") << ConfirmKind::Image << false << "image_send_cancelled";
        QTest::newRow("video without contact") << ConfirmKind::Video << false << "video_send_cancelled";
    }
    void backOpensTheCamera()
    {
        QFETCH(ConfirmKind, kind);
        QFETCH(bool, withContact);
        QFETCH(QString, event);
        AppRouter router;
        router.setUidCheck([](const QString& text) { return Uid::parse(text).has_value(); });
        router.go(QStringLiteral("/conversations/") + test::kUidA);
        const QString kindPath = kind == ConfirmKind::Image ? "/confirm-image" : "/confirm-video";
        const QString file = capturedFile();
        const std::optional<ConversationItem> reply = replyItem();
        router.push(withContact ? kindPath + "/" + test::kUidA : kindPath,
                    QVariant::fromValue(ConfirmMediaExtra{file, reply}));
        RoutePage* confirm = router.rootNavigator()->topPage();
        QCOMPARE(confirm->error(), QString());

        test::EventRecorder log;
        ScriptedSend script;
        ConfirmMediaState page;
        page.setSend(script.send());
        page.setKind(kind);
        page.setRoute(confirm);
        QCOMPARE(page.canSend(), withContact);
        QCOMPARE(page.filePath(), file);
        if (!withContact) {
            test::awaitTask(page.sendFile());
            QVERIFY(script.calls.isEmpty());
            QVERIFY(QFile::exists(file));
            log.events.clear();
        }
        page.back();
        QCOMPARE(log.names(), QStringList{event});
        const QString camera = withContact ? "/camera/" + test::kUidA : QStringLiteral("/camera");
        RoutePage* top = router.rootNavigator()->topPage();
        QCOMPARE(top->location(), camera);
        QCOMPARE(router.rootNavigator()->pages().size(), 2);
        QVERIFY(top->extra().canConvert<CameraExtra>());
        QVERIFY(!top->extra().value<CameraExtra>().replyTo.has_value());
        QTRY_VERIFY(!QFile::exists(file));
    }

    // The reply target of "/confirm-…/:contactUid" reaches the send.
    void routeReplyTargetIsSent()
    {
        AppRouter router;
        router.setUidCheck([](const QString& text) { return Uid::parse(text).has_value(); });
        router.go(QStringLiteral("/conversations"));
        const ConversationItem reply = replyItem();
        router.push("/confirm-image/" + test::kUidA, QVariant::fromValue(ConfirmMediaExtra{capturedFile(), reply}));
        ScriptedSend script;
        ConfirmMediaState page;
        page.setSend(script.send());
        page.setRoute(router.rootNavigator()->topPage());
        test::awaitTask(page.sendFile());
        QCOMPARE(script.calls.size(), 1);
        QCOMPARE(script.calls.first().replyTo->id, reply.id);
        // The page closed: the chats are shown again.
        QCOMPARE(router.rootNavigator()->pages().size(), 1);
    }
};

MERVANTA_TEST_MAIN(ChatConfirmTest)
#include "tst_chat_confirm.moc"
