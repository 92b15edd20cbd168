// Chat files sent by mail end to end over the local core library, two users
// in this process: Ben sends Ann two files in their chat; Ann selects both
// and runs the mail action on her chat's selection (no control of the
// selection bar offers it); the flow the program put in place copies them
// into a new draft, the router reaches "/mail" and the draft handed to the
// workspace holds both; Ann sends it to Ben, whose mail carries both parts
// byte for byte.

#include "api/attachments/attachment_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/messaging/messaging_calls.h"
#include "app/chats/chat/states/chat_screen_state.h"
#include "app/chats/files/engine/attachment_sources.h"
#include "app/core/core_service.h"
#include "app/mail/engine/mail_store.h"
#include "app/routing/app_router.h"
#include "app/widgets/modal_manager.h"
#include "tests/support/await_task.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/stream_probe.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using mervanta::test::LocalAccounts;

namespace mail_chat_files_end_to_end_test {

const EmailFolder kInbox{EmailFolder::Inbox{}};

using Person = test::OpenAccount;

Conversation conversationOf(const Person& owner, const Uid& peer)
{
    return test::awaitTask(
        ConversationListCalls::writeOnlyByUid(MessagingCalls::writeOnlyConversationList(owner.session), peer).first());
}

// Sends a file into the chat; its stored id.
QUuid sendsFile(const Person& from, const Person& to, const QString& name, const QByteArray& bytes)
{
    const AttachmentList list = MessagingCalls::writeOnlyAttachmentList(from.session);
    test::StreamProbe<Attachment> probe(AttachmentListCalls::saveBytes(list, name, bytes, EncryptionVersion::scoreV3File));
    if (!probe.waitLast([](const Attachment& state) { return state.stored() != nullptr; }))
        throw std::runtime_error("not stored");
    const Attachment::Stored stored = *probe.items().last().stored();
    LocalAccounts::itemsOf(ConversationCalls::sendAttachment(conversationOf(from, to.uid), stored.attachment, std::nullopt));
    return stored.id;
}

// The id text of the chat item that carries the attachment, once it shows.
QString itemOf(ChatScreenState& screen, const QUuid& attachment)
{
    QString found;
    test::spinUntil([&] {
        for (qint64 i = screen.length() - 1; i >= 0; --i) {
            const std::optional<ConversationItem> item = screen.itemAt(i);
            const auto* payload = item ? std::get_if<ConversationPayload::Attachment>(&item->payload.value) : nullptr;
            if (payload && payload->id == attachment) {
                found = item->id.toString(QUuid::WithoutBraces);
                return true;
            }
        }
        return false;
    }, 20000);
    return found;
}

// Bytes that no text coincidence makes equal: every byte value.
QByteArray allBytes(int length)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i * 7 % 256);
    return bytes;
}

class MailChatFilesEndToEndTest : public QObject {
    Q_OBJECT

    test::OpenAccounts m_people;

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        CoreService::instance().resetForTest();
        m_people.open({"ben", "ann"});
        m_people.addContacts("ann", {"ben"});
        m_people.addContacts("ben", {"ann"});
        // The program's services run on Ann's session, opened last.
        test::awaitTask(CoreService::instance().init(), 30000);
        QVERIFY(CoreService::instance().session());
        AttachmentSources::setForTest(
            AttachmentSources{MessagingCalls::writeOnlyAttachmentList(m_people.session("ann")), {}, nullptr, nullptr});
        ModalManager::instance().resetForTest();
        ModalManager::instance().setAttached(true);
    }

    void cleanupTestCase()
    {
        AttachmentSources::setForTest(std::nullopt);
        CoreService::instance().teardownMessagingServices();
    }

    void selectedChatFilesArriveByMail()
    {
        // The shell handed the mail flow to the chat when it was loaded.
        QVERIFY(ChatSelection::mailFlow());
        const Person& ann = m_people["ann"];
        const Person& ben = m_people["ben"];
        const QByteArray report = allBytes(70000);
        const QByteArray notes = QByteArray("milk\nbread\n");
        const QUuid first = sendsFile(ben, ann, QStringLiteral("report.bin"), report);
        const QUuid second = sendsFile(ben, ann, QStringLiteral("notes.txt"), notes);

        AppRouter router;
        router.go(QStringLiteral("/conversations/") + ben.uid.toString());
        ChatScreenState screen;
        screen.setUid(ben.uid.toString());
        screen.setRouter(&router);
        screen.start({MessagingCalls::writeOnlyConversationList(ann.session),
                      MessagingCalls::writeOnlyContactList(ann.session), ann.uid,
                      MessagingCalls::writeOnlyAttachmentList(ann.session)});
        QVERIFY(test::spinUntil([&] { return screen.hasConversation() && screen.hasContact(); }, 20000));
        ChatSelection* selection = screen.selection();
        selection->longPress(itemOf(screen, first));
        selection->tap(itemOf(screen, second));
        // Both files have arrived in full.
        QVERIFY(test::spinUntil([&] { return selection->canExport(); }, 30000));

        test::awaitTask(selection->run(ChatSelection::MailAction), 60000);
        QCOMPARE(router.location(), QStringLiteral("/mail"));
        MailStore& store = MailStore::instance();
        const std::shared_ptr<MailDraft> draft = store.takeRequestedDraft();
        QVERIFY(draft);
        QVERIFY(draft->email);
        QCOMPARE(draft->attachments.size(), 2);
        QCOMPARE(draft->attachments[0].name, QStringLiteral("report.bin"));
        QCOMPARE(draft->attachments[1].name, QStringLiteral("notes.txt"));
        QCOMPARE(store.startCount(), 0);

        // As the workspace does: the store runs while Ann sends it.
        store.start();
        QVERIFY(test::awaitTask(store.waitReady(std::chrono::milliseconds(20000)), 30000));
        QVERIFY(test::spinUntil([&] { return store.directory().contactFor(QStringLiteral("ben")); }, 30000));
        draft->recipients = {QStringLiteral("ben")};
        draft->topic = QStringLiteral("Files from our chat");
        test::awaitTask(store.send(draft, QStringLiteral("(No subject)")), 30000);
        store.stop();

        MailStore benStore;
        const Messaging benSession = ben.session;
        benStore.setCoreAccessFactory([benSession] { return MailCoreAccess::forSession(benSession); });
        benStore.start();
        QList<MailConversation> rows;
        QVERIFY(test::spinUntil([&] {
            rows = benStore.list(kInbox);
            return !rows.isEmpty();
        }, 30000));
        QCOMPARE(rows.first().subject, QStringLiteral("Files from our chat"));
        const MailContent content = test::awaitTask(benStore.readContent(rows.first().latest().id), 30000);
        QCOMPARE(content.attachments.size(), 2);
        QCOMPARE(content.attachments[0].name, QStringLiteral("report.bin"));
        QCOMPARE(content.attachments[1].name, QStringLiteral("notes.txt"));
        QCOMPARE(content.attachments[1].type, QStringLiteral("text/plain"));
        QCOMPARE(test::awaitTask(benStore.readAttachment(content.attachments[0]), 30000), report);
        QCOMPARE(test::awaitTask(benStore.readAttachment(content.attachments[1]), 30000), notes);
        benStore.stop();
    }
};

} // namespace mail_chat_files_end_to_end_test

using mail_chat_files_end_to_end_test::MailChatFilesEndToEndTest;
MERVANTA_TEST_MAIN(MailChatFilesEndToEndTest)
#include "tst_mail_chat_files_end_to_end.moc"
