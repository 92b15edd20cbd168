// Byte layouts of call states, their security and end outcomes, and of the
// device kinds against bytes written by hand; the automatic audio device
// choice and the video surface fitting.

#include "api/calls/call_end_reason.h"
#include "api/calls/call_end_status.h"
#include "api/calls/call_state.h"
#include "api/calls/conference_member.h"
#include "api/codec/printed_form.h"
#include "api/devices/audio_device_choice.h"
#include "api/devices/device_kind.h"
#include "api/devices/video_surface_fit.h"
#include "api/errors/decode_error.h"
#include "api/errors/unimplemented_variant_error.h"
#include "tests/support/conversation_samples.h"
#include "tests/support/wire_codec.h"
#include "tests/support/test_registry.h"

#include <QtTest>

using namespace mervanta;
using mervanta::test::WireCodec;
using namespace mervanta::test::samples;

namespace {

// CallInfo "c1", no display name, peer with uid A and alias "bo", video,
// outgoing.
constexpr const char* callInfoWire
    = "02000000 6331 00 01 10000000 00112233445566778899aabbccddeeff 01 02000000 626f 01 01000000";

// Builds the expected instants. The wire counts microseconds, so the bytes 40420f00 00000000 read
// as 0x0f4240, or 1000000, and must equal utcSeconds(1).
QDateTime utcSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}
} // namespace

// Expected bytes are spelled out by hand instead of being produced by the encoder, so the same
// mistake in encoding and decoding cannot cancel out. Integers on the wire are little-endian and
// four bytes wide, apart from the eight-byte times; flags and presence markers take one byte.
class CallValuesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before the test of the same name and calls that test once per row. The
    // values streamed into a row must follow the order and types of the columns.
    void endOutcomesHaveTwoOrders_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        // The reasons start with missed, which the statuses hold at 4. That shifts the four
        // outcomes between them by one: index 1 is networkError as a status but contactUnavailable
        // as a reason. An index must therefore never be carried from one enum to the other.
        QTest::newRow("0") << 0 << "CallEndStatus.contactUnavailable"
                           << "CallEndReason.missed";
        QTest::newRow("1") << 1 << "CallEndStatus.networkError"
                           << "CallEndReason.contactUnavailable";
        QTest::newRow("2") << 2 << "CallEndStatus.busy"
                           << "CallEndReason.networkError";
        QTest::newRow("3") << 3 << "CallEndStatus.rejected"
                           << "CallEndReason.busy";
        QTest::newRow("4") << 4 << "CallEndStatus.missed"
                           << "CallEndReason.rejected";
        // From 5 on both orders agree, so a mix-up of the two enums shows only in the rows 0 to 4.
        QTest::newRow("5") << 5 << "CallEndStatus.canceled"
                           << "CallEndReason.canceled";
        QTest::newRow("6") << 6 << "CallEndStatus.noAnswer"
                           << "CallEndReason.noAnswer";
        QTest::newRow("7") << 7 << "CallEndStatus.hangup"
                           << "CallEndReason.hangup";
    }

    void endOutcomesHaveTwoOrders()
    {
        QFETCH(int, index);
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QByteArray wire(4, 0);
        qToLittleEndian<int32_t>(index, wire.data());
        // The same four bytes go through both decoders; only the requested type decides what the
        // index means.
        const auto decodedStatus = WireCodec::decode<CallEndStatus>(wire);
        const auto decodedReason = WireCodec::decode<CallEndReason>(wire);
        QCOMPARE(PrintedForm::of(decodedStatus), status);
        QCOMPARE(PrintedForm::of(decodedReason), reason);
        // Encoding again must give the original bytes, which catches an encoder whose order
        // differs from that of its decoder.
        QCOMPARE(WireCodec::encode(decodedStatus), wire);
        QCOMPARE(WireCodec::encode(decodedReason), wire);
    }

    void endOutcomesOutOfRange()
    {
        // The last valid index is 7, so 8 is the first one past the end. The ffffffff below is -1
        // when read as signed and far above 7 when read as unsigned, so it has to be refused
        // either way.
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<CallEndStatus>(WireCodec::hex({"08000000"})));
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<CallEndReason>(WireCodec::hex({"ffffffff"})));
        // A call record's reason crosses as an option: presence, then index.
        QCOMPARE(WireCodec::encode(std::optional<CallEndReason>(CallEndReason::rejected)),
                 WireCodec::hex({"01 04000000"}));
        // An absent reason is the single presence byte 0, with no index after it.
        QCOMPARE(WireCodec::encode(std::optional<CallEndReason>()), WireCodec::hex({"00"}));
    }

    void disconnectedCarriesSevenFieldsInOrder()
    {
        // Tag 6 selects Disconnected, and the fields follow without names or separators, so their
        // order is the format. The security field is itself a variant: tag 1, then the length 1
        // and "c", then the length 2 and "fp".
        const QByteArray wire = WireCodec::hex({"06000000", callInfoWire,
                                                "01", // mutedAudio
                                                "00", // peerMutedAudio
                                                "40420f0000000000", // start: 1 s
                                                "80841e0000000000", // end: 2 s
                                                "01000000 01000000 63 02000000 6670", // suitebNewCertificate
                                                "04000000"}); // endStatus
        const auto state = WireCodec::decode<CallState>(wire);
        // The reference points into state, which has to stay alive while it is used. If decoding
        // had chosen another alternative, std::get would throw and the test would fail.
        const auto& d = std::get<CallState::Disconnected>(state.value);
        QCOMPARE(d.callInfo.callId, QStringLiteral("c1"));
        QCOMPARE(d.callInfo.displayName, std::nullopt);
        QCOMPARE(d.callInfo.peer.uid, std::optional<Uid>(Uid(idA)));
        QCOMPARE(d.callInfo.peer.alias, std::optional<QString>(QStringLiteral("bo")));
        QVERIFY(d.callInfo.isVideoCall);
        QCOMPARE(d.callInfo.direction, CallDirection::outgoing);
        // The two mute flags differ on purpose in the bytes, 01 and then 00, so reading them in
        // the wrong order fails here.
        QVERIFY(d.mutedAudio);
        QVERIFY(!d.peerMutedAudio);
        QCOMPARE(d.start, utcSeconds(1));
        QCOMPARE(d.end, utcSeconds(2));
        QCOMPARE(d.secureState, (CallSecureState{CallSecureState::SuitebNewCertificate{"c", "fp"}}));
        // Index 4 is read in the status order and gives missed; in the reason order the same index
        // would be rejected.
        QCOMPARE(d.endStatus, CallEndStatus::missed);

        // The same through the accessors every variant shares.
        QCOMPARE(state.callInfo().callId, QStringLiteral("c1"));
        QVERIFY(state.mutedAudio());
        QVERIFY(!state.peerMutedAudio());
        QCOMPARE(state.start(), std::optional<QDateTime>(utcSeconds(1)));
        QCOMPARE(state.secureState()->logText(), QStringLiteral("NEW [fp] "));
        QCOMPARE(state.endStatus(), std::optional<CallEndStatus>(CallEndStatus::missed));
    }

    void setupAndEstablishedStates()
    {
        // Tags 0 to 3 carry the three common fields only.
        for (int tag = 0; tag < 4; ++tag) {
            // The tag is written by hand in front of a shared body. In that body the user is not
            // muted and the peer is, so swapped flags would be noticed.
            QByteArray wire(4, 0);
            qToLittleEndian<int32_t>(tag, wire.data());
            wire += WireCodec::hex({callInfoWire, "00 01"});
            const auto state = WireCodec::decode<CallState>(wire);
            // The position of an alternative in the variant equals its wire tag, so reordering the
            // alternatives changes the format.
            QCOMPARE(int(state.value.index()), tag);
            QVERIFY(state.peerMutedAudio());
            // States without these fields still answer the shared accessors, with an empty
            // optional or, for the security, a null pointer. Callers have to check before
            // dereferencing.
            QCOMPARE(state.start(), std::nullopt);
            QVERIFY(state.secureState() == nullptr);
            QCOMPARE(state.endStatus(), std::nullopt);
        }
        // Confirmed and reconnecting add the start and the security.
        for (int tag : {4, 5}) {
            QByteArray wire(4, 0);
            qToLittleEndian<int32_t>(tag, wire.data());
            // After the two mute flags come the start, one second, and security tag 2, which is
            // Srtp and carries no payload.
            wire += WireCodec::hex({callInfoWire, "00 00 40420f0000000000 02000000"});
            const auto state = WireCodec::decode<CallState>(wire);
            QCOMPARE(int(state.value.index()), tag);
            QCOMPARE(state.start(), std::optional<QDateTime>(utcSeconds(1)));
            QCOMPARE(*state.secureState(), CallSecureState{CallSecureState::Srtp{}});
        }
        // Tag 7 is one past Disconnected. An unknown variant tag is expected to raise
        // UnimplementedVariantError, while an enum index out of range raises DecodeError.
        QVERIFY_THROWS_EXCEPTION(UnimplementedVariantError,
                                 WireCodec::decode<CallState>(WireCodec::hex({"07000000", callInfoWire, "00 00"})));
    }

    void printedForms()
    {
        // The empty braces leave the peer without uid and alias; absent optionals are printed as
        // null.
        const CallInfo info{QStringLiteral("c1"), std::nullopt, {}, false, CallDirection::incoming};
        const CallState contacting{CallState::Contacting{info, false, true}};
        QCOMPARE(PrintedForm::of(contacting),
                 QStringLiteral("CallState.contacting(callInfo: CallInfo(callId: c1, displayName: null, "
                                "peer: PeerInfo(uid: null, alias: null), isVideoCall: false, "
                                "direction: CallDirection.incoming), mutedAudio: false, peerMutedAudio: true)"));
        // A variant without fields keeps its empty parentheses, whereas a plain enum value such as
        // the direction below prints without any.
        QCOMPARE(PrintedForm::of(CallSecureState{CallSecureState::Srtp{}}), QStringLiteral("CallSecureState.srtp()"));
        QCOMPARE(PrintedForm::of(CallSecureState{CallSecureState::Suiteb{"c", "fp"}}),
                 QStringLiteral("CallSecureState.suiteb(certificate: c, fingerprint: fp)"));
        QCOMPARE(PrintedForm::of(CallDirection::incoming), QStringLiteral("CallDirection.incoming"));
    }

    void securityLogText()
    {
        // The certified texts end in a space and SRTP does not. The extra parentheses are needed
        // because the preprocessor would take the comma inside the braces as a separator of macro
        // arguments.
        QCOMPARE((CallSecureState{CallSecureState::Suiteb{"c", "AB:CD"}}.logText()), QStringLiteral("[AB:CD] "));
        QCOMPARE((CallSecureState{CallSecureState::SuitebNewCertificate{"c", "AB:CD"}}.logText()),
                 QStringLiteral("NEW [AB:CD] "));
        QCOMPARE(CallSecureState{CallSecureState::Srtp{}}.logText(), QStringLiteral("SRTP"));
        QCOMPARE(CallSecureState{CallSecureState::Srtp{}}.fingerprint(), std::nullopt);
        // The two certified variants are told apart by their tag alone.
        QCOMPARE(WireCodec::encode(CallSecureState{CallSecureState::Suiteb{"c", "f"}}),
                 WireCodec::hex({"00000000 01000000 63 01000000 66"}));
        QVERIFY((CallSecureState{CallSecureState::Suiteb{"c", "f"}}
                 != CallSecureState{CallSecureState::SuitebNewCertificate{"c", "f"}}));
    }

    void conferenceMembers()
    {
        // The count 2 comes first, then a uid and two flag bytes for each member. Both members
        // have the same uid: decoding keeps duplicates, and merging them is left to
        // participants().
        const auto members
            = WireCodec::decode<QList<ConferenceMember>>(WireCodec::hex({"02000000", uuidA, "01 00", uuidA, "00 01"}));
        QCOMPARE(members.size(), 2);
        QCOMPARE(members[0], (ConferenceMember{Uid(idA), true, false}));
        QCOMPARE(members[1], (ConferenceMember{Uid(idA), false, true}));

        // The user stands first, once, however often the list names them.
        const Uid own(idA);
        const Uid peer(QUuid(QStringLiteral("ffeeddcc-bbaa-9988-7766-554433221100")));
        // The user is listed twice, behind the peer and with different flags, yet must come out as
        // one entry at the front.
        const QList<ConferenceMember> listed{{peer, false, true}, {own, false, false}, {own, true, true}};
        QCOMPARE(ConferenceMember::participants(own, true, listed),
                 (QList<ConferenceMember>{{own, true, true}, {peer, false, true}}));
        // Even an empty list yields the user. In both calls the last flag of that entry equals the
        // second argument, and the flag before it is true.
        QCOMPARE(ConferenceMember::participants(own, false, {}), (QList<ConferenceMember>{{own, true, false}}));
    }

    void deviceKinds()
    {
        // Index 5 is the highest kind, so 6 is the first value refused below.
        QCOMPARE(WireCodec::decode<DeviceKind>(WireCodec::hex({"05000000"})), DeviceKind::combined);
        QCOMPARE(WireCodec::decode<DeviceKind>(WireCodec::hex({"02000000"})), DeviceKind::earpiece);
        QCOMPARE(PrintedForm::of(DeviceKind::combined), QStringLiteral("DeviceKind.combined"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, WireCodec::decode<DeviceKind>(WireCodec::hex({"06000000"})));
    }

    // The rows fix a ranking: combined, then headset, then bluetooth, and otherwise index 0. Rank
    // beats position, so a headset at index 2 wins over a bluetooth device at index 0; among equal
    // kinds the first one wins.
    void audioDeviceChoice_data()
    {
        using K = DeviceKind;
        QTest::addColumn<QList<DeviceKind>>("kinds");
        QTest::addColumn<int>("picked"); // -1: nothing
        QTest::newRow("empty") << QList<K>{} << -1;
        QTest::newRow("combined wherever it stands") << QList<K>{K::headset, K::earpiece, K::combined} << 2;
        QTest::newRow("first combined") << QList<K>{K::combined, K::combined} << 0;
        QTest::newRow("headset before bluetooth") << QList<K>{K::bluetooth, K::loudspeaker, K::headset} << 2;
        QTest::newRow("bluetooth") << QList<K>{K::loudspeaker, K::bluetooth} << 1;
        QTest::newRow("else the first") << QList<K>{K::loudspeaker, K::earpiece, K::unspecified} << 0;
    }

    void audioDeviceChoice()
    {
        QFETCH(QList<DeviceKind>, kinds);
        QFETCH(int, picked);
        // The -1 of the table becomes an empty optional, which is the expected answer for an empty
        // list.
        QCOMPARE(AudioDeviceChoice::pick(kinds), picked < 0 ? std::nullopt : std::optional<qsizetype>(picked));
    }

    void videoSurfaceFit_data()
    {
        using M = VideoSurfaceFit::Mode;
        QTest::addColumn<bool>("ownView");
        QTest::addColumn<QSize>("frame"); // an invalid size: no item yet
        QTest::addColumn<QSize>("view");
        QTest::addColumn<int>("mode");
        const QSize portrait(360, 640);
        const QSize landscape(1280, 720);
        // A frame that is missing or has a zero or negative side cannot be fitted: the own view is
        // then hidden, the peer's is bare.
        QTest::newRow("own, no size yet") << true << QSize() << portrait << int(M::hidden);
        QTest::newRow("peer, no size yet") << false << QSize() << portrait << int(M::bare);
        QTest::newRow("own, no width") << true << QSize(0, 480) << portrait << int(M::hidden);
        QTest::newRow("peer, no width") << false << QSize(0, 480) << portrait << int(M::bare);
        QTest::newRow("peer, negative height") << false << QSize(640, -1) << landscape << int(M::bare);
        // The own view covers even when the orientations differ. The peer's covers only when they
        // match and is contained otherwise, so 640x480 in a 360x640 view gives contain.
        QTest::newRow("own, landscape in portrait") << true << QSize(640, 480) << portrait << int(M::cover);
        QTest::newRow("peer, landscape in portrait") << false << QSize(640, 480) << portrait << int(M::contain);
        QTest::newRow("peer, landscape in landscape") << false << QSize(640, 480) << landscape << int(M::cover);
        QTest::newRow("peer, portrait in portrait") << false << QSize(480, 640) << portrait << int(M::cover);
        // A square frame needs a fixed side: 500x500 counts as landscape, so it covers a landscape
        // view and is contained in a portrait one.
        QTest::newRow("peer, square counts as landscape") << false << QSize(500, 500) << landscape << int(M::cover);
        QTest::newRow("peer, square in portrait") << false << QSize(500, 500) << portrait << int(M::contain);
    }

    void videoSurfaceFit()
    {
        QFETCH(bool, ownView);
        QFETCH(QSize, frame);
        QFETCH(QSize, view);
        QFETCH(int, mode);
        // QSize() is -1 by -1 and stands for no size. Comparing with it, and not asking isValid(),
        // lets 640 by -1 reach mode() as a real size, which that row is there to test.
        const std::optional<QSize> size = frame == QSize() ? std::nullopt : std::optional<QSize>(frame);
        QCOMPARE(int(VideoSurfaceFit::mode(ownView, size, view)), mode);
    }
};

// The class with Q_OBJECT is defined in a source file, so the generated moc code is included at
// the end, where the full class definition is already visible.
MERVANTA_TEST_GUILESS_MAIN(CallValuesTest)
#include "call_values_test.moc"
