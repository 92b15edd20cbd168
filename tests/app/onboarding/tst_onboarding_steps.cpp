/*
 * Runs the onboarding page states without their screens and checks the field errors, result texts,
 * page changes and logged events that follow. init() gives each test and each data row a new
 * profile and a router resting on the terms page; open() then pushes a page and ties a state to
 * it. Results come back on two paths: the actionResult signal fills the shared list of sheets, and
 * events() reads the profile's log file. Failures are arranged through control() before the press
 * that should meet them. Sign-in, sign-up and the name checks finish asynchronously, so tests wait
 * for the location to change or the busy flag to drop before they compare results.
 */
#include "api/messaging/messaging_calls.h"
#include "api/messaging/user_aliases_calls.h"
#include "app/core/core_service.h"
#include "app/onboarding/engine/google_sign_in.h"
#include "app/onboarding/states/licensing_agreement_state.h"
#include "app/onboarding/states/sign_in_state.h"
#include "app/onboarding/states/sign_up_choice_state.h"
#include "app/onboarding/states/sign_up_email_state.h"
#include "app/onboarding/states/sign_up_name_state.h"
#include "app/onboarding/states/sign_up_password_state.h"
#include "app/onboarding/states/sign_up_username_state.h"
#include "app/routing/app_navigator.h"
#include "app/routing/app_router.h"
#include "tests/support/local_accounts.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using namespace mervanta::test;

namespace {

// The .invalid top-level domain is reserved and never resolves, so a request really sent here
// cannot succeed. Most uses pass it while the private server is switched off, which shows that the
// leftover URL is ignored.
const QString kNoService = QStringLiteral("https://no-service.invalid");
// Expected for outcomes without a text of their own on the sign-in and sign-up password steps,
// such as userNeedsVerification. The Google choice words that same outcome differently.
const QString kUnknownState = QStringLiteral("An unknown error occurred. Please try again.");
// What a step may take (a sign-in opens and may rebuild the database) on a
// loaded machine, far beyond it.
const int kWaitMs = scaledTimeout(60000);

// One actionResult signal as received. Entries keep their order of arrival, so the last one is the
// newest message.
struct Sheet {
    bool success = false;
    QString text;
};

// A Google sign-in that answers what the test tells it.
class FakeGoogleSignIn : public GoogleSignIn {
public:
    // An empty value plays the part of a user who cancels. The test changes it between presses.
    std::optional<Account> account;
    QCoro::Task<void> signOut() override { co_return; }
    QCoro::Task<std::optional<Account>> signIn() override
    {
        // Answers with a copy so that account stays set: the Google test assigns it once and then
        // presses twice with the same token.
        auto copy = account;
        co_return copy;
    }
};

} // namespace

// Each onboarding step's state on a real router against the local core
// library: what it validates, sends, shows and where it goes.
class TestOnboardingSteps : public QObject {
    Q_OBJECT

    LocalAccounts accounts;
    // Rebuilt in init() and destroyed in cleanup(). The states are locals of the test functions,
    // so they are gone before the router that owns their pages' navigator.
    std::unique_ptr<AppRouter> router;
    // Filled by the lambdas connected to actionResult and emptied in init(), so a count of 1 means
    // one message in the current test or row.
    QList<Sheet> sheets;
    QString profile;
    // Raised once per init(), which Qt Test calls for each data row as well. It numbers the
    // profile directories and also makes the account names in signInOutcomes() unique.
    int profiles = 0;

    // The event lines of the current profile's log that contain `text`.
    QStringList events(const QString& text) const
    {
        // The file is read afresh on each call, so a count reflects what has been written by then.
        // A log that cannot be opened gives an empty list, the same answer as a log without a
        // match.
        QFile file(profile + QStringLiteral("/logs/core.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            // A plain, case-sensitive substring match. "sign_in_attempted" finds the event on
            // whichever screen logged it, while "sign_in_attempted|sign_in|" also ties it to one
            // screen.
            if (line.contains(text))
                out << line;
        }
        return out;
    }

    // Opens `location` over the terms page and gives its state the page.
    template <typename State>
    std::unique_ptr<State> open(const QString& location, const QVariant& extra = {})
    {
        // init() has already gone to /licensing, so pushing it again would stack a second terms
        // page under the test.
        if (location != QLatin1String("/licensing"))
            router->push(location, extra);
        auto state = std::make_unique<State>();
        // Has to follow the push, because topPage() is whatever page is uppermost now. The route
        // is also where a state gets its extras, and the username state its mode.
        state->setRoute(router->rootNavigator()->topPage());
        // Only states made by open() are recorded by this connection. Tests that build a state by
        // hand for a page already pushed connect it themselves when they need its messages.
        connect(state.get(), &OnboardingPageState::actionResult, this,
                [this](bool success, const QString& text) { sheets.append({success, text}); });
        return state;
    }

    // The null string for an empty list lets a comparison fail with a readable message, where
    // calling last() on an empty list would be an error.
    QString lastSheet() const { return sheets.isEmpty() ? QString() : sheets.last().text; }

    static QVariantMap extrasOfTop(AppRouter& r) { return r.rootNavigator()->topPage()->extra().toMap(); }

    // Creates an account that has an email address but no username. The choose-handle tests need
    // that to get the form shown, and the email step needs it as an address already taken.
    static SigninData signUpWithEmailOnly(const QString& email)
    {
        return LocalAccounts::successData(LocalAccounts::itemsOf(ApiEndpointCalls::signup(
            LocalAccounts::endpoint(),
            SignupParams{QStringLiteral("Mail"), QStringLiteral("Only"), email, std::nullopt, QStringLiteral("Secret-1"),
                         std::nullopt})));
    }

    void control(const QJsonObject& request) { LocalCore::control(request); }

private slots:
    void initTestCase()
    {
        // A failure here stops the run before the local service is started, and Qt Test then skips
        // the test functions.
        QVERIFY(accounts.isValid());
        accounts.start();
    }

    void init()
    {
        // The library and the service singleton outlive a single test, so both are reset before
        // the new profile is chosen. The router comes last and therefore shows its first page with
        // the new profile in place.
        LocalCore::reset();
        CoreService::instance().resetForTest();
        // The number is raised here and reused on the next line, so both calls name the same
        // profile: p1 for the first test, p2 for the next.
        profile = accounts.profileDir(QStringLiteral("p%1").arg(++profiles));
        accounts.useProfile(QStringLiteral("p%1").arg(profiles));
        router = std::make_unique<AppRouter>();
        router->go(QStringLiteral("/licensing"));
        // Cleared here and not in cleanup(), which still prints the list after a failure.
        sheets.clear();
    }

    void cleanup()
    {
        // A wait that times out reports only the location or flag it was watching. The messages
        // received meanwhile usually tell why the step did not go on.
        if (QTest::currentTestFailed()) {
            for (const Sheet& sheet : sheets)
                qWarning().noquote() << "sheet:" << sheet.success << sheet.text;
        }
        // The router and its pages go first, then the wait lets work already under way finish
        // before the next init() resets the library.
        router.reset();
        LocalCore::waitIdle();
    }

    void termsGateTheWaysOnAndAreNeverStored()
    {
        auto terms = open<LicensingAgreementState>(QStringLiteral("/licensing"));
        QVERIFY(!terms->accepted());
        // Neither way on may move the router while the box is clear. The count of one sign-in
        // event further down also shows that the refused press was not logged.
        terms->createAccount();
        terms->signIn();
        QCOMPARE(router->location(), QStringLiteral("/licensing"));

        terms->toggle();
        QVERIFY(terms->accepted());
        terms->toggle();
        QVERIFY(!terms->accepted());
        terms->setAccepted(true);
        terms->signIn();
        QCOMPARE(router->location(), QStringLiteral("/sign-in"));
        QCOMPARE(events(QStringLiteral("sign_in_from_license_tapped|licensing_agreement|")).size(), 1);
        // Brings the terms page back to the top, so the second way on starts from the same place
        // as the first.
        router->pop();
        terms->createAccount();
        QCOMPARE(router->location(), QStringLiteral("/sign-up-choice"));

        // The core library heard nothing but the event log.
        for (const QJsonValue& event : LocalCore::trace()) {
            const QJsonObject e = event.toObject();
            // The prefix also takes in longer names that begin with dispatch_call. Trace entries
            // with other names are passed over, and the first argument of a matching one tells
            // which call was made.
            if (e.value("name").toString().startsWith(QLatin1String("dispatch_call")))
                QCOMPARE(e.value("args").toArray().at(0).toInt(), 192);
        }
        // A new page starts with the box clear.
        QVERIFY(!LicensingAgreementState().accepted());
    }

    void termsPageThatCannotOpenNamesTheSite()
    {
        auto terms = open<LicensingAgreementState>(QStringLiteral("/licensing"));
        QUrl opened;
        QString message;
        // Takes the place of the real opener, so no browser starts. Returning false reports the
        // failure that leads to termsOpenFailed.
        terms->setUrlOpener([&opened](const QUrl& url) {
            opened = url;
            return false;
        });
        connect(terms.get(), &LicensingAgreementState::termsOpenFailed, this, [&message](const QString& m) { message = m; });
        terms->openTerms();
        QCOMPARE(opened, LicensingAgreementState::termsUrl());
        QCOMPARE(opened.path(), QStringLiteral("/legal/terms/"));
        QCOMPARE(message, QStringLiteral("There was an error opening the terms and conditions page. Please go to ")
                              + LicensingAgreementState::siteAddress() + QStringLiteral(" for more information"));
        // Following the link does not count as accepting the terms, even though the tap itself is
        // logged.
        QVERIFY(!terms->accepted());
        QCOMPARE(events(QStringLiteral("terms_conditions_link_tapped|licensing_agreement|")).size(), 1);
    }

    void signInRefusesInvalidFieldsAndSendsNothing()
    {
        auto signIn = open<SignInState>(QStringLiteral("/sign-in"));
        // Each value is one character short: 1 where 2 are needed, and 5 where 6 are needed. Both
        // errors are expected from a single press, so checking does not stop at the first bad
        // field.
        signIn->signIn(QStringLiteral("a"), QStringLiteral("abcde"), QString());
        QCOMPARE(signIn->fieldErrors().value("username").toString(), QStringLiteral("Username must be at least 2 characters"));
        QCOMPARE(signIn->fieldErrors().value("password").toString(), QStringLiteral("Password must be at least 6 characters"));
        signIn->setPrivateServer(true);
        signIn->signIn(QStringLiteral("someone"), QStringLiteral("secret-1"), QStringLiteral("  "));
        // Comparing the whole key list shows two things: a URL of blanks counts as missing, and
        // the username and password errors of the previous press are gone.
        QCOMPARE(signIn->fieldErrors().keys(), QStringList{"serverUrl"});
        QCOMPARE(signIn->fieldErrors().value("serverUrl").toString(), QStringLiteral("Private server URL is required"));
        QVERIFY(events(QStringLiteral("sign_in_attempted")).isEmpty());
        QVERIFY(!signIn->busy());
    }

    void signInOnTheDefaultServerAfterSwitchingBack()
    {
        LocalAccounts::signUp(QStringLiteral("back_to_default"), QStringLiteral("Secret-1"));
        auto signIn = open<SignInState>(QStringLiteral("/sign-in"));
        signIn->setPrivateServer(true);
        // Switching back must make the URL passed below irrelevant. If the state still used it,
        // the sign-in could not reach the conversations page.
        signIn->setPrivateServer(false);
        // The password is sent trimmed; a second submit (Enter) while it runs is ignored.
        signIn->signIn(QStringLiteral(" back_to_default "), QStringLiteral(" Secret-1 "), kNoService);
        // The flag is already up when signIn() returns, with no event loop in between. That is
        // what lets the state turn away the second submit on the next line; the single logged
        // attempt confirms it.
        QVERIFY(signIn->busy());
        signIn->signIn(QStringLiteral("back_to_default"), QStringLiteral("Secret-1"), kNoService);
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/conversations"), kWaitMs);
        QCOMPARE(events(QStringLiteral("sign_in_attempted|sign_in|")).size(), 1);
        QCOMPARE(App::state(), AppState::open);
        QVERIFY(CoreService::instance().servicesReady());
        // The counterpart of signInClearsACorruptedDatabaseOnce(): an ordinary sign-in must not go
        // through the recovery that clears the database.
        QVERIFY(events(QStringLiteral("corrupted_database_recovered")).isEmpty());
        QVERIFY(sheets.isEmpty());
    }

    void signInClearsACorruptedDatabaseOnce()
    {
        LocalAccounts::signUp(QStringLiteral("corrupted_once"), QStringLiteral("Secret-1"));
        // Sent after the sign-up, so that it is the sign-in below that meets the corrupted
        // database.
        control({{"cmd", "corrupt_next_open"}});
        auto signIn = open<SignInState>(QStringLiteral("/sign-in"));
        signIn->signIn(QStringLiteral("corrupted_once"), QStringLiteral("Secret-1"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/conversations"), kWaitMs);
        // One recovery is logged and the same press still ends in the conversations, so the user
        // does not have to submit again.
        QCOMPARE(events(QStringLiteral("corrupted_database_recovered|sign_in|")).size(), 1);
        QCOMPARE(App::state(), AppState::open);
    }

    void signInOutcomes_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sheet");
        // An empty outcome arranges no failure: the service itself rejects the password, since the
        // account was made with Secret-1.
        QTest::newRow("wrong password") << "" << "Wrong-pass" << "Invalid credentials";
        QTest::newRow("network") << "ioError" << "Secret-1" << "Network error";
        QTest::newRow("server") << "serverError" << "Secret-1" << "Server error";
        QTest::newRow("needs verification") << "userNeedsVerification" << "Secret-1" << kUnknownState;
    }
    void signInOutcomes()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, password);
        QFETCH(QString, sheet);
        // Accounts survive from row to row and signing up an existing name throws, so each row
        // takes its own name, such as outcome_7 when the profile counter is 7.
        const QString user = QStringLiteral("outcome_%1").arg(profiles);
        LocalAccounts::signUp(user, QStringLiteral("Secret-1"));
        if (!outcome.isEmpty())
            control({{"cmd", "service_outcome"}, {"operation", "signin"}, {"outcome", outcome}});
        auto signIn = open<SignInState>(QStringLiteral("/sign-in"));
        signIn->signIn(user, password, QString());
        // The location must not change here, so the end of the attempt is read from the busy flag.
        // The count of one sheet then proves that an attempt really ran and reported back.
        QTRY_VERIFY_WITH_TIMEOUT(!signIn->busy(), kWaitMs);
        QCOMPARE(sheets.size(), 1);
        QVERIFY(!sheets.first().success);
        QCOMPARE(sheets.first().text, sheet);
        QCOMPARE(router->location(), QStringLiteral("/sign-in"));
    }

    void passwordResetAlwaysEnablesTheButtonAgain_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("privateServer");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("sent") << "" << "reset_user" << false << true << "Reset password requested successfully!";
        QTest::newRow("unknown alias") << "" << "nobody_here" << false << false << kUnknownState;
        QTest::newRow("network") << "ioError" << "reset_user" << false << false << "Network error";
        QTest::newRow("server") << "serverError" << "reset_user" << false << false << "Server error";
        // The one row where the dialog's own private server is chosen. It is also the one row
        // where the busy flag is expected to stay down throughout.
        QTest::newRow("dialog's server has no service") << "" << "reset_user" << true << false << "Server error";
    }
    void passwordResetAlwaysEnablesTheButtonAgain()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, alias);
        QFETCH(bool, privateServer);
        QFETCH(bool, success);
        QFETCH(QString, sheet);
        try {
            LocalAccounts::signUp(QStringLiteral("reset_user"), QStringLiteral("Secret-1"));
        } catch (const std::exception&) {
            // Made by an earlier row.
        }
        if (!outcome.isEmpty())
            control({{"cmd", "service_outcome"}, {"operation", "resetPassword"}, {"outcome", outcome}});
        auto signIn = open<SignInState>(QStringLiteral("/sign-in"));
        // The sign-in screen's own private URL does not apply to the dialog.
        signIn->setPrivateServer(true);
        // The flag is down again by the time the sheet has arrived, so a later look could not tell
        // whether it was ever up. The lambda keeps the first rise it sees.
        bool wasBusy = false;
        connect(signIn.get(), &OnboardingPageState::busyChanged, this, [&] { wasBusy = wasBusy || signIn->busy(); });
        // The alias goes in with a blank on each side, so the row "sent" passes only if they are
        // removed before the account is looked up.
        signIn->sendPasswordReset(QStringLiteral(" %1 ").arg(alias), privateServer, kNoService);
        QTRY_COMPARE_WITH_TIMEOUT(sheets.size(), 1, kWaitMs);
        QCOMPARE(sheets.first().success, success);
        QCOMPARE(sheets.first().text, sheet);
        QVERIFY(!signIn->busy());
        // True is expected for the rows on the default server, false for the private one: with
        // privateServer false, "sent" must have raised the flag and dropped it again.
        QCOMPARE(wasBusy, !privateServer);
        QCOMPARE(events(QStringLiteral("password_reset_submitted|forgot_password|")).size(), 1);
    }

    void anonymousSignUpSendsTheUserNameAsFirstName()
    {
        auto choice = open<SignUpChoiceState>(QStringLiteral("/sign-up-choice"));
        choice->registerAnonymously();
        QCOMPARE(router->location(), QStringLiteral("/sign-up-anon-username"));
        QCOMPARE(events(QStringLiteral("register_anonymously|sign_up_choice|")).size(), 1);

        // registerAnonymously() has already pushed this page, and open() would push another, so
        // the state is built by hand on the page now on top.
        auto username = std::make_unique<SignUpUsernameState>();
        username->setRoute(router->rootNavigator()->topPage());
        // One class serves three pages, and the page decides the mode: anonymous here, email and
        // chooseHandle in later tests. In this mode the form is there without a call to start().
        QCOMPARE(username->mode(), SignUpUsernameState::Mode::anonymous);
        QVERIFY(username->formShown());
        username->setPrivateServer(true);
        username->setPrivateServer(false);
        username->setInviteCodeShown(true);
        username->setInviteCodeShown(false);
        // The two-character code passes because its field is hidden. The name step refuses the
        // same "AB" as too short while the field is shown.
        username->continueStep(QStringLiteral("anon_user1"), QStringLiteral("AB"), kNoService);
        QVERIFY(username->loading());
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/sign-up-password"), kWaitMs);
        QVERIFY(!username->loading());
        const QVariantMap extras = extrasOfTop(*router);
        QCOMPARE(extras.value("api").toString(), QString());
        QCOMPARE(extras.value("username").toString(), QStringLiteral("anon_user1"));
        // A hidden invite-code field still contributes its text.
        QCOMPARE(extras.value("inviteCode").toString(), QStringLiteral("AB"));

        auto password = std::make_unique<SignUpPasswordState>();
        password->setRoute(router->rootNavigator()->topPage());
        // The confirmation is compared with the untrimmed password.
        password->createAccount(QStringLiteral("Secret-1 "), QStringLiteral("Secret-1"));
        QCOMPARE(password->fieldErrors().value("confirmation").toString(), QStringLiteral("Passwords do not match"));
        QVERIFY(events(QStringLiteral("sign_up_attempted")).isEmpty());

        // Shows how extras become the request without sending it: the username doubles as first
        // name, "User" fills the last name, a missing email becomes nullopt, and the password
        // loses its outer blanks.
        const SignupParams params = password->signupParams(QStringLiteral(" Secret-1 "));
        QCOMPARE(params.firstName, QStringLiteral("anon_user1"));
        QCOMPARE(params.lastName, QStringLiteral("User"));
        QCOMPARE(params.email, std::nullopt);
        QCOMPARE(params.username, std::optional<QString>(QStringLiteral("anon_user1")));
        QCOMPARE(params.password, QStringLiteral("Secret-1"));
        QCOMPARE(params.inviteCode, std::optional<QString>(QStringLiteral("AB")));
    }

    void anonymousSignUpOpensTheAccount()
    {
        // Skips the earlier steps by handing over the extras they would have collected. Empty
        // strings stand for what was not entered; an empty invite code reaches the request as
        // nullopt.
        const QVariantMap extras{{"firstName", ""}, {"lastName", ""}, {"api", ""},
                                 {"inviteCode", ""}, {"email", ""}, {"username", "anon_user2"}};
        auto password = open<SignUpPasswordState>(QStringLiteral("/sign-up-password"), extras);
        QCOMPARE(password->signupParams(QStringLiteral("x")).inviteCode, std::nullopt);
        password->createAccount(QStringLiteral(" Secret-2 "), QStringLiteral(" Secret-2 "));
        QVERIFY(password->busy());
        // Pressed again while the first request runs. The single sign_up_attempted event below
        // shows that it was dropped.
        password->createAccount(QStringLiteral(" Secret-2 "), QStringLiteral(" Secret-2 "));
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/conversations"), kWaitMs);
        QCOMPARE(events(QStringLiteral("sign_up_attempted|sign_up_password|")).size(), 1);
        QCOMPARE(App::state(), AppState::open);
        QVERIFY(events(QStringLiteral("corrupted_database_recovered")).isEmpty());
        // The account was made with the trimmed password.
        LocalAccounts::signIn(QStringLiteral("anon_user2"), QStringLiteral("Secret-2"));
    }

    void signUpOutcomes_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("invite code") << "invalidInviteCode" << "Missing or Invalid Invite Code";
        QTest::newRow("network") << "ioError" << "Network error";
        QTest::newRow("needs verification") << "userNeedsVerification" << kUnknownState;
    }
    void signUpOutcomes()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, sheet);
        // Set before the press, since the outcome is what the sign-up request will be answered
        // with. No account needs to exist for these rows.
        control({{"cmd", "service_outcome"}, {"operation", "signup"}, {"outcome", outcome}});
        const QVariantMap extras{{"firstName", ""}, {"lastName", ""}, {"api", ""},
                                 {"inviteCode", ""}, {"email", ""}, {"username", "outcome_user"}};
        auto password = open<SignUpPasswordState>(QStringLiteral("/sign-up-password"), extras);
        password->createAccount(QStringLiteral("Secret-1"), QStringLiteral("Secret-1"));
        QTRY_VERIFY_WITH_TIMEOUT(!password->busy(), kWaitMs);
        QCOMPARE(lastSheet(), sheet);
        QCOMPARE(router->location(), QStringLiteral("/sign-up-password"));
    }

    void emailSignUpPassesItsExtrasOn()
    {
        auto name = open<SignUpNameState>(QStringLiteral("/sign-up-name"));
        name->setInviteCodeShown(true);
        name->continueToEmail(QStringLiteral(" Jo "), QStringLiteral("Doe"), QStringLiteral("AB"), QString());
        QCOMPARE(name->fieldErrors().value("inviteCode").toString(), QStringLiteral("Invite Code too short"));
        name->setInviteCodeShown(false);
        name->setPrivateServer(true);
        name->setPrivateServer(false);
        // The same input that was refused above is accepted now that the invite field is hidden,
        // and the code still travels on.
        name->continueToEmail(QStringLiteral(" Jo "), QStringLiteral("Doe"), QStringLiteral("AB"), kNoService);
        QCOMPARE(router->location(), QStringLiteral("/sign-up-email"));
        // The whole map is compared, so an extra or missing key fails too. The first name keeps
        // its blanks: this step passes on the text as typed.
        QCOMPARE(extrasOfTop(*router), (QVariantMap{{"firstName", " Jo "}, {"lastName", "Doe"}, {"api", ""},
                                                     {"inviteCode", "AB"}}));
        // The name step logs its press under sign_up_email, the page it leads to; no state for the
        // email page exists yet at this point.
        QCOMPARE(events(QStringLiteral("continue|sign_up_email|")).size(), 1);

        signUpWithEmailOnly(QStringLiteral("taken@example.com"));
        auto email = std::make_unique<SignUpEmailState>();
        email->setRoute(router->rootNavigator()->topPage());
        connect(email.get(), &OnboardingPageState::actionResult, this,
                [this](bool success, const QString& text) { sheets.append({success, text}); });
        email->continueToUsername(QStringLiteral("not-an-address"));
        QCOMPARE(email->fieldErrors().value("email").toString(), QStringLiteral("Enter a valid email address"));
        // Differs from the registered address by a capital and by outer blanks, yet must still be
        // found as taken.
        email->continueToUsername(QStringLiteral(" Taken@example.com "));
        QTRY_VERIFY_WITH_TIMEOUT(!email->busy(), kWaitMs);
        QCOMPARE(lastSheet(), QStringLiteral("Email address is already in use"));
        QCOMPARE(router->location(), QStringLiteral("/sign-up-email"));

        email->continueToUsername(QStringLiteral(" new@example.com "));
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/sign-up-email-username"), kWaitMs);
        // The check ignored the blanks, but the extras carry the address exactly as typed.
        QCOMPARE(extrasOfTop(*router).value("email").toString(), QStringLiteral(" new@example.com "));
        QCOMPARE(extrasOfTop(*router).value("inviteCode").toString(), QStringLiteral("AB"));

        LocalAccounts::signUp(QStringLiteral("taken_name"), QStringLiteral("Secret-1"));
        auto username = std::make_unique<SignUpUsernameState>();
        username->setRoute(router->rootNavigator()->topPage());
        connect(username.get(), &OnboardingPageState::actionResult, this,
                [this](bool success, const QString& text) { sheets.append({success, text}); });
        QCOMPARE(username->mode(), SignUpUsernameState::Mode::email);
        username->continueStep(QStringLiteral("taken_name"), QString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!username->loading(), kWaitMs);
        QCOMPARE(lastSheet(), QStringLiteral("Username is already in use"));
        username->continueStep(QStringLiteral("mail_user"), QString(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/sign-up-password"), kWaitMs);
        // The complete set after three steps: each added its own keys and left the earlier ones
        // untouched.
        QCOMPARE(extrasOfTop(*router), (QVariantMap{{"firstName", " Jo "}, {"lastName", "Doe"}, {"api", ""},
                                                     {"inviteCode", "AB"}, {"email", " new@example.com "},
                                                     {"username", "mail_user"}}));
    }

    // One press, one step: once a step has pushed the next page, its button
    // (a key that still reaches it while the next page slides in) neither
    // logs, checks nor pushes again.
    void aCoveredStepIgnoresItsButton()
    {
        const auto depth = [this] { return router->rootNavigator()->pages().size(); };
        // One counter serves the four steps: the first is logged as register_with_email, the other
        // three as continue on a screen whose name starts with sign_up_.
        const auto continues = [this] { return events(QStringLiteral("continue|sign_up_")).size()
                                               + events(QStringLiteral("register_with_email|")).size(); };
        auto choice = open<SignUpChoiceState>(QStringLiteral("/sign-up-choice"));
        // Presses once and waits for the next page, which must add one page and one event, then
        // presses again and expects the same totals. It returns nothing because the Qt Test macros
        // leave a function with a bare return on failure.
        const auto pressTwice = [&](const std::function<void()>& press, const QString& next) {
            const qsizetype before = depth();
            const int logged = continues();
            press();
            QTRY_COMPARE_WITH_TIMEOUT(router->location(), next, kWaitMs);
            QCOMPARE(depth(), before + 1);
            QCOMPARE(continues(), logged + 1);
            press();
            // Gives a check or push started by the second press time to show itself; comparing at
            // once could miss it.
            QTest::qWait(50);
            QCOMPARE(router->location(), next);
            QCOMPARE(depth(), before + 1);
            QCOMPARE(continues(), logged + 1);
        };
        pressTwice([&] { choice->registerWithEmail(); }, QStringLiteral("/sign-up-name"));

        // Each state is made only after the previous press has pushed its page, because it takes
        // the page then on top.
        SignUpNameState name;
        name.setRoute(router->rootNavigator()->topPage());
        pressTwice([&] { name.continueToEmail(QStringLiteral("Jo"), QStringLiteral("Doe"), QString(), QString()); },
                   QStringLiteral("/sign-up-email"));

        SignUpEmailState email;
        email.setRoute(router->rootNavigator()->topPage());
        pressTwice([&] { email.continueToUsername(QStringLiteral("once@example.com")); },
                   QStringLiteral("/sign-up-email-username"));
        QVERIFY(!email.busy());

        SignUpUsernameState username;
        username.setRoute(router->rootNavigator()->topPage());
        pressTwice([&] { username.continueStep(QStringLiteral("once_user"), QString(), QString()); },
                   QStringLiteral("/sign-up-password"));
        QVERIFY(!username.loading());
        QVERIFY(sheets.isEmpty());
    }

    void chooseHandleSkipsTheFormWhenANameExists()
    {
        // This page belongs to an account that is already open, so the sign-up result is opened
        // directly, without the earlier steps.
        App::open(LocalAccounts::signUp(QStringLiteral("has_a_handle"), QStringLiteral("Secret-1")));
        auto username = open<SignUpUsernameState>(QStringLiteral("/sign-up-choose-username"));
        QCOMPARE(username->mode(), SignUpUsernameState::Mode::chooseHandle);
        QVERIFY(!username->formShown());
        // Attached before start(), so that even a brief showing of the form would be counted. Zero
        // means the user went straight on.
        QSignalSpy formShown(username.get(), &SignUpUsernameState::formShownChanged);
        username->start();
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/conversations"), kWaitMs);
        QCOMPARE(formShown.count(), 0);
    }

    void chooseHandleTakesAlreadySetAsSuccess()
    {
        App::open(signUpWithEmailOnly(QStringLiteral("no-handle@example.com")));
        auto username = open<SignUpUsernameState>(QStringLiteral("/sign-up-choose-username"));
        // The signal fires while the form is being brought up, so it is remembered here and
        // checked after the wait.
        bool focused = false;
        connect(username.get(), &SignUpUsernameState::focusUsername, this, [&focused] { focused = true; });
        username->start();
        QTRY_VERIFY_WITH_TIMEOUT(username->formShown(), kWaitMs);
        QVERIFY(focused);
        QCOMPARE(router->location(), QStringLiteral("/sign-up-choose-username"));

        // The name is set meanwhile elsewhere: the answer alreadySet counts as success.
        const UserAliases aliases = MessagingCalls::userAliases(*App::messaging());
        // The call yields a series of results, and the last one decides. It works on the open
        // account directly, behind the back of the state, which still shows its form.
        const QList<SetAliasResult> set =
            LocalAccounts::itemsOf(UserAliasesCalls::setHandle(aliases, QStringLiteral("set_elsewhere")));
        QCOMPARE(set.last(), SetAliasResult::success);
        // Asks for a different name than the one just set. The account keeps a handle either way,
        // so the step moves on without an error.
        username->continueStep(QStringLiteral("another_name"), QString(), QString());
        QVERIFY(username->loading());
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/conversations"), kWaitMs);
        QCOMPARE(events(QStringLiteral("continue|sign_up_choose_username|")).size(), 1);
    }

    void chooseHandleFailureShowsItsText()
    {
        App::open(signUpWithEmailOnly(QStringLiteral("handle-fails@example.com")));
        // Here the name belongs to another account, unlike the case where this account already has
        // one, so the page stays and the text is shown.
        LocalAccounts::signUp(QStringLiteral("someone_else"), QStringLiteral("Secret-1"));
        auto username = open<SignUpUsernameState>(QStringLiteral("/sign-up-choose-username"));
        username->start();
        QTRY_VERIFY_WITH_TIMEOUT(username->formShown(), kWaitMs);
        username->continueStep(QStringLiteral("someone_else"), QString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!username->loading(), kWaitMs);
        QCOMPARE(lastSheet(), QStringLiteral("Username is already in use"));
        QCOMPARE(router->location(), QStringLiteral("/sign-up-choose-username"));
    }

    void googleChoiceWithoutClientIdSaysItIsUnavailable()
    {
        // The client id is static and shared between tests, so it is emptied explicitly. Without
        // one the choice answers at once and never becomes busy.
        GoogleSignIn::setClientId({});
        auto choice = open<SignUpChoiceState>(QStringLiteral("/sign-up-choice"));
        choice->registerWithGoogle();
        QVERIFY(!choice->busy());
        QCOMPARE(lastSheet(), QStringLiteral("Registration with Google is not available in this version."));
        QCOMPARE(router->location(), QStringLiteral("/sign-up-choice"));
    }

    void googleChoiceFollowsTheTokenSignIn()
    {
        // Declared before the state that uses it, so it is destroyed after it; install() is handed
        // its address.
        FakeGoogleSignIn google;
        GoogleSignIn::install(&google);
        GoogleSignIn::setClientId(QStringLiteral("123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.example"));
        auto choice = open<SignUpChoiceState>(QStringLiteral("/sign-up-choice"));

        // Cancelled: idle again, nothing said.
        choice->registerWithGoogle();
        QTRY_VERIFY_WITH_TIMEOUT(!choice->busy(), kWaitMs);
        QVERIFY(sheets.isEmpty());

        google.account = GoogleSignIn::Account{QStringLiteral("g@example.com"), QStringLiteral("token-1")};
        control({{"cmd", "identity_token"}, {"token", "token-1"}});
        // Applies to one request only: the press after this one signs in with the same token and
        // succeeds without a further control request.
        control({{"cmd", "service_outcome"}, {"operation", "signinWithToken"}, {"outcome", "userNeedsVerification"}});
        choice->registerWithGoogle();
        QVERIFY(choice->busy());
        // While the Google sign-in runs, the other choices must not push a page on top of it.
        choice->registerAnonymously();
        QCOMPARE(router->location(), QStringLiteral("/sign-up-choice"));
        QTRY_VERIFY_WITH_TIMEOUT(!choice->busy(), kWaitMs);
        QCOMPARE(lastSheet(), QStringLiteral("User not active yet"));

        choice->registerWithGoogle();
        // The token sign-in has opened the account by now, which is the state in which the
        // choose-handle page starts.
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/sign-up-choose-username"), kWaitMs);
        QCOMPARE(App::state(), AppState::open);
        // Both settings are static and would carry over into other tests, and the fake ends with
        // this function.
        GoogleSignIn::install(nullptr);
        GoogleSignIn::setClientId({});
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp file: its
// generated code compiles only where the class is visible.
MERVANTA_TEST_MAIN(TestOnboardingSteps)
#include "tst_onboarding_steps.moc"
