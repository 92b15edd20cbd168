// Placing a call, as the profile's Call button does, against the local core
// library: Ann calls Ben, both signed in on one service in this process.

#include "api/app/app.h"
#include "api/calls/call_state.h"
#include "api/calls/phone_state_calls.h"
#include "api/contacts/contact_list_calls.h"
#include "api/errors/state_error.h"
#include "api/messaging/messaging_calls.h"
#include "app/core/calling_service.h"
#include "tests/support/core_session.h"
#include "tests/support/local_accounts.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QTest>

using namespace mervanta;
using namespace mervanta::test;

class CallingServiceTest : public QObject {
    Q_OBJECT

    LocalAccounts accounts;
    Uid ben;

    // The event lines of Ann's core log.
    QStringList annEvents() const
    {
        QFile file(accounts.profileDir(QStringLiteral("ann")) + QStringLiteral("/logs/core.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    Contact benContact() const
    {
        return firstOf(ContactListCalls::getByUid(MessagingCalls::writeOnlyContactList(currentSession()), ben));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(accounts.isValid());
        accounts.start();
        accounts.useProfile(QStringLiteral("ben"));
        const SigninData benData = LocalAccounts::signUp(QStringLiteral("ben"), QStringLiteral("Ben-Pass"));
        ben = accountUid(benData);
        App::open(benData);
        accounts.useProfile(QStringLiteral("ann"));
        App::open(LocalAccounts::signUp(QStringLiteral("ann"), QStringLiteral("Ann-Pass")));
        LocalAccounts::itemsOf(
            ContactListCalls::addContact(MessagingCalls::writeOnlyContactList(currentSession()), ben, {"ben"}));
    }

    // Before the first phone snapshot the call fails, after its log line.
    void callingNeedsAPhoneState()
    {
        CallingService calling;
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(calling.callPeer(benContact())));
        QVERIFY(annEvents().filter(QStringLiteral("call_initiated")).last().contains(
            QStringLiteral("{\"peerAlias\":\"ben User\"}")));
    }

    // On the latest snapshot: the call goes out to Ben.
    void callingPlacesTheCall()
    {
        CallingService calling;
        awaitTask(calling.initCallingService());
        QVERIFY(spinUntil([&] { return calling.hasPhoneState(); }));
        const qsizetype logged = annEvents().filter(QStringLiteral("call_initiated")).size();
        awaitTask(calling.callPeer(benContact()));
        QCOMPARE(annEvents().filter(QStringLiteral("call_initiated")).size(), logged + 1);

        StreamProbe<PhoneState> phone(MessagingCalls::phone(currentSession()));
        const auto outgoingToBen = [&] {
            if (phone.items().isEmpty() || !PhoneStateCalls::hasCall(phone.items().last()))
                return false;
            const CallInfo info = PhoneStateCalls::state(phone.items().last()).callInfo();
            return info.direction == CallDirection::outgoing;
        };
        QVERIFY(spinUntil(outgoingToBen, 20000));
        PhoneStateCalls::reject(phone.items().last());
        QVERIFY(spinUntil([&] { return !PhoneStateCalls::hasCall(phone.items().last()); }, 20000));
        calling.teardown();
        QVERIFY(!calling.hasPhoneState());
    }
};

MERVANTA_TEST_MAIN(CallingServiceTest)
#include "tst_calling_service.moc"
