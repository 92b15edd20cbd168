#pragma once

#include "tests/support/wire_codec.h"

#include <QByteArray>
#include <QUuid>

// Identifiers and a conversation item written by hand, byte by byte.
namespace mervanta::test::samples {

constexpr const char* uuidA = "10000000 00112233445566778899aabbccddeeff";
constexpr const char* uuidB = "10000000 b0b0b0b0000040008000000000000001";
constexpr const char* uuidItem = "10000000 a1a1a1a1000040008000000000000001";
constexpr const char* uuidReply = "10000000 a2a2a2a2000040008000000000000002";
constexpr const char* uuidFirst = "10000000 a3a3a3a3000040008000000000000003";
// A's bytes in reverse order.
constexpr const char* uuidReversed = "10000000 ffeeddccbbaa99887766554433221100";

inline const QUuid idA{QStringLiteral("00112233-4455-6677-8899-aabbccddeeff")};
inline const QUuid idB{QStringLiteral("b0b0b0b0-0000-4000-8000-000000000001")};
inline const QUuid idItem{QStringLiteral("a1a1a1a1-0000-4000-8000-000000000001")};
inline const QUuid idReply{QStringLiteral("a2a2a2a2-0000-4000-8000-000000000002")};
inline const QUuid idFirst{QStringLiteral("a3a3a3a3-0000-4000-8000-000000000003")};
inline const QUuid idReversed{QStringLiteral("ffeeddcc-bbaa-9988-7766-554433221100")};

// An outgoing, delivered, forwarded and read text "hi" without a sender, at
// 1700000000.123456 s, with one reaction of B; it answers an incoming, edited
// call record of B (video, hung up, 5 s) at 1 µs, which itself answers a
// deleted item with everything empty.
inline QByteArray itemWithoutSenderBytes()
{
    const QByteArray first = WireCodec::hex({uuidFirst, "00 00000000 00000000 00 00 0000000000000000",
                                             "00000000", // deleted
                                             "00 00 00000000"});
    const QByteArray reply = WireCodec::hex({uuidReply, "01", uuidB, "00000000 01000000 01 00 0100000000000000",
                                             "06000000 01 01 07000000 404b4c0000000000", // call record
                                             "00 01", first.toHex(), "00000000"});
    return WireCodec::hex({uuidItem, "00 01000000 02000000 00 01 40222018240a0600",
                           "01000000 02000000 6869", // text "hi"
                           "01 01", reply.toHex(), "01000000", uuidB, "04000000 f09f918d"});
}

} // namespace mervanta::test::samples
