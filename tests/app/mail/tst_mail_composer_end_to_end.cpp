// Writing a mail in the composer on Ann's compose session and sending it to
// Ben, over the local core library and the platform clipboard: To, a
// subject, a bold run and a numbered list typed through the editor, a PNG
// pasted from the clipboard, then Send. Ben's store lists the mail and its
// body reads back with the bold run, the list and the picture; Ann's Drafts
// no longer hold it.

#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/composer/states/mail_composer_state.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/engine/mail_typography.h"
#include "tests/support/await_task.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QtTest>

using namespace mervanta;

namespace mail_composer_end_to_end_test {

const EmailFolder kComposerInbox{EmailFolder::Inbox{}};
const EmailFolder kComposerDrafts{EmailFolder::Draft{}};

std::unique_ptr<MailStore> composerStoreOf(const Messaging& messaging)
{
    auto store = std::make_unique<MailStore>();
    store->setCoreAccessFactory([messaging] { return MailCoreAccess::forSession(messaging); });
    store->start();
    return store;
}

// The text typed at the caret, as the editor takes a keystroke's text.
void typeInto(MailEditorState& editor, const QString& text)
{
    editor.pasteText(text);
}

class MailComposerEndToEndTest : public QObject {
    Q_OBJECT

    test::OpenAccounts m_people;

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        m_people.open({"ann", "ben"});
        m_people.addContacts("ann", {"ben"});
    }

    void aComposedMailArrivesWithItsFormatting()
    {
        std::unique_ptr<MailStore> annStore = composerStoreOf(m_people.session("ann"));
        std::unique_ptr<MailStore> benStore = composerStoreOf(m_people.session("ben"));
        QVERIFY(test::awaitTask(annStore->waitReady(std::chrono::milliseconds(20000)), 30000));
        QVERIFY(test::spinUntil([&] { return annStore->directory().contactFor(QStringLiteral("ben")); }, 30000));

        // A new mail starts with an empty line, as the workspace makes it.
        auto draft = std::make_shared<MailDraft>();
        draft->body = mailPlainBody(QString());
        auto* session = new MailComposeSession(draft, {}, *annStore);
        QPointer<MailComposeSession> watched(session);
        auto composer = std::make_unique<MailComposerState>();
        composer->setSession(session);
        QVERIFY(composer->focusTo());

        composer->toController()->setText(QStringLiteral("ben"));
        composer->setTopic(QStringLiteral("Weekend"));
        MailEditorState& editor = *composer->editor();
        editor.setSelectionStart(0);
        editor.setSelectionEnd(0);
        typeInto(editor, QStringLiteral("Hello Ben"));
        editor.setSelectionStart(6);
        editor.setSelectionEnd(9);
        editor.setAttribute(QStringLiteral("bold"), true);
        editor.setSelectionStart(9);
        editor.setSelectionEnd(9);
        typeInto(editor, QStringLiteral("\nbread"));
        editor.setAttribute(QStringLiteral("list"), QStringLiteral("ordered"));
        editor.setSelectionStart(editor.length() - 1);
        editor.setSelectionEnd(editor.length() - 1);

        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(qRgba(200, 30, 30, 128));
        QGuiApplication::clipboard()->setImage(picture);
        QVERIFY(test::awaitTask(composer->paste(), 30000));
        QCOMPARE(session->body(), editor.body().toJson());
        QCOMPARE(session->to(), QStringList{"ben"});
        QCOMPARE(session->topic(), QStringLiteral("Weekend"));

        composer->send(QStringLiteral("(No subject)"));
        QVERIFY(test::spinUntil([&] { return !watched || watched->closed(); }, 30000));
        QVERIFY(!watched || !watched->error());
        composer.reset();

        // Ben's Inbox lists it; its body holds the bold run, the numbered
        // line and the picture.
        QList<MailConversation> rows;
        QVERIFY(test::spinUntil([&] {
            rows = benStore->list(kComposerInbox);
            return !rows.isEmpty();
        }, 30000));
        QCOMPARE(rows.first().subject, QStringLiteral("Weekend"));
        const MailContent content = test::awaitTask(benStore->readContent(rows.first().latest().id), 30000);
        const QString body = QString::fromUtf8(QJsonDocument(content.body.toJson()).toJson(QJsonDocument::Compact));
        QVERIFY2(body.contains(QStringLiteral("{\"attributes\":{\"bold\":true},\"insert\":\"Ben\"}")), qPrintable(body));
        QVERIFY2(body.contains(QStringLiteral("\"list\":\"ordered\"")), qPrintable(body));
        QVERIFY2(body.contains(QStringLiteral("bread")), qPrintable(body));
        QVERIFY2(body.contains(QStringLiteral("{\"image\":\"data:image/")), qPrintable(body));

        // Ann's Drafts no longer hold it.
        (void)annStore->list(kComposerDrafts);
        QVERIFY(test::spinUntil([&] { return annStore->loaded(kComposerDrafts); }, 30000));
        QVERIFY(test::spinUntil([&] {
            for (const MailConversation& row : annStore->list(kComposerDrafts)) {
                if (row.subject == QStringLiteral("Weekend"))
                    return false;
            }
            return true;
        }, 30000));
        QGuiApplication::clipboard()->clear();
    }
};

} // namespace mail_composer_end_to_end_test

using mail_composer_end_to_end_test::MailComposerEndToEndTest;
MERVANTA_TEST_MAIN(MailComposerEndToEndTest)
#include "tst_mail_composer_end_to_end.moc"
