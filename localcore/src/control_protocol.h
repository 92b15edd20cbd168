#pragma once

#include <string>
#include <string_view>

namespace localcore {

class Core;
class JsonValue;
class NativeMessage;

// The test-control channel behind localcore_control: one JSON request in,
// one JSON answer out. Unknown commands and malformed requests are answered
// with {"error": "..."}.
class ControlProtocol {
public:
    explicit ControlProtocol(Core& core) : m_core(core) {}

    std::string handle(std::string_view request);

private:
    JsonValue dispatch(const JsonValue& request);
    JsonValue reset();
    JsonValue setHash(const JsonValue& request);
    JsonValue fault(const JsonValue& request);
    JsonValue handshake(const JsonValue& request);
    JsonValue postRequest(const JsonValue& request);
    JsonValue lastArgs(const JsonValue& request);

    Core& m_core;
};

} // namespace localcore
