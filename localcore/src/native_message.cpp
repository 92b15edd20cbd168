/*
 * Builds a tree of C structs that point into storage owned by the builder. Each factory method
 * takes a node from make(), sets the value that belongs to its type and returns a pointer for use
 * in array() or setRoot(). The containers are deques because appending to one leaves its existing
 * elements in place, so earlier pointers stay valid.
 */
#include "native_message.h"

namespace localcore {

NativeMessage::Node NativeMessage::make(int32_t type)
{
    MessagingNativeObject& node = m_nodes.emplace_back();
    node.type = type;
    return &node;
}

NativeMessage::Node NativeMessage::null()
{
    return make(MessagingNativeType_Null);
}

NativeMessage::Node NativeMessage::boolean(bool value)
{
    Node node = make(MessagingNativeType_Bool);
    node->value.as_bool = value;
    return node;
}

NativeMessage::Node NativeMessage::int64(int64_t value)
{
    Node node = make(MessagingNativeType_Int64);
    node->value.as_int64 = value;
    return node;
}

NativeMessage::Node NativeMessage::float64(double value)
{
    Node node = make(MessagingNativeType_Double);
    node->value.as_double = value;
    return node;
}

NativeMessage::Node NativeMessage::string(std::string text)
{
    Node node = make(MessagingNativeType_String);
    // The text is stored before c_str() is taken, as a short string may keep its characters inside
    // the object itself.
    node->value.as_string = m_strings.emplace_back(std::move(text)).c_str();
    return node;
}

NativeMessage::Node NativeMessage::array(std::vector<Node> items)
{
    Node node = make(MessagingNativeType_Array);
    // Only the pointers are stored, so the items must come from this builder or outlive it.
    std::vector<Node>& stored = m_arrays.emplace_back(std::move(items));
    node->value.as_array.length = static_cast<int64_t>(stored.size());
    node->value.as_array.values = stored.data();
    return node;
}

NativeMessage::Node NativeMessage::bytes(std::span<const uint8_t> data)
{
    Node node = make(MessagingNativeType_TypedData);
    // Copied, so the caller's buffer may go once this returns.
    std::vector<uint8_t>& stored = m_bytes.emplace_back(data.begin(), data.end());
    node->value.as_typed_data.type = MessagingTypedDataType_Uint8;
    node->value.as_typed_data.length = static_cast<int64_t>(stored.size());
    node->value.as_typed_data.values = stored.data();
    return node;
}

} // namespace localcore
