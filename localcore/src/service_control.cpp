/*
 * Turns JSON control commands into changes of the hub's test switches. Each command checks its
 * fields before it touches a switch, so a malformed request throws and leaves the switches as they
 * were. A recognised command gets the plain success answer, and an unknown name gives nothing.
 */
#include "service_control.h"

#include "control_answer.h"
#include "service_hub.h"

#include <stdexcept>

namespace localcore {

namespace {

// The reference points into the request and is valid only as long as that is. A field that is
// present but null passes here.
const JsonValue& requiredField(const JsonValue& request, const char* key)
{
    const JsonValue* value = request.find(key);
    if (!value)
        throw std::invalid_argument(std::string("missing \"") + key + "\"");
    return *value;
}

const std::string& requiredText(const JsonValue& request, const char* key)
{
    const JsonValue& value = requiredField(request, key);
    if (!value.isString())
        throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
    return value.asString();
}

} // namespace

std::optional<JsonValue> ServiceControl::handle(ServiceHub& hub, const std::string& name, const JsonValue& request)
{
    ServiceSwitches& switches = hub.switches();
    if (name == "service_outcome") {
        // An absent or null count means one request. Zero and negative counts pass through, and
        // forceOutcome() gives them their meaning: disarm, and no limit.
        int64_t times = 1;
        if (const JsonValue* t = request.find("times"); t && !t->isNull()) {
            if (!t->isInteger())
                throw std::invalid_argument("\"times\" is not an integer");
            times = t->asInteger();
        }
        switches.forceOutcome(requiredText(request, "operation"), requiredText(request, "outcome"), times);
        return okAnswer();
    }
    if (name == "identity_token") {
        // The field must be there even to clear the token: null clears it, while leaving it out is
        // an error.
        const JsonValue& token = requiredField(request, "token");
        if (!token.isNull() && !token.isString())
            throw std::invalid_argument("\"token\" is neither a text nor null");
        switches.setAcceptedIdentityToken(token.isNull() ? std::nullopt : std::optional(token.asString()));
        return okAnswer();
    }
    if (name == "corrupt_next_open") {
        switches.setCorruptNextOpen(true);
        return okAnswer();
    }
    if (name == "extract_logs_stays_open") {
        const JsonValue& value = requiredField(request, "value");
        if (value.type() != JsonValue::Type::Bool)
            throw std::invalid_argument("\"value\" is not a bool");
        switches.setExtractLogsStaysOpen(value.asBool());
        return okAnswer();
    }
    return std::nullopt;
}

} // namespace localcore
