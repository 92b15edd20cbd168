// Signing out with an open, edited compose session, over the local core
// library and the program's own sign-out step: the draft lands in the old
// account's Drafts before the services go, no session survives, and the
// next account's mail store and registry hold nothing of it.

#include "api/app/app.h"
#include "app/core/core_service.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_store.h"
#include "app/settings/states/settings_page_state.h"
#include "tests/support/await_task.h"
#include "tests/support/core_session.h"
#include "tests/support/open_accounts.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

namespace mail_compose_sign_out_test {

const EmailFolder kDrafts{EmailFolder::Draft{}};

// The subjects of the Drafts rows once `done` holds for them.
std::optional<QStringList> draftSubjectsWhen(MailStore& store, const std::function<bool(const QStringList&)>& done)
{
    QStringList subjects;
    const bool reached = test::spinUntil([&] {
        subjects.clear();
        for (const MailConversation& row : store.list(kDrafts))
            subjects << row.subject;
        return done(subjects);
    }, 30000);
    if (!reached)
        return std::nullopt;
    return subjects;
}

class MailComposeSignOutTest : public QObject {
    Q_OBJECT

    test::OpenAccounts m_people;

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        CoreService::instance().resetForTest();
    }

    void cleanupTestCase()
    {
        CoreService::instance().teardownMessagingServices();
    }

    void theDraftStaysWithTheAccountThatWroteIt()
    {
        CoreService& core = CoreService::instance();
        const Messaging ann = m_people.open(QStringLiteral("ann")).session;
        test::awaitTask(core.init(), 30000);
        QVERIFY(core.session());
        MailStore& store = MailStore::instance();

        auto draft = std::make_shared<MailDraft>();
        auto* session = new MailComposeSession(draft);
        QVERIFY(test::awaitTask(store.waitReady(std::chrono::milliseconds(20000)), 30000));
        session->editFields({}, {}, {}, QStringLiteral("Plans for Friday"), nullptr);
        QVERIFY(session->autosavePending());

        SettingsPageState::SignOutSteps steps = SettingsPageState::platformSignOutSteps();
        test::awaitTask(steps.teardown(false), 30000);
        QVERIFY(!core.session());
        QVERIFY(MailComposeSession::sessions().isEmpty());
        QVERIFY(draft->email);

        // Ann's core still has her account open: her Drafts hold the mail.
        MailStore annStore;
        annStore.setCoreAccessFactory([ann] { return MailCoreAccess::forSession(ann); });
        annStore.start();
        const std::optional<QStringList> annDrafts = draftSubjectsWhen(
            annStore, [](const QStringList& subjects) { return subjects.contains(QStringLiteral("Plans for Friday")); });
        QVERIFY(annDrafts);
        annStore.stop();
        test::awaitTask(steps.signOut(false), 30000);

        // The next account finds nothing of it.
        m_people.open(QStringLiteral("ben"));
        test::awaitTask(core.initServicesIfReady(), 30000);
        QVERIFY(core.session());
        store.start();
        QVERIFY(test::awaitTask(store.waitReady(std::chrono::milliseconds(20000)), 30000));
        (void)store.list(kDrafts);
        QVERIFY(test::spinUntil([&store] { return store.loaded(kDrafts); }, 30000));
        QVERIFY(store.list(kDrafts).isEmpty());
        QVERIFY(MailComposeSession::sessions().isEmpty());
        QCOMPARE(MailComposeSession::forEmail(draft->email), nullptr);
        store.stop();
    }
};

} // namespace mail_compose_sign_out_test

using mail_compose_sign_out_test::MailComposeSignOutTest;
MERVANTA_TEST_MAIN(MailComposeSignOutTest)
#include "tst_mail_compose_sign_out.moc"
