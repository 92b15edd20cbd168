/*
 * Checks the input rules of Validator with tables of texts and expected answers. rules_data()
 * pairs a pointer to a rule with a text and a message, and rules() calls the rule through that
 * pointer, so a new case needs just one more row. The confirmation rule takes two texts and
 * parseInteger() returns a number, so these two have tables of their own. The tests share one
 * Validator and call const rules on it, so no test prepares anything for another.
 */
#include "app/widgets/validator.h"
#include "app_localizations.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;

namespace {
using Rule = QString (Validator::*)(const QString&) const;
}

// The test table stores its cells by meta type, so the pointer type is registered here. The macro
// specialises a Qt template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Rule)

// Every rule against the English catalogue: a null answer is valid, else the
// message of the first failing test.
class TestValidator : public QObject {
    Q_OBJECT

    Validator validator;

private slots:
    // "__format__" stands for the format hint, whose text carries an example.
    void rules_data()
    {
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString valid;
        // QtTest demands that a cell has exactly the type of its column. The parameters turn a
        // literal into a QString and a member's address into a Rule before they are streamed.
        auto row = [](const char* name, Rule rule, const QString& text, const QString& message) {
            QTest::newRow(name) << rule << text << message;
        };
        const Rule signIn = &Validator::validateUsernameSignIn;
        row("sign-in: two letters inside blanks", signIn, "  ab  ", valid);
        row("sign-in: one letter", signIn, "a", "Username must be at least 2 characters");
        // Blanks count as an empty name: the answer is that it is missing, not that it is too
        // short.
        row("sign-in: blanks only", signIn, "   ", "Username is required");
        row("sign-in: no upper limit", signIn, QString(300, u'a'), valid);
        row("routing: same as sign-in", &Validator::validateUsernameRouting, "a", "Username must be at least 2 characters");

        const Rule signUp = &Validator::validateUsernameSignUp;
        // Six characters satisfy the lower limit, so it is the lack of a letter that is refused;
        // "123456a" below is valid.
        row("sign-up: six digits", signUp, "123456", "Username is invalid");
        row("sign-up: letters with a dot", signUp, "john.doe", valid);
        row("sign-up: five letters", signUp, "abcde", "Username must be at least 6 characters");
        row("sign-up: 25 letters", signUp, QString(25, u'a'), valid);
        row("sign-up: 26 letters", signUp, QString(26, u'a'), "Username can't be longer than 25 characters");
        row("sign-up: blank inside", signUp, "john doe", "Username is invalid");
        row("sign-up: digits and a letter", signUp, "123456a", valid);
        row("sign-up: trailing newline is no end", signUp, "123456\n", "Username is invalid");

        const Rule password = &Validator::validatePassword;
        row("password: empty", password, "", "Password is required");
        row("password: five", password, "abcde", "Password must be at least 6 characters");
        row("password: six inside blanks", password, " abcdef ", valid);

        const Rule email = &Validator::validateEmail;
        row("e-mail: empty", email, " ", "A valid e-mail is required");
        row("e-mail: two-letter last label", email, "a.b@example.io", valid);
        row("e-mail: one-letter last label", email, "a@example.i", "Enter a valid email address");
        row("e-mail: trimmed before the check", email, " a@b.de ", valid);

        row("first name: empty", &Validator::validateFirstName, "", "A first name is required");
        // Three characters as typed would pass a minimum of two, so this refusal shows that the
        // length is taken after trimming.
        row("first name: one letter", &Validator::validateFirstName, " J ", "First Name must be at least 2 characters");
        row("first name: two", &Validator::validateFirstName, "Jo", valid);
        row("last name: empty", &Validator::validateLastName, "", "A last name is required");
        row("last name: one letter", &Validator::validateLastName, "D", "Last Name must be at least 2 characters");

        const Rule invite = &Validator::validateInviteCode;
        // The code is optional: an empty text is valid, while two characters are too short.
        row("invite: empty", invite, "", valid);
        row("invite: two", invite, "AB", "Invite Code too short");
        row("invite: three", invite, "ABC", valid);

        const Rule url = &Validator::validatePrivateServerUrl;
        row("url: empty", url, "", "Private server URL is required");
        row("url: two labels", url, "example.com", valid);
        row("url: scheme and path", url, "https://api.example.com/api/", valid);
        row("url: host and port", url, "example.com:8443", "Enter a valid URL");
        row("url: single label", url, "localhost", "Enter a valid URL");
        row("url: dotted IPv4", url, "10.0.0.1", valid);
        row("url: query", url, "https://example.com/?a=1", "Enter a valid URL");

        const Rule timeout = &Validator::validateCallTimeout;
        row("timeout: empty", timeout, "", "This field is required");
        // Both limits belong to the allowed range: 10 and 3600 pass, 9 and 3601 don't.
        row("timeout: 9", timeout, "9", "Timeout must be at least 10 seconds");
        row("timeout: 10", timeout, "10", valid);
        row("timeout: 3600", timeout, "3600", valid);
        row("timeout: 3601", timeout, "3601", "Timeout cannot exceed 1 hour (3600 seconds)");
        row("timeout: letters", timeout, "ten", "Timeout must be a valid number");
        // Read as 16, which lies within 10 to 3600.
        row("timeout: hexadecimal", timeout, " 0x10 ", valid);

        const Rule stun = &Validator::validateStunTurn;
        row("stun: host and port", stun, "stun.example.com:3478", valid);
        // Without a colon host and port can't be told apart, so the hint for the whole format is
        // due. With a single colon, the rows below expect a message about the faulty half.
        row("stun: no colon", stun, "stun.example.com", "__format__");
        row("stun: bracketed IPv6", stun, "[::1]:3478", "__format__");
        row("stun: port without host", stun, ":3478", "Domain is required");
        row("stun: host without port", stun, "stun.example.com:", "Port is required");
        row("stun: port 0", stun, "stun.example.com:0", "Port must be between 1-65535");
        row("stun: port 65536", stun, "stun.example.com:65536", "Port must be between 1-65535");
        row("stun: underscore in host", stun, "stun_1.example.com:3478", "Invalid domain format");
        row("stun: port letters", stun, "stun.example.com:abc", "Port must be a number");
        row("stun: hexadecimal port", stun, "stun.example.com:0x10", valid);
        // This text has no colon either, so the test for blank must come before the one for the
        // format.
        row("stun: blank", stun, "  ", "This field is required");
    }
    void rules()
    {
        QFETCH(Rule, rule);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Taking the hint from the catalogue keeps the table right when its example changes.
        if (message == QLatin1String("__format__"))
            message = validator.catalogue().invalidFormat();
        const QString answer = (validator.*rule)(text);
        // A valid row demands a null answer, so an empty string that isn't null fails too.
        if (message.isEmpty())
            QVERIFY2(answer.isNull(), qPrintable(answer));
        else
            QCOMPARE(answer, message);
    }

    void confirmationComparesUntrimmedTexts_data()
    {
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("valid");
        QTest::newRow("equal") << "secret1" << "secret1" << true;
        // Trimming either text would make these two equal and hide the difference.
        QTest::newRow("lacks the trailing blank") << "secret1" << "secret1 " << false;
        // Equality is all this rule looks at; a missing password is reported by
        // validatePassword().
        QTest::newRow("both empty") << "" << "" << true;
    }
    void confirmationComparesUntrimmedTexts()
    {
        QFETCH(QString, confirmation);
        QFETCH(QString, password);
        QFETCH(bool, valid);
        const QString answer = validator.validateConfirmPassword(confirmation, password);
        QCOMPARE(answer.isNull(), valid);
        if (!valid)
            QCOMPARE(answer, QStringLiteral("Passwords do not match"));
    }

    void integerLiterals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("isNumber");
        QTest::newRow("decimal") << " 42 " << qint64(42) << true;
        QTest::newRow("signed") << "-7" << qint64(-7) << true;
        QTest::newRow("hexadecimal") << "0x10" << qint64(16) << true;
        // The 0 in the rows that are no number is a filler which integerLiterals() doesn't
        // compare.
        QTest::newRow("hex without digits") << "0x" << qint64(0) << false;
        QTest::newRow("decimal point") << "1.5" << qint64(0) << false;
        // Above 9223372036854775807, the largest qint64, so the result is no value instead of a
        // wrapped or clamped one.
        QTest::newRow("too large") << "99999999999999999999" << qint64(0) << false;
    }
    void integerLiterals()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QFETCH(bool, isNumber);
        const std::optional<qint64> parsed = Validator::parseInteger(text);
        // A failed comparison leaves the test here, so the dereference below is reached with a
        // value present.
        QCOMPARE(parsed.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*parsed, value);
    }
};

MERVANTA_TEST_GUILESS_MAIN(TestValidator)
#include "tst_validator.moc"
