/*
 * Copies a core library message into an owned value and renders such values as text. The copy
 * recurses through arrays, starting at depth 0, and shares no memory with its source, so the
 * poster may free its object afterwards. Input that cannot be represented becomes a null value
 * instead of an error.
 */
#include "api/transport/native_value.h"

#include "api/codec/reply_decoder.h"

namespace mervanta {

namespace {
// Arrays nest only a few levels in practice; the limit keeps a corrupt
// object from exhausting the stack of a core library thread.
constexpr int MaxDepth = 64;

NativeValue copy(const MessagingNativeObject* object, int depth)
{
    // Depth 64 is still copied and depth 65 is not: an array at depth 64 keeps its length, but
    // each of its items becomes null.
    if (object == nullptr || depth > MaxDepth) {
        return {};
    }
    switch (object->type) {
    case MessagingNativeType_Bool:
        return NativeValue(object->value.as_bool);
    case MessagingNativeType_Int32:
        return NativeValue(object->value.as_int32);
    case MessagingNativeType_Int64:
        return NativeValue(object->value.as_int64);
    case MessagingNativeType_Double:
        return NativeValue(object->value.as_double);
    case MessagingNativeType_String:
        // A missing text pointer still gives a value of the string kind, so isString() holds and
        // isNull() does not.
        return NativeValue(object->value.as_string ? QString::fromUtf8(object->value.as_string) : QString());
    case MessagingNativeType_Array: {
        const auto& array = object->value.as_array;
        NativeValue::List items;
        // A negative length counts as empty. Null item pointers are kept as null values, so
        // positions do not shift.
        if (array.length > 0 && array.values != nullptr) {
            items.reserve(qsizetype(array.length));
            for (int64_t i = 0; i < array.length; ++i) {
                items.append(copy(array.values[i], depth + 1));
            }
        }
        return NativeValue(std::move(items));
    }
    case MessagingNativeType_TypedData:
    case MessagingNativeType_ExternalTypedData: {
        const auto& data = object->value.as_typed_data;
        if (data.length <= 0 || data.values == nullptr) {
            return NativeValue(QByteArray());
        }
        return NativeValue(QByteArray(reinterpret_cast<const char*>(data.values), qsizetype(data.length)));
    }
    case MessagingNativeType_Port:
        return NativeValue(NativeValue::Port{object->value.as_port.id});
    // An unknown type cannot be told apart from a real null afterwards.
    default:
        return {};
    }
}
} // namespace

NativeValue NativeValue::fromNative(const MessagingNativeObject* object)
{
    return copy(object, 0);
}

int64_t NativeValue::toInteger() const
{
    if (const auto* v = std::get_if<int32_t>(&m_value)) {
        return *v;
    }
    // Any other kind makes std::get throw std::bad_variant_access, so check isInteger() first.
    return std::get<int64_t>(m_value);
}

QString NativeValue::toString() const
{
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("null"); }
        QString operator()(bool v) const { return v ? QStringLiteral("true") : QStringLiteral("false"); }
        QString operator()(int32_t v) const { return QString::number(v); }
        QString operator()(int64_t v) const { return QString::number(v); }
        // Six significant digits by default: 1234567.0 reads "1.23457e+06".
        QString operator()(double v) const { return QString::number(v); }
        QString operator()(const QString& v) const { return v; }
        QString operator()(const List& v) const
        {
            QString text = QStringLiteral("[");
            for (qsizetype i = 0; i < v.size(); ++i) {
                if (i > 0) {
                    text += QLatin1String(", ");
                }
                // Nested lists recurse, as in "[1, [true, null]]". Texts are not quoted, so the
                // single item "a, b" reads like two.
                text += v[i].toString();
            }
            return text + QLatin1Char(']');
        }
        QString operator()(const QByteArray& v) const
        {
            return ReplyDecoder::bytesText(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(v.constData()), size_t(v.size())));
        }
        QString operator()(Port v) const { return QStringLiteral("SendPort(%1)").arg(v.id); }
    };
    return std::visit(Visitor{}, m_value);
}

} // namespace mervanta
