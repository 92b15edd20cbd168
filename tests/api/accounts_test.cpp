// Accounts against the local core library over real bytes: sign-up, sign-in,
// opening, signing out and clearing, the rarer outcomes through the test
// switches, alias availability, addresses without a service, versions,
// cameras, and the extracted log. Profiles and the service live in temporary
// folders; the bindings initialise once per process, and each test picks its
// own profile folder (MERVANTA_PROFILE_DIR at call time).

#include "api/app/api_endpoint_calls.h"
#include "api/app/app.h"
#include "api/app/user_alias_availability_calls.h"
#include "api/errors/generic_error.h"
#include "api/errors/state_error.h"
#include "api/startup/messaging_app_init.h"
#include "tests/support/await_task.h"
#include "tests/support/core_session.h"
#include "tests/support/local_core.h"
#include "tests/support/stream_probe.h"
#include "tests/support/local_accounts.h"
#include "tests/support/spawned_process.h"
#include "tests/support/test_configuration.h"
#include "tests/support/test_registry.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

using namespace mervanta;
using mervanta::test::LocalCore;
using mervanta::test::StreamProbe;
using mervanta::test::itemsOf;

namespace {

// The suite shares this address, so accounts made by one test method stay at the same service for
// later ones.
const QString kServer = test::LocalAccounts::kServer;
using test::LocalAccounts;

// Without an argument this leads to the shared service. Tests about spellings or a second service
// pass their own url.
ApiEndpoint endpoint(const QString& url = kServer)
{
    return LocalAccounts::endpoint(url);
}

// The outcomes' names, in order.
QStringList outcomes(const QList<OnboardProcessSigninData>& items)
{
    QStringList names;
    for (const auto& item : items) {
        // The outcome's number is the index into variantNames, so the names must stand in tag
        // order. Tag 0 gives "processing" and tag 7 gives "success".
        names << QString::fromLatin1(OnboardProcessSigninData::variantNames[std::size_t(item.outcome())]);
    }
    return names;
}

// Password resets stream plain enumeration values instead of a union with data. This overload
// gives the same list of names, so both kinds compare alike.
QStringList outcomes(const QList<OnboardProcessVoid>& items)
{
    QStringList names;
    for (const auto item : items) {
        names << QString::fromLatin1(EnumTraits<OnboardProcessVoid>::names[std::size_t(item)]);
    }
    return names;
}

QStringList answers(const QList<UserAliasAvailabilityProcess>& items)
{
    QStringList names;
    for (const auto item : items) {
        names << QString::fromLatin1(EnumTraits<UserAliasAvailabilityProcess>::names[std::size_t(item)]);
    }
    return names;
}

// An e-mail left out is passed on as absent, which is not the same as an empty text.
SignupParams signupParams(const QString& username, const QString& password,
                          const std::optional<QString>& email = std::nullopt)
{
    return LocalAccounts::signupParams(username, password, email);
}

SigninData successData(const QList<OnboardProcessSigninData>& items)
{
    return LocalAccounts::successData(items);
}

// Tests that need a session hand the returned data to App::open. The others drop it and just want
// the account to exist at the service.
SigninData signUp(const QString& username, const QString& password, const std::optional<QString>& email = std::nullopt)
{
    return LocalAccounts::signUp(username, password, email);
}

// The session secret inside the account data (the local core's ticket).
QString sessionSecretOf(const SigninData& data)
{
    // Used to tell two sign-ins apart and to search files and logs for the secret's text.
    return LocalAccounts::ticketField(data, "session");
}

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened gives empty bytes, just like an empty file. A check that some
    // text is absent would then pass by itself, so callers also look for text that must be there.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs xz with these arguments and returns its exit code.
int xz(const QStringList& arguments)
{
    // The program is named without a path, so xz has to be installed where the tests run. With -t
    // it checks an archive without unpacking it to disk, and exit code 0 means the archive is
    // intact.
    return test::runProgram(QStringLiteral("xz"), arguments, QProcessEnvironment::systemEnvironment(),
                            test::scaledTimeout(10000));
}

} // namespace

// Account tests pick a profile, call the API and collect the streamed items with itemsOf. The
// usual path runs from signUp or a sign-in to SigninData, then through App::open to a session that
// App::state and App::messaging report on. Accounts at the service outlast a test method and its
// data rows, as the rows about carol and frank need. For that reason the tests sign up different
// user names, and a new test should bring a name of its own.
class AccountsTest : public QObject {
    Q_OBJECT

private:
    // Qt Test runs the methods on one object, so these folders serve the whole run.
    LocalAccounts m_accounts;

    QString profileDir(const QString& name) const { return m_accounts.profileDir(name); }
    QString serviceRoot() const { return m_accounts.serviceRoot(); }
    // Switching profiles plays a second device within one process: after the move from alice-1 to
    // alice-2 the state reads preSignin, although alice-1 was left open.
    void useProfile(const QString& name) const { m_accounts.useProfile(name); }

    // A profile that has written no log yet gives empty bytes, through fileBytes.
    QByteArray coreLog(const QString& name) const { return fileBytes(profileDir(name) + QStringLiteral("/logs/core.log")); }

private slots:
    // Qt Test calls this once before the other tests. The checks for the not-initialised error
    // have to run ahead of start(), because the process cannot go back to that condition
    // afterwards.
    void initTestCase()
    {
        QVERIFY(m_accounts.isValid());
        // Before start-up every operation fails with the not-initialised error.
        QVERIFY_THROWS_EXCEPTION(StateError, App::state());
        // The error is thrown by the call itself, not delivered through the returned stream. The
        // cast drops a result that nobody uses.
        QVERIFY_THROWS_EXCEPTION(StateError, (void)App::extractLogs(QStringLiteral("x.xz")));
        QVERIFY_THROWS_EXCEPTION(StateError, (void)App::getApiEndpoint(kServer));
        m_accounts.start();
    }

    // Qt Test calls this before each test method and again before each data row. Accounts at the
    // service survive it: frank is signed up in the first row of forcedOutcomes and still signs in
    // during later rows.
    void init() { LocalCore::reset(); }

    void freshProfileIsPreSigninWithoutSession()
    {
        useProfile(QStringLiteral("fresh"));
        // The profile folder has had no earlier use, so this is the state a newcomer meets.
        QCOMPARE(App::state(), AppState::preSignin);
        QVERIFY(!App::messaging().has_value());
        // Asking changes nothing on disk.
        QVERIFY(!QFileInfo::exists(profileDir(QStringLiteral("fresh")) + QStringLiteral("/core")));
    }

    // One account is used from three profiles: the first signs up, the second signs in by user
    // name and the third by e-mail. No profile signs out in between, so a sign-in elsewhere does
    // not depend on the first session being closed.
    void signUpOpenAndSignInOnASecondProfile()
    {
        useProfile(QStringLiteral("alice-1"));
        const auto items = itemsOf(ApiEndpointCalls::signup(
            endpoint(), signupParams(QStringLiteral("alice"), QStringLiteral("Alice-Pass-1"),
                                     QStringLiteral("alice@example.org"))));
        QCOMPARE(outcomes(items), QStringList({"processing", "success"}));
        App::open(successData(items));
        QCOMPARE(App::state(), AppState::open);
        // Both handles are held at the same time, so the comparison below is between two living
        // objects and not between one and the reused place of another.
        const std::optional<Messaging> first = App::messaging();
        const std::optional<Messaging> second = App::messaging();
        QVERIFY(first && second);
        QVERIFY(first->address() != 0);
        QVERIFY(!(*first == *second)); // two handles of the one session

        useProfile(QStringLiteral("alice-2"));
        QCOMPARE(App::state(), AppState::preSignin);
        // The password alone brings the account to the new profile; nothing is copied over from
        // alice-1.
        const auto again = itemsOf(ApiEndpointCalls::signin(endpoint(), QStringLiteral("alice"),
                                                            QStringLiteral("Alice-Pass-1")));
        QCOMPARE(outcomes(again), QStringList({"processing", "success"}));
        App::open(successData(again));
        QCOMPARE(App::state(), AppState::open);
        QVERIFY(App::messaging().has_value());

        // By the e-mail alias too, in any case and with blanks around it.
        useProfile(QStringLiteral("alice-3"));
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::signin(endpoint(), QStringLiteral(" Alice@Example.ORG "),
                                                           QStringLiteral("Alice-Pass-1")))),
                 QStringList({"processing", "success"}));
    }

    // A row names the request, its alias and password, and the one outcome expected after
    // "processing". The outcome texts must match the variant names letter for letter.
    void refusedRequests_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("wrong password") << "signin" << "carol" << "wrong" << "invalidCredentials";
        // Letter case counts in passwords but not in user names; the row with CAROL below shows
        // the other half.
        QTest::newRow("password of another case") << "signin" << "carol" << "CAROL-PASS" << "invalidCredentials";
        // An unknown user gets the same outcome as a wrong password, so the answer does not tell
        // which of the two was wrong.
        QTest::newRow("unknown user") << "signin" << "nobody-here" << "Carol-Pass" << "invalidCredentials";
        QTest::newRow("empty alias") << "signin" << "" << "Carol-Pass" << "invalidCredentials";
        QTest::newRow("taken user name") << "signup" << "carol" << "x" << "identifierTaken";
        QTest::newRow("taken user name in capitals") << "signup" << "CAROL" << "x" << "identifierTaken";
        // A name with a blank is refused as serverError, not as identifierTaken: it is malformed,
        // whether or not someone holds it.
        QTest::newRow("malformed user name") << "signup" << "c d" << "x" << "serverError";
        QTest::newRow("empty password") << "signup" << "dave" << "" << "serverError";
    }

    void refusedRequests()
    {
        QFETCH(QString, request);
        QFETCH(QString, alias);
        QFETCH(QString, password);
        QFETCH(QString, outcome);
        useProfile(QStringLiteral("carol"));
        // The first row to run signs carol up, and later rows find the profile open and skip this.
        // A second sign-up would end in identifierTaken and yield no account data. The guard also
        // lets a single row run alone.
        if (App::state() != AppState::open) {
            App::open(signUp(QStringLiteral("carol"), QStringLiteral("Carol-Pass"), QStringLiteral("carol@example.org")));
        }
        // A request text other than "signin" counts as a sign-up, so a misspelt row would take the
        // second branch.
        const auto items = request == QLatin1String("signin")
                               ? itemsOf(ApiEndpointCalls::signin(endpoint(), alias, password))
                               : itemsOf(ApiEndpointCalls::signup(endpoint(), signupParams(alias, password)));
        // Refusals also start with "processing", so a refused request streams exactly two items.
        QCOMPARE(outcomes(items), QStringList({"processing", outcome}));
    }

    void signUpWithoutAnyAliasOrWithATakenEmail()
    {
        useProfile(QStringLiteral("erin"));
        // This holds the e-mail address for the last check. The returned data is dropped, since no
        // session is needed.
        signUp(QStringLiteral("erin"), QStringLiteral("Erin-Pass"), QStringLiteral("erin@example.org"));
        // The two absent values in the middle are the e-mail and the user name; the last one is
        // the invite code.
        const SignupParams noAlias{"Erin", "User", std::nullopt, std::nullopt, "Erin-Pass", std::nullopt};
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::signup(endpoint(), noAlias))),
                 QStringList({"processing", "serverError"}));
        // The user name erin2 is free, so identifierTaken can only come from the e-mail. The
        // capitals show that addresses are compared without regard to case.
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::signup(
                     endpoint(), signupParams(QStringLiteral("erin2"), QStringLiteral("p"), QStringLiteral("ERIN@example.org"))))),
                 QStringList({"processing", "identifierTaken"}));
    }

    // Four operations times four outcomes make 16 rows, with names such as "signin ioError".
    void forcedOutcomes_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("outcome");
        for (const char* operation : {"signin", "signup", "resetPassword", "signinWithToken"}) {
            for (const char* outcome : {"ioError", "serverError", "userNeedsVerification", "invalidInviteCode"}) {
                QTest::addRow("%s %s", operation, outcome) << operation << outcome;
            }
        }
    }

    // The rarer outcomes come from the test switches, for one request only.
    void forcedOutcomes()
    {
        QFETCH(QString, operation);
        QFETCH(QString, outcome);
        useProfile(QStringLiteral("forced"));
        // The static flag keeps its value from row to row, so frank is signed up once per process.
        // Repeating the sign-up would fail, because the name is then taken.
        static bool signedUp = false;
        if (!signedUp) {
            signUp(QStringLiteral("frank"), QStringLiteral("Frank-Pass"), QStringLiteral("frank@example.org"));
            signedUp = true;
        }
        // The signinWithToken rows need this: their second request reaches the service and must
        // find an accepted token there. The other rows do not use it.
        LocalCore::control({{"cmd", "identity_token"}, {"token", "good-token"}});
        // Sends the row's request once and names its items. It is called twice, first with the
        // outcome armed and then without. A reset comes last as the fallback, and its different
        // item type goes through the other outcomes() overload.
        auto run = [&]() -> QStringList {
            if (operation == QLatin1String("signin")) {
                return outcomes(itemsOf(ApiEndpointCalls::signin(endpoint(), "frank", "Frank-Pass")));
            }
            if (operation == QLatin1String("signup")) {
                return outcomes(itemsOf(ApiEndpointCalls::signup(endpoint(), signupParams("frank-new", "p"))));
            }
            if (operation == QLatin1String("signinWithToken")) {
                return outcomes(itemsOf(ApiEndpointCalls::signinWithToken(endpoint(), "frank@example.org", "good-token")));
            }
            return outcomes(itemsOf(ApiEndpointCalls::resetPassword(endpoint(), "frank")));
        };
        // The reply is checked because a switch that was refused would leave the request to the
        // real service. A reply without "ok" reads as false here and fails the row.
        QCOMPARE(LocalCore::control({{"cmd", "service_outcome"}, {"operation", operation}, {"outcome", outcome}})
                     .value("ok")
                     .toBool(),
                 true);
        QCOMPARE(run(), QStringList({"processing", outcome}));
        // Armed for one request: the next one reaches the service again.
        const QStringList next = run();
        // "processing" and one final outcome; a leftover forced outcome would pass this check but
        // not the next.
        QCOMPARE(next.size(), 2);
        // The sign-up rows need the second choice. In a full run the first follow-up creates
        // frank-new and ends in success, and the three later rows find the name taken.
        QVERIFY2(next.last() == QLatin1String("success") || next.last() == QLatin1String("identifierTaken"),
                 qPrintable(next.join(' ')));
    }

    // Each request has one bad value beside a good one. "success" is not among the outcomes that
    // can be forced, and "fly" is no operation, so both fields are shown to be checked.
    void unknownSwitchesAreRefused()
    {
        QVERIFY(LocalCore::control({{"cmd", "service_outcome"}, {"operation", "signin"}, {"outcome", "success"}})
                    .contains("error"));
        QVERIFY(LocalCore::control({{"cmd", "service_outcome"}, {"operation", "fly"}, {"outcome", "ioError"}})
                    .contains("error"));
    }

    void signInWithAnIdentityToken()
    {
        useProfile(QStringLiteral("grace"));
        const QString email = QStringLiteral("grace@example.org");
        // Refused unless a test switch accepts the token.
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::signinWithToken(endpoint(), email, "token-1"))),
                 QStringList({"processing", "invalidCredentials"}));
        LocalCore::control({{"cmd", "identity_token"}, {"token", "token-1"}});
        // Accepting token-1 does not open the door to other tokens, nor to the empty one tried
        // next.
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::signinWithToken(endpoint(), email, "token-2"))),
                 QStringList({"processing", "invalidCredentials"}));
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::signinWithToken(endpoint(), email, ""))),
                 QStringList({"processing", "invalidCredentials"}));

        // The first accepted sign-in makes the account, later ones sign it in.
        const SigninData first = successData(itemsOf(ApiEndpointCalls::signinWithToken(endpoint(), email, "token-1")));
        // The same token works a second time, so a sign-in does not use it up.
        const SigninData second = successData(itemsOf(ApiEndpointCalls::signinWithToken(endpoint(), email, "token-1")));
        // Equal accounts with different session secrets: the second sign-in finds the account the
        // first one made but starts a session of its own.
        QCOMPARE(LocalAccounts::ticketField(first, "account"), LocalAccounts::ticketField(second, "account"));
        QVERIFY(sessionSecretOf(first) != sessionSecretOf(second));
        App::open(second);
        QCOMPARE(App::state(), AppState::open);
        // Such an account has no password to sign in with.
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::signin(endpoint(), email, QString()))),
                 QStringList({"processing", "invalidCredentials"}));
    }

    // Heidi signs up without an e-mail, and a reset by user name still succeeds. An unknown alias
    // is answered with invalidCredentials.
    void passwordReset()
    {
        useProfile(QStringLiteral("heidi"));
        signUp(QStringLiteral("heidi"), QStringLiteral("Heidi-Pass"));
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::resetPassword(endpoint(), QStringLiteral("heidi")))),
                 QStringList({"processing", "success"}));
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::resetPassword(endpoint(), QStringLiteral("nobody-at-all")))),
                 QStringList({"processing", "invalidCredentials"}));
    }

    // Goes through both kinds of sign-out on one profile. The first must leave the database and
    // the second must remove it, so the order cannot be swapped without signing up anew.
    void signOutWithAndWithoutClearing()
    {
        useProfile(QStringLiteral("ivan"));
        const SigninData data = signUp(QStringLiteral("ivan"), QStringLiteral("Ivan-Pass"));
        App::open(data);
        QCOMPARE(App::state(), AppState::open);

        // Without clearing: signed out, the data stays for the next sign-in.
        QCOMPARE(itemsOf(App::signout(false)).size(), 1);
        // itemsOf has collected the sign-out's items by now, so the state is read after the
        // sign-out and not during it.
        QCOMPARE(App::state(), AppState::preSignin);
        QVERIFY(!App::messaging().has_value());
        // A database on disk alone does not mean signed in: the file is there while the state is
        // preSignin.
        QVERIFY(QFileInfo::exists(profileDir("ivan") + "/core/account.db"));
        // A new sign-in supplies the data for this open; the first ticket is not used again.
        App::open(successData(itemsOf(ApiEndpointCalls::signin(endpoint(), "ivan", "Ivan-Pass"))));
        QCOMPARE(App::state(), AppState::open);

        // With clearing: the profile's data is gone.
        QCOMPARE(itemsOf(App::signout(true)).size(), 1);
        QCOMPARE(App::state(), AppState::preSignin);
        QVERIFY(!App::messaging().has_value());
        // The whole core folder must be gone, not just the account.db inside it.
        QVERIFY(!QFileInfo::exists(profileDir("ivan") + "/core"));
        // Signing out again with nothing open still ends with one item.
        QCOMPARE(itemsOf(App::signout(true)).size(), 1);
    }

    void openingAnotherAccountWipesThePreviousOne()
    {
        useProfile(QStringLiteral("judy"));
        App::open(signUp(QStringLiteral("judy"), QStringLiteral("Judy-Pass")));
        // This sign-out keeps judy's files, so the wipe seen below is the work of the next
        // App::open and not of the sign-out.
        QCOMPARE(itemsOf(App::signout(false)).size(), 1);
        // The core library does not make this file itself. If it vanishes, the folder was cleared,
        // and the database was not merely replaced.
        QFile marker(profileDir("judy") + "/core/judy-was-here");
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        // A different account on the same profile; it is this open that triggers the wipe.
        App::open(signUp(QStringLiteral("judy2"), QStringLiteral("Judy-Pass")));
        QCOMPARE(App::state(), AppState::open);
        QVERIFY(!QFileInfo::exists(marker.fileName()));
    }

    // Recovery as the sign-in screen does it: clear, then open the same data.
    void corruptedDatabaseRecovers()
    {
        useProfile(QStringLiteral("ken"));
        // Kept for the whole test, because recovery opens the same data a second time.
        const SigninData data = signUp(QStringLiteral("ken"), QStringLiteral("Ken-Pass"));
        // Has to be armed before App::open. It hits the next open and no later one, so the second
        // open below succeeds.
        LocalCore::control({{"cmd", "corrupt_next_open"}});
        App::open(data);
        // App::open reports the damage through the state and throws nothing, unlike an open with
        // data that is no account.
        QCOMPARE(App::state(), AppState::corruptedDatabase);
        QVERIFY(!App::messaging().has_value());
        // Clearing leads from corruptedDatabase back to preSignin, from where the data can be
        // opened again.
        App::clearData();
        QCOMPARE(App::state(), AppState::preSignin);
        App::open(data);
        QCOMPARE(App::state(), AppState::open);
        QVERIFY(App::messaging().has_value());
    }

    void damagedDatabaseIsFoundWhenTheProfileIsFirstRead()
    {
        // The damaged file is in place before the profile is chosen, so the first look at the
        // profile already meets it.
        QVERIFY(QDir().mkpath(profileDir("leo") + "/core"));
        QFile file(profileDir("leo") + "/core/account.db");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 8192 bytes of "x" give the file some size but no valid database content.
        file.write(QByteArray(8192, 'x'));
        file.close();
        useProfile(QStringLiteral("leo"));
        // No App::open comes before this; asking for the state is enough to find the damage.
        QCOMPARE(App::state(), AppState::corruptedDatabase);
        QVERIFY(!App::messaging().has_value());
    }

    void openWithDataThatIsNoAccountFails()
    {
        useProfile(QStringLiteral("mallory"));
        // This text is not even JSON.
        QVERIFY_THROWS_EXCEPTION(GenericError, App::open(SigninData{QStringLiteral("not account data")}));
        // This one is well-formed JSON with a server, an account and a session, yet it belongs to
        // no account, so good form alone is not enough.
        QVERIFY_THROWS_EXCEPTION(GenericError,
                                 App::open(SigninData{QStringLiteral("{\"server\":\"https://x.invalid\",\"account\":"
                                                                     "\"00112233-4455-6677-8899-aabbccddeeff\","
                                                                     "\"session\":\"00\"}")}));
        // Two failed opens leave the profile as it was, without a half-open session.
        QCOMPARE(App::state(), AppState::preSignin);
    }

    void aliasAvailability()
    {
        useProfile(QStringLiteral("nina"));
        signUp(QStringLiteral("nina"), QStringLiteral("Nina-Pass"), QStringLiteral("nina@example.org"));
        const std::optional<UserAliasAvailability> checker = App::aliasAvailability(kServer);
        QVERIFY(checker.has_value());
        // The alias is set before the stream is listened to, and the first answer still arrives.
        // "Nina" with a capital counts as the taken name nina.
        UserAliasAvailabilityCalls::setAlias(*checker, QStringLiteral("Nina"));
        StreamProbe<UserAliasAvailabilityProcess> probe(UserAliasAvailabilityCalls::stream(*checker));
        QVERIFY(probe.waitItems(2));
        QCOMPARE(answers(probe.items()), QStringList({"pending", "unavailable"}));

        // The stream answers every later alias as well.
        const QList<std::pair<QString, QString>> rows = {
            {"a-free-name", "available"},
            {"nina@example.org", "unavailable"},
            {"free@example.org", "available"},
            {"x", "unavailable"}, // too short for a user name
            {"not an alias", "unavailable"},
        };
        // A running total of items: an alias adds "pending" and one answer. It starts at 2 for
        // Nina, reaches 12 after the five rows and 16 after the two failures.
        qsizetype expected = 2;
        for (const auto& [alias, answer] : rows) {
            UserAliasAvailabilityCalls::setAlias(*checker, alias);
            expected += 2;
            QVERIFY2(probe.waitItems(expected), qPrintable(alias));
            // mid() takes everything from the given index to the end, so a surplus item would fail
            // the comparison as well.
            QCOMPARE(answers(probe.items().mid(expected - 2)), QStringList({"pending", answer}));
        }
        for (const char* failure : {"ioError", "serverError"}) {
            // Armed anew in each turn, as a forced outcome serves one request. Both turns set the
            // same alias, and the second is still asked and answered.
            LocalCore::control({{"cmd", "service_outcome"}, {"operation", "aliasAvailability"}, {"outcome", failure}});
            UserAliasAvailabilityCalls::setAlias(*checker, QStringLiteral("another-name"));
            expected += 2;
            QVERIFY(probe.waitItems(expected));
            QCOMPARE(answers(probe.items().mid(expected - 2)), QStringList({"pending", failure}));
        }
        // Neither answers nor failures end the stream; the checker can go on taking aliases.
        QVERIFY(!probe.done());
    }

    void checkerWithoutAliasIsPending()
    {
        const std::optional<UserAliasAvailability> checker = App::aliasAvailability(kServer);
        QVERIFY(checker.has_value());
        StreamProbe<UserAliasAvailabilityProcess> probe(UserAliasAvailabilityCalls::stream(*checker));
        QVERIFY(probe.waitItems(1));
        // An unwanted answer gets time to arrive: first the library falls idle, then 50 ms pass.
        // Without the wait the comparison could run too early to notice it.
        LocalCore::waitIdle();
        QTest::qWait(50);
        QCOMPARE(answers(probe.items()), QStringList({"pending"}));
    }

    void addressesWithoutAService_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("reserved name") << "https://no-service.invalid";
        // The reserved ending is recognised in capitals and with a path behind it.
        QTest::newRow("reserved name in capitals") << "https://API.Example.INVALID/v1";
        QTest::newRow("other scheme") << "ftp://api.mervanta.example";
        QTest::newRow("user part") << "https://someone@api.mervanta.example";
        QTest::newRow("empty") << "";
        // Ports end at 65535, so 70000 cannot be one.
        QTest::newRow("port out of range") << "https://api.mervanta.example:70000";
        QTest::newRow("blank in host") << "https://api mervanta.example";
    }

    void addressesWithoutAService()
    {
        QFETCH(QString, url);
        // Both ways to reach a service answer with an empty optional here and do not throw.
        QVERIFY(!App::getApiEndpoint(url).has_value());
        QVERIFY(!App::aliasAvailability(url).has_value());
    }

    void spellingsOfOneAddressShareItsService()
    {
        useProfile(QStringLiteral("olga"));
        signUp(QStringLiteral("olga"), QStringLiteral("Olga-Pass"));
        // The spellings vary the scheme's and host's case, the default port 443, the missing
        // scheme, closing slashes and blanks around the address. Olga exists at the shared
        // service, so a successful sign-in shows that the spelling led there.
        for (const QString& url : {QStringLiteral("HTTPS://API.Mervanta.Example:443/"), QStringLiteral("api.mervanta.example"),
                                   QStringLiteral("  https://api.mervanta.example//  ")}) {
            QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::signin(endpoint(url), "olga", "Olga-Pass"))),
                     QStringList({"processing", "success"}));
        }
        // Another address is another service.
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::signin(endpoint("https://other.mervanta.example"), "olga",
                                                           "Olga-Pass"))),
                 QStringList({"processing", "invalidCredentials"}));
    }

    void serviceStoresNoPasswordInClear()
    {
        useProfile(QStringLiteral("peggy"));
        // An unusual text, so that a match in the files cannot be a coincidence.
        const QString password = QStringLiteral("Peggy-Unique-Pass-4711");
        const SigninData data = signUp(QStringLiteral("peggy"), password);
        App::open(data);
        // Lets the library finish its work before the files are read.
        LocalCore::waitIdle();
        QByteArray everything;
        // Both places are searched, the service's folder and the profile, with their subfolders.
        // The bytes go into one array, so one search covers both.
        for (const QString& root : {serviceRoot(), profileDir("peggy")}) {
            QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                everything += fileBytes(files.next());
            }
        }
        // This is how the standard text form of an Argon2id hash begins. Finding it proves that
        // the files were really read; with empty bytes the two absence checks would pass for
        // nothing.
        QVERIFY(everything.contains("$argon2id$"));
        QVERIFY(!everything.contains(password.toUtf8()));
        // The session secret is stored neither at the service (only its hash)
        // nor in the profile (sealed).
        QVERIFY(!everything.contains(sessionSecretOf(data).toUtf8()));
    }

    void versionsAreRealTexts()
    {
        const Versions versions = App::versions();
        // The prefix fixes the library and its major version, so an update within that version
        // still passes.
        QVERIFY2(versions.firstVersion.startsWith(QStringLiteral("SQLite 3.")), qPrintable(versions.firstVersion));
        QVERIFY2(versions.secondVersion.startsWith(QStringLiteral("liblzma 5.")), qPrintable(versions.secondVersion));
        QVERIFY2(versions.cryptoLibraryVersion.startsWith(QStringLiteral("libsodium 1.")),
                 qPrintable(versions.cryptoLibraryVersion));
        // The pattern is tied to the start only: "1.2.3-dev" would pass and "v1.2.3" would not.
        QVERIFY2(versions.coreVersion.contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+"))),
                 qPrintable(versions.coreVersion));
        QCOMPARE(versions.fipsMode, false);
    }

    void cameras()
    {
        const VideoDevice muted = App::mutedVideoDevice();
        // The muted device is a proper handle, even though the list of cameras below is empty.
        QVERIFY(muted.isValid() && muted.address() != 0);
        // Waits for the first list in the stream, which must arrive even with no camera to report.
        const QList<VideoDevice> first = test::awaitTask(App::videoDevices().first());
        QVERIFY(first.isEmpty());
    }

    void extractedLogIsAnXzFileWithoutSecrets()
    {
        useProfile(QStringLiteral("quinn"));
        const QString password = QStringLiteral("Quinn-Unique-Pass-0815");
        const SigninData data = signUp(QStringLiteral("quinn"), password);
        App::open(data);
        // Opens a newer session of the same account over the first one. The first session's secret
        // stays in data for the search at the end.
        App::open(successData(itemsOf(ApiEndpointCalls::signin(endpoint(), "quinn", password))));
        QCOMPARE(outcomes(itemsOf(ApiEndpointCalls::signin(endpoint(), "quinn", "wrong"))),
                 QStringList({"processing", "invalidCredentials"}));
        // Taken before the extraction, to compare with the unpacked text. The next check makes
        // sure that there is a log at all.
        const QByteArray log = coreLog(QStringLiteral("quinn"));
        QVERIFY(log.contains("localcore.service"));

        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("activity.log.xz"));
        const auto items = itemsOf(App::extractLogs(file));
        QVERIFY(!items.isEmpty());
        QCOMPARE(items.last().finished, true);
        QCOMPARE(items.last().done, items.last().total);
        // The log may grow between the copy and the extraction, so the total can be larger than
        // the copy but not smaller.
        QVERIFY(items.last().total >= log.size());
        // Only the last item may be marked finished. With a single item this list is empty and the
        // loop does nothing.
        for (const auto& item : items.first(items.size() - 1)) {
            QCOMPARE(item.finished, false);
        }

        QCOMPARE(xz({QStringLiteral("-t"), file}), 0);
        // With -dc the text goes to standard output and the archive stays in place.
        test::SpawnedProcess unpack(QStringLiteral("xz"), {QStringLiteral("-dc"), file},
                                    QProcessEnvironment::systemEnvironment(), test::SpawnedProcess::Output::captured);
        // The output is read before the exit is awaited. A child whose pipe is full stops writing,
        // so waiting first could hang on a long log.
        const QByteArray extracted = unpack.readToEnd(test::scaledTimeout(10000));
        QVERIFY(unpack.waitForFinished(test::scaledTimeout(10000)));
        QCOMPARE(unpack.exitCode(), 0);
        // Lines written after the copy may follow, so the copy has to be the beginning and not the
        // whole.
        QVERIFY(extracted.startsWith(log));
        // The log is read again here, which also covers lines written during the extraction.
        for (const QByteArray& text : {coreLog(QStringLiteral("quinn")), extracted}) {
            QVERIFY(!text.contains(password.toUtf8()));
            QVERIFY(!text.contains(sessionSecretOf(data).toUtf8()));
        }
    }

    void extractingAnEmptyLogGivesAnEmptyArchive()
    {
        useProfile(QStringLiteral("no-log-yet"));
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("empty.xz"));
        const auto items = itemsOf(App::extractLogs(file));
        // One item with total 0 and done 0, already finished, so a caller waiting for the finished
        // mark is not left hanging.
        QCOMPARE(items, QList<ExtractLogsProgress>({{0, 0, true}}));
        QCOMPARE(xz({QStringLiteral("-t"), file}), 0);
    }

    void extractionToAnUnwritablePlaceEndsWithAnError()
    {
        // Here the error comes through the stream, whereas before start-up the call itself throws.
        StreamProbe<ExtractLogsProgress> probe(App::extractLogs(QStringLiteral("/nonexistent-folder/x.xz")));
        QVERIFY(probe.waitDone());
        QVERIFY(probe.error());
        // No progress is reported ahead of the error.
        QVERIFY(probe.items().isEmpty());
    }

    // The caller's wait ends at the finished item even when the stream stays open.
    void waitEndsAtFinishedWhileTheStreamStaysOpen()
    {
        // Must be set before the extraction starts, as it changes how that stream ends.
        LocalCore::control({{"cmd", "extract_logs_stays_open"}, {"value", true}});
        QTemporaryDir out;
        StreamProbe<ExtractLogsProgress> probe(App::extractLogs(out.filePath(QStringLiteral("open.xz"))));
        // last() needs a list that is not empty, so the order of the two conditions matters while
        // no item has come yet.
        QVERIFY(test::spinUntil([&probe] { return !probe.items().isEmpty() && probe.items().last().finished; }));
        LocalCore::waitIdle();
        QTest::qWait(50);
        // Checked after the pause, so that a late end of the stream would have had time to show.
        QVERIFY(!probe.done());
        // The archive is complete at the finished item, although the stream has not ended.
        QCOMPARE(xz({QStringLiteral("-t"), out.filePath(QStringLiteral("open.xz"))}), 0);
    }
};

MERVANTA_TEST_GUILESS_MAIN(AccountsTest)
#include "accounts_test.moc"
