// Byte layouts of the values of the settings store, the session's services,
// contacts and group commands, against bytes written by hand.

#include "api/codec/printed_form.h"
#include "api/codec/reply_decoder.h"
#include "api/contacts/contact_filter.h"
#include "api/contacts/contact_type.h"
#include "api/contacts/group_permission.h"
#include "api/contacts/profile.h"
#include "api/contacts/uid.h"
#include "api/errors/decode_error.h"
#include "api/errors/generic_error.h"
#include "api/errors/unimplemented_variant_error.h"
#include "api/groups/create_group_result.h"
#include "api/groups/group_command_error.h"
#include "api/groups/group_result.h"
#include "api/messaging/aliases.h"
#include "api/messaging/online_state.h"
#include "api/messaging/resolve_result.h"
#include "api/messaging/set_alias_result.h"
#include "api/settings/read_setting_value.h"
#include "api/settings/setting_key.h"
#include "api/settings/setting_value.h"
#include "api/settings/store_setting_operation.h"
#include "tests/support/conversation_samples.h"
#include "tests/support/wire_codec.h"
#include "tests/support/test_registry.h"

#include <QHash>
#include <QtTest>

#include <span>

using namespace mervanta;
using mervanta::test::WireCodec;
using mervanta::test::span;
using namespace mervanta::test::samples;

namespace {

// One row of a layout table. The name appears in the failure text, the bytes are the expected wire
// form, and T is fixed per table, so rows of different types need separate tables.
template <typename T>
struct Layout {
    const char* name;
    T value;
    QByteArray bytes;
};

// Each value writes exactly its bytes and reads back from them equal.
template <typename T>
void checkLayouts(const std::vector<Layout<T>>& rows)
{
    // QVERIFY2 returns from the function it stands in, so by default a failing row ends this table
    // but not the test slot that called it. Later tables in the same slot still run.
    for (const auto& row : rows) {
        // The failure text shows the bytes actually written as spaced hex, ready to hold against
        // the row's own.
        QVERIFY2(WireCodec::encode(row.value) == row.bytes,
                 qPrintable(QStringLiteral("%1 wrote %2").arg(row.name, WireCodec::encode(row.value).toHex(' '))));
        // Decoding starts from the handwritten bytes, not from what encode produced, so a matching
        // mistake in writer and reader cannot cancel out.
        QVERIFY2(WireCodec::decode<T>(row.bytes) == row.value, row.name);
    }
}
} // namespace

// QtTest runs each private slot as one test. Most slots run tables of good values through
// checkLayouts, then feed the decoder bytes just outside the accepted range to pin which error
// type comes out. Integers, tags, counts and lengths are little-endian; tags, counts and lengths
// take four bytes, and an optional starts with a single presence byte.
class SessionValuesTest : public QObject {
    Q_OBJECT

private slots:
    void uidIsItsUuid()
    {
        const Uid uid(idA);
        // The wire form is a length of 16 (10000000) followed by the sixteen bytes in printed
        // order, without swapping any group.
        QCOMPARE(WireCodec::encode(uid), WireCodec::hex({uuidA}));
        // Decoded separately from the same bytes: equal, and hashed alike.
        const Uid first = WireCodec::decode<Uid>(WireCodec::hex({uuidA}));
        const Uid second = WireCodec::decode<Uid>(WireCodec::hex({uuidA}));
        QVERIFY(first == second);
        // qHash serves Qt containers and std::hash the standard ones. Both must agree with
        // operator==, or equal identifiers would land in different buckets.
        QCOMPARE(qHash(first), qHash(second));
        QCOMPARE(std::hash<Uid>{}(first), std::hash<Uid>{}(second));
        // The entry is stored under one object and looked up with the other, which works only if
        // hash and equality both go by content. A miss would give the default 0 instead of 1.
        QHash<Uid, int> byUid{{first, 1}};
        QCOMPARE(byUid.value(second), 1);
        // The length prefix is the same 16 and the bytes are reversed, so the inequality comes
        // from the content.
        QVERIFY(WireCodec::decode<Uid>(WireCodec::hex({"10000000 ffeeddccbbaa99887766554433221100"})) != first);
        // parse answers an optional identifier: absent for junk, not an error.
        QCOMPARE(WireCodec::decode<std::optional<Uid>>(WireCodec::hex({"00"})), std::nullopt);
        // The presence byte 01 is followed by the full identifier, including its own length
        // prefix.
        QCOMPARE(WireCodec::decode<std::optional<Uid>>(WireCodec::hex({"01", uuidA})), std::optional<Uid>(uid));
        // Fewer than 16 bytes are no identifier.
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<Uid>(WireCodec::hex({"0f000000 00112233445566778899aabbccddee"})));
    }

    void settingValues()
    {
        using V = SettingValue;
        // A four-byte tag from 0 to 5 comes first, then the payload of that variant. The list of
        // "a" and "bc" is tag 1, count 2, then 01000000 61 and 02000000 6263; an empty list still
        // writes its zero count. Integers take eight bytes: -1 is all ff, and 0x0102030405060708
        // has eight different bytes, so a wrong byte order would show. null_ and reset consist of
        // the tag alone.
        checkLayouts<V>({
            {"string", V::string(QStringLiteral("abc")), WireCodec::hex({"00000000 03000000 616263"})},
            {"empty stringList", V::stringList({}), WireCodec::hex({"01000000 00000000"})},
            {"stringList", V::stringList({QStringLiteral("a"), QStringLiteral("bc")}),
             WireCodec::hex({"01000000 02000000 01000000 61 02000000 6263"})},
            {"integer -1", V::integer(-1), WireCodec::hex({"02000000 ffffffffffffffff"})},
            {"integer", V::integer(0x0102030405060708), WireCodec::hex({"02000000 0807060504030201"})},
            {"boolean true", V::boolean(true), WireCodec::hex({"03000000 01"})},
            {"boolean false", V::boolean(false), WireCodec::hex({"03000000 00"})},
            {"null_", V::null_(), WireCodec::hex({"04000000"})},
            {"reset", V::reset(), WireCodec::hex({"05000000"})},
        });
        // Any non-zero byte reads as true.
        QCOMPARE(WireCodec::decode<V>(WireCodec::hex({"03000000 02"})), V::boolean(true));
        // Lists compare element by element, in order.
        QVERIFY(V::stringList({}) == V::stringList({}));
        // Both lists hold the same two strings, so a comparison that ignored order would wrongly
        // find them equal.
        QVERIFY(V::stringList({QStringLiteral("a"), QStringLiteral("b")}) !=
                V::stringList({QStringLiteral("b"), QStringLiteral("a")}));
        // Neither variant has a payload, so the comparison has to look at the variant itself.
        QVERIFY(V::null_() != V::reset());
        // Zero and false must stay distinct: a setting stored as an integer is not the same value
        // as a boolean one.
        QVERIFY(V::integer(0) != V::boolean(false));
        // Tag 6 is one past reset. Unknown tags of tagged values raise UnimplementedVariantError,
        // whereas an enum index out of range raises DecodeError.
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError, WireCodec::decode<V>(WireCodec::hex({"06000000"})));
        // The printed name keeps the trailing underscore of null_, and a variant without fields
        // still prints its parentheses.
        QCOMPARE(PrintedForm::of(V::null_()), QStringLiteral("SettingValue.null_()"));
        QCOMPARE(PrintedForm::of(V::reset()), QStringLiteral("SettingValue.reset()"));
    }

    void readSettingValues()
    {
        using R = ReadSettingValue;
        // The outer tag tells whether the value was specified (0) or is a default (1), and a
        // complete SettingValue with its own tag follows. Specified integer 5 is therefore 4 + 4 +
        // 8 = 16 bytes.
        checkLayouts<R>({
            {"specified integer", R{R::Specified{SettingValue::integer(5)}},
             WireCodec::hex({"00000000 02000000 0500000000000000"})},
            {"default_ null_", R{R::Default{SettingValue::null_()}}, WireCodec::hex({"01000000 04000000"})},
        });
        // Callers take the value inside either variant alike.
        const R fromDefault = WireCodec::decode<R>(WireCodec::hex({"01000000 04000000"}));
        // These bytes differ from the previous ones in the outer tag alone; the inner value is
        // null_ in both.
        const R fromStore = WireCodec::decode<R>(WireCodec::hex({"00000000 04000000"}));
        QVERIFY(fromDefault.isDefault());
        QVERIFY(!fromStore.isDefault());
        // The inner values match while the wrappers, compared next, do not: where a value came
        // from is part of a ReadSettingValue's equality.
        QCOMPARE(fromDefault.settingValue(), fromStore.settingValue());
        QVERIFY(fromDefault != fromStore);
        // The inner value 04000000 is valid here, so the error can only come from outer tag 2.
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError, WireCodec::decode<R>(WireCodec::hex({"02000000 04000000"})));
        // A bad inner tag fails the whole item.
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError, WireCodec::decode<R>(WireCodec::hex({"00000000 09000000"})));
    }

    void settingKeysAndWrites()
    {
        // A key is a bare four-byte number with no tag or length: 0x01020304 is written lowest
        // byte first as 04030201.
        checkLayouts<SettingKey>({{"key", SettingKey{0x01020304}, WireCodec::hex({"04030201"})}});
        // An operation is written as its key, the byte count and the bytes, so key 7 with two
        // bytes gives 07000000 02000000 0102.
        const StoreSettingOperation theme{7, QByteArray("\x01\x02", 2)};
        // An operation with no bytes still writes a zero count. Without it, a reader of a list
        // would take the next operation's key for the length.
        const StoreSettingOperation language{9, QByteArray()};
        checkLayouts<StoreSettingOperation>({
            {"operation", theme, WireCodec::hex({"07000000 02000000 0102"})},
            {"no bytes", language, WireCodec::hex({"09000000 00000000"})},
        });
        // The write argument: a count, then the operations in the caller's order.
        QCOMPARE(WireCodec::encode(QList<StoreSettingOperation>{theme, language}),
                 WireCodec::hex({"02000000 07000000 02000000 0102 09000000 00000000"}));
        // withValue's answer: a refusal is an absent operation, no failure.
        QCOMPARE(WireCodec::decode<std::optional<StoreSettingOperation>>(WireCodec::hex({"00"})), std::nullopt);
        // With presence byte 01, the operation follows in the same layout as in the table above.
        QCOMPARE(WireCodec::decode<std::optional<StoreSettingOperation>>(WireCodec::hex({"01 07000000 02000000 0102"})),
                 std::optional<StoreSettingOperation>(theme));
        // The arguments of withValue: the key, then the value.
        QCOMPARE(WireCodec::encode(std::make_tuple(SettingKey{7}, SettingValue::reset())),
                 WireCodec::hex({"07000000 05000000"}));
    }

    void sessionServices()
    {
        // Each of the two fields has its own presence byte, so an absent first field still takes
        // up one byte. "handle only" starts with 00 for that reason, and the string after 01 is
        // read as the second field.
        checkLayouts<Aliases>({
            {"no aliases", Aliases{}, WireCodec::hex({"00 00"})},
            {"both", Aliases{QStringLiteral("a@b"), QStringLiteral("bo")},
             WireCodec::hex({"01 03000000 614062 01 02000000 626f"})},
            {"handle only", Aliases{std::nullopt, QStringLiteral("bo")}, WireCodec::hex({"00 01 02000000 626f"})},
        });

        using RR = ResolveResult;
        // Tags 0 to 2 stand alone and found (3) is followed by the identifier. The first three
        // rows are four bytes long, so a payload written by mistake would show.
        checkLayouts<RR>({
            {"pending", RR{RR::Pending{}}, WireCodec::hex({"00000000"})},
            {"notFound", RR{RR::NotFound{}}, WireCodec::hex({"01000000"})},
            {"authError", RR{RR::AuthError{}}, WireCodec::hex({"02000000"})},
            {"found", RR{RR::Found{Uid(idA)}}, WireCodec::hex({"03000000", uuidA})},
        });
        // Tag 4 is the first one after found.
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError, WireCodec::decode<RR>(WireCodec::hex({"04000000"})));
        QCOMPARE(PrintedForm::of(RR{RR::Pending{}}), QStringLiteral("ResolveResult.pending()"));
        // A variant with a field prints the field's name and value, the identifier in its dashed
        // form.
        QCOMPARE(PrintedForm::of(RR{RR::Found{Uid(idA)}}),
                 QStringLiteral("ResolveResult.found(uid: 00112233-4455-6677-8899-aabbccddeeff)"));

        // Index 3 is accepted and index 4, two lines below, is refused, which fixes the upper end
        // of the enum.
        QCOMPARE(WireCodec::decode<OnlineState>(WireCodec::hex({"03000000"})), OnlineState::authFailure);
        QCOMPARE(enumText(OnlineState::online), QStringLiteral("OnlineState.online"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<OnlineState>(WireCodec::hex({"04000000"})));
        // Two separate indexes are checked, 4 and 6, so an enumerator inserted or moved before
        // either of them breaks the test even if the count still fits.
        QCOMPARE(WireCodec::decode<SetAliasResult>(WireCodec::hex({"04000000"})), SetAliasResult::alreadySet);
        QCOMPARE(WireCodec::decode<SetAliasResult>(WireCodec::hex({"06000000"})), SetAliasResult::success);
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<SetAliasResult>(WireCodec::hex({"07000000"})));
        // Read as signed, these bytes are -1, which would pass a check against the upper bound
        // alone. The decoder must refuse them under either reading.
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<SetAliasResult>(WireCodec::hex({"ffffffff"})));
    }

    void contacts()
    {
        // Filters are sent as their (non-consecutive) indexes.
        QCOMPARE(WireCodec::encode(ContactFilter::favorites), WireCodec::hex({"01000000"}));
        // After favorites at 1 comes contact at 3, so sending the position in a list of filters
        // instead of the enumerator's value would select the wrong filter.
        QCOMPARE(WireCodec::encode(ContactFilter::contact), WireCodec::hex({"03000000"}));
        QCOMPARE(WireCodec::encode(ContactFilter::group), WireCodec::hex({"04000000"}));

        // Index 1 is accepted and index 2 refused, so an unknown contact type is an error and does
        // not fall back to a known one.
        QCOMPARE(WireCodec::decode<ContactType>(WireCodec::hex({"01000000"})), ContactType::group);
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<ContactType>(WireCodec::hex({"02000000"})));
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<GroupPermission>(WireCodec::hex({"02000000"})));

        // The three optional fields are written in order, each with its own presence byte. In the
        // second row "Bo" is 01 02000000 426f, the absent middle field is 00, and the picture is
        // 01 followed by the same bytes as a Uid.
        checkLayouts<Profile>({
            {"empty", Profile{}, WireCodec::hex({"00 00 00"})},
            {"display and picture", Profile{QStringLiteral("Bo"), std::nullopt, idA},
             WireCodec::hex({"01 02000000 426f 00 01", uuidA})},
        });
        // Only the picture differs. The extra parentheses are needed because the preprocessor
        // would otherwise split the macro argument at the commas inside the braces.
        QVERIFY((Profile{QStringLiteral("Bo"), std::nullopt, std::nullopt} != Profile{QStringLiteral("Bo"), std::nullopt, idA}));

        // A member entry: the identifier, then the permission's index; past
        // the end of the list the answer is absent.
        using Member = std::optional<std::pair<Uid, GroupPermission>>;
        // The pair has no header of its own: presence byte, identifier, then the four-byte
        // permission index, where 1 is user.
        QCOMPARE(WireCodec::decode<Member>(WireCodec::hex({"01", uuidA, "01000000"})),
                 Member(std::pair(Uid(idA), GroupPermission::user)));
        QCOMPARE(WireCodec::decode<Member>(WireCodec::hex({"00"})), Member());
        // The identifier decodes correctly here; the permission index 5 after it still fails the
        // whole entry, and no partial member is returned.
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<Member>(WireCodec::hex({"01", uuidA, "05000000"})));
    }

    void groupResults()
    {
        // The optional identifier comes first and the result index second. The identifier is
        // present with success (1) and absent with pending (0) and groupSupportDisabled (4), so
        // those rows are just 00 and the index.
        checkLayouts<CreateGroupResult>({
            {"success", CreateGroupResult{Uid(idA), GroupResult::success}, WireCodec::hex({"01", uuidA, "01000000"})},
            {"pending", CreateGroupResult{std::nullopt, GroupResult::pending}, WireCodec::hex({"00 00000000"})},
            {"group support disabled", CreateGroupResult{std::nullopt, GroupResult::groupSupportDisabled},
             WireCodec::hex({"00 04000000"})},
        });
        // Index 5 is one past groupSupportDisabled.
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<GroupResult>(WireCodec::hex({"05000000"})));
    }

    void groupCommandErrors()
    {
        // An error reply of a setter: action 1, then the tag and the core's text.
        try {
            // The bytes read as error action 01, tag 1 for attachmentNotReady, length 5, then "not
            // y". The first template argument is the type a successful reply would carry; the
            // second says how to read the error.
            ReplyDecoder::decode<Unit, GroupCommandError>(span(WireCodec::hex({"01 01000000 05000000 6e6f742079"})));
            // Without this line a decode that returned normally would skip the catch block and the
            // test would pass.
            QFAIL("no error raised");
        } catch (const GroupCommandError& e) {
            QCOMPARE(e.variant(), GroupCommandError::Variant::attachmentNotReady);
            QCOMPARE(e.message(), QStringLiteral("not y"));
            QCOMPARE(e.toString(), QStringLiteral("GroupCommandError.attachmentNotReady(not y)"));
            QVERIFY(e == GroupCommandError(GroupCommandError::Variant::attachmentNotReady, QStringLiteral("not y")));
            // The texts are equal and the variants differ, so equality must take in both.
            QVERIFY(!(e == GroupCommandError(GroupCommandError::Variant::missingAlias, QStringLiteral("not y"))));
        }
        // Tag 2 with a zero-length text is still a known error; an empty message is no reason to
        // refuse it.
        QVERIFY_THROWS_EXCEPTION(
            GroupCommandError,
            ReplyDecoder::decode<Unit, GroupCommandError>(span(WireCodec::hex({"01 02000000 00000000"}))));
        // Tag 3 is unknown. The caller gets UnimplementedVariantError, not a GroupCommandError
        // with a made-up variant.
        QVERIFY_THROWS_EXCEPTION(
            UnimplementedVariantError,
            ReplyDecoder::decode<Unit, GroupCommandError>(span(WireCodec::hex({"01 03000000 00000000"}))));
        // Without the error decoder the same reply is a generic error.
        QVERIFY_THROWS_EXCEPTION(GenericError, ReplyDecoder::decode<Unit>(span(WireCodec::hex({"01 01000000 00000000"}))));
    }
};

MERVANTA_TEST_GUILESS_MAIN(SessionValuesTest)
#include "session_values_test.moc"
