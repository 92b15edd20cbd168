// Mail between three users of the local core library, each with a mail
// store of their own over their own session in this process: Ann's draft
// with a bold run, a bulleted list and an inline image goes to Ben with a
// blind copy to Cleo; Ben's Inbox shows one unread conversation whose body
// reads back as Ann wrote it and whose copy names no blind copy; Cleo's copy
// arrives; Ben's reply joins the conversation, and Ann's Inbox row holds
// both mails, hers marked delivered.

#include "api/messaging/messaging_calls.h"
#include "app/mail/engine/mail_store.h"
#include "tests/support/await_task.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QJsonDocument>
#include <QtTest>

using namespace mervanta;

namespace mail_end_to_end_test {

const EmailFolder kInbox{EmailFolder::Inbox{}};

// A 1 x 1 PNG as the composer inlines a pasted picture.
const char* const kPixel = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

QJsonArray jsonArray(const char* text)
{
    return QJsonDocument::fromJson(text).array();
}

} // namespace mail_end_to_end_test

using namespace mail_end_to_end_test;

class MailEndToEndTest : public QObject {
    Q_OBJECT

    test::OpenAccounts m_people;
    std::unique_ptr<MailStore> m_annStore;
    std::unique_ptr<MailStore> m_benStore;
    std::unique_ptr<MailStore> m_cleoStore;

    static std::unique_ptr<MailStore> storeOf(const Messaging& messaging)
    {
        auto store = std::make_unique<MailStore>();
        store->setCoreAccessFactory([messaging] { return MailCoreAccess::forSession(messaging); });
        store->start();
        return store;
    }

    // The Inbox rows once `done` holds for them (the store lists the folder
    // at the first call and keeps it current).
    static std::optional<QList<MailConversation>> inboxWhen(MailStore& store,
                                                            const std::function<bool(const QList<MailConversation>&)>& done)
    {
        QList<MailConversation> rows;
        const bool reached = test::spinUntil([&] {
            rows = store.list(kInbox);
            return done(rows);
        }, 30000);
        if (!reached)
            return std::nullopt;
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        m_people.open({"ann", "ben", "cleo"});
        // Ann writes to her contacts by their names.
        m_people.addContacts("ann", {"ben", "cleo"});
    }

    void cleanupTestCase()
    {
        m_annStore.reset();
        m_benStore.reset();
        m_cleoStore.reset();
    }

    void aMailWithABlindCopyAndItsReply()
    {
        m_annStore = storeOf(m_people.session("ann"));
        m_benStore = storeOf(m_people.session("ben"));
        m_cleoStore = storeOf(m_people.session("cleo"));
        QVERIFY(test::awaitTask(m_annStore->waitReady(std::chrono::milliseconds(20000)), 30000));
        QVERIFY(test::spinUntil([&] { return m_annStore->directory().contactFor(QStringLiteral("cleo")); }, 30000));

        // In the editor's canonical form: neighbouring texts of equal
        // formats make one operation.
        QJsonArray body = jsonArray(R"([{"insert":"Hello "},{"insert":"Ben","attributes":{"bold":true}},)"
                                    R"({"insert":"\nbread"},{"insert":"\n","attributes":{"list":"bullet"}},)"
                                    R"({"insert":"milk"},{"insert":"\n","attributes":{"list":"bullet"}}])");
        body.append(QJsonObject{{"insert", QJsonObject{{"image", QString::fromLatin1(kPixel)}}}});
        body.append(QJsonObject{{"insert", "\n"}});
        auto draft = std::make_shared<MailDraft>();
        draft->topic = QStringLiteral("Shopping");
        draft->recipients = {QStringLiteral("ben")};
        draft->bcc = {QStringLiteral("cleo")};
        draft->body = body;
        test::awaitTask(m_annStore->send(draft, QStringLiteral("(No subject)")), 30000);

        // Ben: one unread conversation; its body reads back as written and
        // his copy names no blind copy.
        const std::optional<QList<MailConversation>> benInbox =
            inboxWhen(*m_benStore, [](const QList<MailConversation>& rows) { return !rows.isEmpty(); });
        QVERIFY(benInbox);
        QCOMPARE(benInbox->size(), 1);
        const MailConversation received = benInbox->first();
        QCOMPARE(received.subject, QStringLiteral("Shopping"));
        QCOMPARE(received.unread, 1);
        QCOMPARE(received.messages.size(), 1);
        QVERIFY(received.latest().bcc.isEmpty());
        const MailContent content = test::awaitTask(m_benStore->readContent(received.latest().id), 30000);
        QCOMPARE(content.body.toJson(), body);

        // Cleo's copy arrives; it names her alone as blind copy.
        const std::optional<QList<MailConversation>> cleoInbox =
            inboxWhen(*m_cleoStore, [](const QList<MailConversation>& rows) { return !rows.isEmpty(); });
        QVERIFY(cleoInbox);
        QCOMPARE(cleoInbox->size(), 1);
        QCOMPARE(cleoInbox->first().latest().bcc.size(), 1);

        // Ben answers in the conversation.
        auto reply = std::make_shared<MailDraft>();
        reply->thread = received.id;
        reply->reply = true;
        reply->topic = QStringLiteral("Re: Shopping");
        reply->recipients = {m_benStore->directory().addressFor(m_people.uid("ann"))};
        reply->body = jsonArray(R"([{"insert":"Got it\n"}])");
        test::awaitTask(m_benStore->send(reply, QStringLiteral("(No subject)")), 30000);

        // Ann's Inbox row holds her mail and the reply, hers delivered.
        const std::optional<QList<MailConversation>> annInbox =
            inboxWhen(*m_annStore, [](const QList<MailConversation>& rows) {
                return !rows.isEmpty() && rows.first().messages.size() == 2;
            });
        QVERIFY(annInbox);
        QCOMPARE(annInbox->size(), 1);
        const MailConversation thread = annInbox->first();
        QCOMPARE(thread.messages.first().from, m_annStore->directory().me().address);
        QVERIFY(!thread.messages.first().status.isEmpty());
        for (const auto& [address, status] : thread.messages.first().status)
            QCOMPARE(status, EmailSentStatus::delivered);
        QCOMPARE(thread.latest().from, QStringLiteral("ben"));
        QCOMPARE(thread.unread, 1);
    }
};

MERVANTA_TEST_MAIN(MailEndToEndTest)
#include "tst_mail_end_to_end.moc"
