// Fuzzes the decoding of reply messages from the core library: the action
// byte, then values of the interface's shapes (primitives, texts, lists,
// options, records, enumerations, unions and handles). Decoding may fail, but
// only with the bindings' own failures, never by crashing, reading out of
// bounds or allocating from an unchecked count.

#include "api/codec/codec.h"
#include "api/codec/reply_decoder.h"
#include "api/errors/mervanta_error.h"
#include "api/handles/handle_exports.h"
#include "api/handles/handle_types.h"
#include "api/startup/app_configuration.h"

#include <cstdint>
#include <cstring>
#include <span>

using namespace mervanta;

namespace {
void noOpReference(void*) {}
void* lookup(const char*)
{
    return reinterpret_cast<void*>(&noOpReference);
}

enum class Tone : int32_t { low, middle, high };

struct Variant {
    int32_t tag = 0;
    QString text;
    std::optional<int64_t> number;
};

Variant readVariant(ByteReader& r)
{
    Variant v;
    v.tag = readUnionTag(r, 3);
    if (v.tag == 1) {
        v.text = read<QString>(r);
    } else if (v.tag == 2) {
        v.number = read<std::optional<int64_t>>(r);
    }
    return v;
}
} // namespace

template <>
struct mervanta::EnumTraits<Tone> {
    static constexpr const char* typeName = "Tone";
    static constexpr std::array<const char*, 3> names = {"low", "middle", "high"};
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        HandleExports::setLookup(&lookup);
        return true;
    }();
    (void)ready;
    if (size < 1) {
        return 0;
    }
    const std::span<const uint8_t> reply(data + 1, size - 1);
    try {
        switch (data[0] % 9) {
        case 0:
            (void)ReplyDecoder::decode<int64_t>(reply);
            break;
        case 1:
            (void)ReplyDecoder::decode<QString, CoreError>(reply);
            break;
        case 2:
            (void)ReplyDecoder::decode<AppConfiguration>(reply);
            break;
        case 3:
            (void)ReplyDecoder::decode<QList<QList<QString>>>(reply);
            break;
        case 4:
            (void)ReplyDecoder::decode<std::tuple<std::optional<QUuid>, QDateTime, Tone>>(reply);
            break;
        case 5:
            (void)ReplyDecoder::decode<std::optional<QList<VideoDevice>>>(reply);
            break;
        case 6:
            (void)ReplyDecoder::decode<QList<Variant>>(reply, [](ByteReader& r) {
                const qsizetype count = r.readListCount(4);
                QList<Variant> items;
                items.reserve(count);
                for (qsizetype i = 0; i < count; ++i) {
                    items.append(readVariant(r));
                }
                return items;
            });
            break;
        case 7:
            (void)ReplyDecoder::decode<std::tuple<bool, uint32_t, QByteArray, std::chrono::microseconds>>(reply);
            break;
        default:
            (void)ReplyDecoder::decode<QList<std::pair<QString, QList<Done>>>>(reply);
            break;
        }
    } catch (const MervantaError&) {
        // Expected: the bytes were not a valid reply of that shape.
    }
    return 0;
}
