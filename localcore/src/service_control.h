#pragma once

#include "json_value.h"

#include <optional>
#include <string>

namespace localcore {

class ServiceHub;

// The control commands of the service side's test switches:
//   {"cmd":"service_outcome","operation":"signin","outcome":"ioError","times":1}
//   {"cmd":"identity_token","token":"..."}   (null: no token is accepted)
//   {"cmd":"corrupt_next_open"}
//   {"cmd":"extract_logs_stays_open","value":true}
class ServiceControl {
public:
    // The answer, or nothing when the command is not one of these. Throws
    // std::exception for a malformed request.
    static std::optional<JsonValue> handle(ServiceHub& hub, const std::string& name, const JsonValue& request);
};

} // namespace localcore
