// Adding contacts through the bindings against the local core library's
// directory: two users on one service.

#include "api/app/app.h"

#include "api/messaging/messaging_calls.h"
#include "app/services/binding_service_core.h"
#include "app/services/contact_service.h"
#include "app_localizations_en.h"
#include "tests/support/open_accounts.h"
#include "tests/support/operation_check.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using mervanta::test::awaitTask;
using mervanta::test::LocalCore;

namespace {

const AppLocalizationsEn englishTexts;

// Lets the tests count how often adding a contact really reached the core library.
constexpr int addContactFunction = fn::ContactList_addContact.id;

} // namespace

class ContactServiceCoreTest : public QObject {
    Q_OBJECT

private:
    // The accounts are opened once for the class, so a contact added by one test is still there
    // for the later ones.
    test::OpenAccounts m_people;
    Uid m_ann;
    Uid m_ben;
    OnlineState m_online = OnlineState::online;
    std::shared_ptr<ServiceCore> m_core;

private slots:
    void initTestCase()
    {
        QVERIFY(m_people.isValid());
        m_people.open({"ben", "ann"});
        m_ben = m_people.uid("ben");
        m_ann = m_people.uid("ann");
        // The conversation list and the group manager are not used here.
        const BindingServiceCore::SessionHandles handles{m_ann,
                                                         MessagingCalls::writeOnlyContactList(m_people.session("ann")),
                                                         test::testHandle<ConversationList>(),
                                                         test::testHandle<GroupManager>()};
        // The service core asks for the online state through this callback, so a test can change
        // m_online while a service exists. The callback holds this, so it must not be used after
        // the test object is gone.
        m_core = std::make_shared<BindingServiceCore>([handles] { return handles; }, [this] { return m_online; });
    }

    // Restores the online state and clears the call counts. Contacts already added stay.
    void init()
    {
        m_online = OnlineState::online;
        LocalCore::reset();
    }

    void addingAUserOnceOnly()
    {
        ContactService service(m_core);
        QVERIFY(!awaitTask(service.isExistingContact(m_ben)));
        // The alias is accepted with spaces around it and a capital letter, and resolves to the
        // account "ben".
        const AddContactResult added = awaitTask(service.resolveAndAddContact(QStringLiteral(" Ben "), englishTexts, "add"));
        QVERIFY(added.success());
        QCOMPARE(added.success()->uid, m_ben);
        QCOMPARE(LocalCore::dispatchCount(addContactFunction), 1);
        // The new contact may take a moment to show in the contact list, hence the polling. The
        // second attempt below relies on it being readable, as it must find the contact and send
        // nothing.
        QVERIFY(test::spinUntil([&] { return awaitTask(service.isExistingContact(m_ben)); }));

        LocalCore::reset();
        const AddContactResult again = awaitTask(service.resolveAndAddContact(QStringLiteral("ben"), englishTexts, "add"));
        // Adding again gives the same successful result as the first time, but the count of zero
        // shows that no second call went out.
        QCOMPARE(again, added);
        QCOMPARE(LocalCore::dispatchCount(addContactFunction), 0);
    }

    // The session belongs to "ann", so her own alias is turned down with its own message before
    // anything is sent.
    void addingYourselfIsRefused()
    {
        const AddContactResult result =
            awaitTask(ContactService(m_core).resolveAndAddContact(QStringLiteral("ann"), englishTexts, "add"));
        QCOMPARE(result.failure()->message, englishTexts.youCannotAddYourself());
        QCOMPARE(LocalCore::dispatchCount(addContactFunction), 0);
    }

    void unknownUser()
    {
        ContactService service(m_core);
        QCOMPARE(awaitTask(service.resolveAndAddContact(QStringLiteral("nobody-here"), englishTexts, "add")).failure()->message,
                 englishTexts.contactNotFound());
        // The same alias now fails with a different text: offline, a user who was not found may
        // still exist, so the message speaks of the connection.
        m_online = OnlineState::offlineMode;
        QCOMPARE(awaitTask(service.resolveAndAddContact(QStringLiteral("nobody-here"), englishTexts, "add")).failure()->message,
                 englishTexts.contactAddOffline());
    }
};

MERVANTA_TEST_GUILESS_MAIN(ContactServiceCoreTest)
#include "tst_contact_service_core.moc"
