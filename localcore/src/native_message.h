#pragma once

#include "messaging_abi.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace localcore {

// Builds a native message object tree (null, bool, int64, double, text,
// array, byte data) and owns every node, text and byte run of it. The
// application's post-message function deep-copies what it receives, so a
// message lives only for the duration of the post.
class NativeMessage {
public:
    using Node = MessagingNativeObject*;

    NativeMessage() = default;
    NativeMessage(const NativeMessage&) = delete;
    NativeMessage& operator=(const NativeMessage&) = delete;

    Node null();
    Node boolean(bool value);
    Node int64(int64_t value);
    Node float64(double value);
    Node string(std::string text);
    Node array(std::vector<Node> items);
    Node bytes(std::span<const uint8_t> data);

    // The object handed to the post-message function.
    void setRoot(Node root) { m_root = root; }
    MessagingNativeObject* root() const { return m_root; }

private:
    Node make(int32_t type);

    std::deque<MessagingNativeObject> m_nodes;
    std::deque<std::string> m_strings;
    std::deque<std::vector<Node>> m_arrays;
    std::deque<std::vector<uint8_t>> m_bytes;
    MessagingNativeObject* m_root = nullptr;
};

} // namespace localcore
