// Byte layouts, text forms and value semantics of the account operations'
// records, unions and enumerations, against bytes written by hand.

#include "api/app/app_state.h"
#include "api/app/extract_logs_progress.h"
#include "api/app/onboard_process_signin_data.h"
#include "api/app/onboard_process_void.h"
#include "api/app/signin_data.h"
#include "api/app/signup_params.h"
#include "api/app/user_alias_availability_process.h"
#include "api/app/versions.h"
#include "api/codec/printed_form.h"
#include "api/errors/decode_error.h"
#include "api/errors/unimplemented_variant_error.h"
#include "tests/support/wire_codec.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using mervanta::test::WireCodec;

namespace {
// "abc" as a text: i32 count, then the bytes.
constexpr const char* textAbc = "03000000 616263";
} // namespace

// Pins the byte format from both sides, encoding values to handwritten bytes and decoding such
// bytes to values. Texts carry a little-endian i32 count, optional fields a presence byte, and
// enumerations and unions an i32 tag. Records write their fields one after another without names,
// so reordering fields changes the format and must fail here.
class AppValuesTest : public QObject {
    Q_OBJECT

private slots:
    void signupParamsWithoutOptionalsWritesThreeAbsences()
    {
        const SignupParams params{QStringLiteral("Ann"), QStringLiteral("User"), std::nullopt, std::nullopt,
                                  QStringLiteral("pw"), std::nullopt};
        // The count comes lowest byte first: 04000000 is 4, followed by the four bytes of "User".
        // An absent field is the single byte 00 with nothing after it. Both sides are turned into
        // hex so that a failure prints readable bytes.
        QCOMPARE(WireCodec::encode(params).toHex(' '), WireCodec::hex({"03000000 416e6e",   // "Ann"
                                                                       "04000000 55736572", // "User"
                                                                       "00",                // no e-mail
                                                                       "00",                // no user name
                                                                       "02000000 7077",     // "pw"
                                                                       "00"})               // no invite code
                                                           .toHex(' '));
    }

    void signupParamsWithEveryField()
    {
        // Six different letters, so two swapped fields would show up.
        const SignupParams params{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                  QStringLiteral("e"), QStringLiteral("f")};
        // A present optional field is 01 and then the text: "01 01000000 63" is the mark, the
        // count 1 and "c".
        const QByteArray bytes = WireCodec::hex(
            {"01000000 61", "01000000 62", "01 01000000 63", "01 01000000 64", "01000000 65", "01 01000000 66"});
        QCOMPARE(WireCodec::encode(params).toHex(' '), bytes.toHex(' '));
        QCOMPARE(WireCodec::decode<SignupParams>(bytes), params);
    }

    void recordLayouts()
    {
        // A record adds no header of its own, so one with a single text has the same bytes as that
        // text.
        QCOMPARE(WireCodec::encode(SigninData{QStringLiteral("abc")}), WireCodec::hex({textAbc}));

        const QByteArray versionBytes = WireCodec::hex({"01000000 31", "01000000 32", textAbc, "00000000", "01"});
        // The fourth text has count 0. It equals QString() because Qt compares a null and an empty
        // string as equal.
        const Versions versions{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("abc"), QString(), true};
        QCOMPARE(WireCodec::decode<Versions>(versionBytes), versions);
        // Any non-zero byte is true.
        QCOMPARE(WireCodec::decode<Versions>(WireCodec::hex({"01000000 31", "01000000 32", textAbc, "00000000", "07"}))
                     .fipsMode,
                 true);

        // Two signed 64-bit numbers, lowest byte first, and a flag: 00 10 is 0x1000, which is
        // 4096, and eight ff bytes are -1.
        const QByteArray progressBytes = WireCodec::hex({"0010000000000000", "ffffffffffffffff", "01"});
        // The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(WireCodec::decode<ExtractLogsProgress>(progressBytes), (ExtractLogsProgress{4096, -1, true}));
        QCOMPARE(WireCodec::encode(ExtractLogsProgress{4096, -1, true}), progressBytes);
    }

    void signinItems_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("text");
        // The position in this list is the tag, so the order is part of what is tested.
        const QStringList names = {"processing",         "ioError",         "userNeedsVerification",
                                   "invalidInviteCode",  "invalidCredentials", "identifierTaken",
                                   "serverError"};
        for (int tag = 0; tag < names.size(); ++tag) {
            // Four zero bytes with the tag in the lowest one, so tag 3 becomes 03000000.
            QByteArray bytes(4, 0);
            bytes[0] = char(tag);
            QTest::addRow("%s", qPrintable(names[tag]))
                << bytes << tag << QStringLiteral("OnboardProcessSigninData.%1()").arg(names[tag]);
        }
        // Tag 7 is the one case with data after it.
        QTest::newRow("success") << WireCodec::hex({"07000000", textAbc}) << 7
                                 << "OnboardProcessSigninData.success(data: SigninData(value: <hidden>))";
    }

    void signinItems()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, outcome);
        QFETCH(QString, text);
        const auto item = WireCodec::decode<OnboardProcessSigninData>(bytes);
        QCOMPARE(int(item.outcome()), outcome);
        // Holds in both directions: data with success, and no data with the seven other outcomes.
        QCOMPARE(item.data().has_value(), outcome == 7);
        if (item.data()) {
            QCOMPARE(item.data()->value, QStringLiteral("abc"));
        }
        // The account data never shows in the text form.
        QCOMPARE(item.toString(), text);
        // Writing the decoded item again must give back the bytes it came from.
        QCOMPARE(WireCodec::encode(item), bytes);
    }

    void undecodableItemsFail()
    {
        // 8 is the first tag after success. The union answers unknown tags with an error of its
        // own, while the plain enumerations below raise DecodeError.
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError,
                                 WireCodec::decode<OnboardProcessSigninData>(WireCodec::hex({"08000000"})));
        // Read as a signed number this is -1, so tags below the range are refused too.
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError,
                                 WireCodec::decode<OnboardProcessSigninData>(WireCodec::hex({"ffffffff"})));
        // A success without its data is cut short.
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<OnboardProcessSigninData>(WireCodec::hex({"07000000"})));
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<OnboardProcessVoid>(WireCodec::hex({"08000000"})));
        // AppState ends at 2, so 3 is the first index out of range.
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<AppState>(WireCodec::hex({"03000000"})));
        QVERIFY_THROWS_EXCEPTION(DecodeError,
                                 WireCodec::decode<UserAliasAvailabilityProcess>(WireCodec::hex({"05000000"})));
    }

    void enumerationsByIndex()
    {
        QCOMPARE(WireCodec::decode<AppState>(WireCodec::hex({"02000000"})), AppState::open);
        QCOMPARE(WireCodec::decode<OnboardProcessVoid>(WireCodec::hex({"07000000"})), OnboardProcessVoid::success);
        QCOMPARE(WireCodec::decode<UserAliasAvailabilityProcess>(WireCodec::hex({"04000000"})),
                 UserAliasAvailabilityProcess::serverError);
        // The text form is the type's name, a dot and the value's name.
        QCOMPARE(enumText(AppState::open), QStringLiteral("AppState.open"));
        QCOMPARE(enumText(AppState::corruptedDatabase), QStringLiteral("AppState.corruptedDatabase"));
        QCOMPARE(enumText(OnboardProcessVoid::success), QStringLiteral("OnboardProcessVoid.success"));
        QCOMPARE(enumText(UserAliasAvailabilityProcess::pending), QStringLiteral("UserAliasAvailabilityProcess.pending"));
    }

    void valueSemantics()
    {
        const SignupParams a{"A", "B", std::nullopt, QStringLiteral("u"), "p", std::nullopt};
        SignupParams b = a;
        QCOMPARE(a, b);
        // Equal values must have equal hashes, or lookups in hash containers would miss them.
        QCOMPARE(qHash(a), qHash(b));
        // The optional now holds a null string, so it counts as present, and both equality and
        // hash have to notice.
        b.email = QString(); // present but empty differs from absent
        QVERIFY(!(a == b));
        QVERIFY(qHash(a) != qHash(b));

        QCOMPARE(OnboardProcessSigninData::success(SigninData{"x"}), OnboardProcessSigninData::success(SigninData{"x"}));
        QCOMPARE(qHash(OnboardProcessSigninData::success(SigninData{"x"})),
                 qHash(OnboardProcessSigninData::success(SigninData{"x"})));
        // The same case with different data is not equal, so the data takes part in the
        // comparison.
        QVERIFY(!(OnboardProcessSigninData::success(SigninData{"x"}) == OnboardProcessSigninData::success(SigninData{"y"})));
        QVERIFY(!(OnboardProcessSigninData::of<OnboardProcessVoid::ioError>() ==
                  OnboardProcessSigninData::of<OnboardProcessVoid::serverError>()));
        QCOMPARE(qHash(Versions{"a", "b", "c", "d", false}), qHash(Versions{"a", "b", "c", "d", false}));
        QCOMPARE(qHash(ExtractLogsProgress{1, 2, false}), qHash(ExtractLogsProgress{1, 2, false}));
    }

    void textFormsHideSecrets()
    {
        const SignupParams params{"Ann", "User", std::nullopt, QStringLiteral("ann"), "Secret-1", std::nullopt};
        // Absent fields print as null, and the password gives way to a fixed mark, so "Secret-1"
        // must not appear.
        QCOMPARE(params.toString(), QStringLiteral("SignupParams(firstName: Ann, lastName: User, email: null, "
                                                   "username: ann, password: <hidden>, inviteCode: null)"));
        // The total is printed before the done count, in the order of the fields.
        QCOMPARE(PrintedForm::of(ExtractLogsProgress{10, 5, false}),
                 QStringLiteral("ExtractLogsProgress(total: 10, done: 5, finished: false)"));
    }
};

MERVANTA_TEST_GUILESS_MAIN(AppValuesTest)
#include "app_values_test.moc"
