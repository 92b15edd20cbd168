/*
 * Prints and hashes a conversation payload by visiting the variant it currently holds. For
 * printing, the variant's tied fields become text one by one, are joined, and are wrapped in the
 * type and variant names. Hashing uses selected fields and mixes in the variant's index. Both
 * results depend on the order of the alternatives in Variants.
 */
#include "api/conversations/conversation_payload.h"

#include "api/codec/printed_form.h"

#include <QStringList>

#include <type_traits>

namespace mervanta {

namespace {
template <typename T>
QString fieldText(const T& value)
{
    // The count is taken directly, so a duration of 2 ms prints as "2000".
    if constexpr (std::is_same_v<T, std::chrono::microseconds>) {
        return QString::number(value.count());
    } else {
        return PrintedForm::of(value);
    }
}

template <typename V>
QString namedFields(const V& variant)
{
    QStringList parts;
    // The comma fold runs left to right, so parts keeps the order of fields(); the name lookup by
    // index below relies on that.
    std::apply([&parts](const auto&... field) { (parts.append(fieldText(field)), ...); }, variant.fields());
    if constexpr (requires { V::fieldNames; }) {
        for (qsizetype i = 0; i < parts.size(); ++i) {
            parts[i] = QString::fromLatin1(V::fieldNames[std::size_t(i)]) + QLatin1String(": ") + parts[i];
        }
    }
    return parts.join(QLatin1String(", "));
}
} // namespace

QString ConversationPayload::toString() const
{
    const QString fields = std::visit([](const auto& variant) { return namedFields(variant); }, value);
    return QString::fromLatin1(typeName) + QLatin1Char('.') + QString::fromLatin1(variantNames[value.index()]) +
           QLatin1Char('(') + fields + QLatin1Char(')');
}

size_t qHash(const ConversationPayload& payload, size_t seed)
{
    // Over the fields that tell items apart most often; equal payloads hash
    // alike because every field used here takes part in equality.
    const size_t fieldsHash = std::visit(
        [seed](const auto& variant) -> size_t {
            using V = std::remove_cvref_t<decltype(variant)>;
            if constexpr (std::is_same_v<V, ConversationPayload::Text>) {
                return qHash(variant.contents, seed);
            } else if constexpr (std::is_same_v<V, ConversationPayload::Attachment>) {
                return qHash(variant.id, seed);
            } else if constexpr (std::is_same_v<V, ConversationPayload::SharedContact>) {
                return qHashMulti(seed, variant.display, variant.alias);
            } else if constexpr (std::is_same_v<V, ConversationPayload::GroupEvent>) {
                return qHash(variant.notification, seed);
            } else if constexpr (std::is_same_v<V, ConversationPayload::CallLog>) {
                return qHashMulti(seed, variant.videoCall, variant.duration.count());
            } else {
                // Deleted and KeyChangedNotification end here, so notifications with different
                // fingerprints share a hash and only equality separates them.
                return seed;
            }
        },
        payload.value);
    // Keeps variants without hashed fields apart: with seed 0, Deleted gives 0 and
    // KeyChangedNotification gives 4.
    return fieldsHash ^ payload.value.index();
}

} // namespace mervanta
