#include "service_control.h"

#include "service_hub.h"

#include <stdexcept>

namespace localcore {

namespace {

const JsonValue& member(const JsonValue& request, const char* key)
{
    const JsonValue* value = request.find(key);
    if (!value)
        throw std::invalid_argument(std::string("missing \"") + key + "\"");
    return *value;
}

const std::string& text(const JsonValue& request, const char* key)
{
    const JsonValue& value = member(request, key);
    if (!value.isString())
        throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
    return value.asString();
}

JsonValue ok()
{
    JsonValue answer = JsonValue::object();
    answer.set("ok", true);
    return answer;
}

} // namespace

std::optional<JsonValue> ServiceControl::handle(ServiceHub& hub, const std::string& name, const JsonValue& request)
{
    ServiceSwitches& switches = hub.switches();
    if (name == "service_outcome") {
        int64_t times = 1;
        if (const JsonValue* t = request.find("times"); t && !t->isNull()) {
            if (!t->isInteger())
                throw std::invalid_argument("\"times\" is not an integer");
            times = t->asInteger();
        }
        switches.forceOutcome(text(request, "operation"), text(request, "outcome"), times);
        return ok();
    }
    if (name == "identity_token") {
        const JsonValue& token = member(request, "token");
        if (!token.isNull() && !token.isString())
            throw std::invalid_argument("\"token\" is neither a text nor null");
        switches.setAcceptedIdentityToken(token.isNull() ? std::nullopt : std::optional(token.asString()));
        return ok();
    }
    if (name == "corrupt_next_open") {
        switches.setCorruptNextOpen(true);
        return ok();
    }
    if (name == "extract_logs_stays_open") {
        const JsonValue& value = member(request, "value");
        if (value.type() != JsonValue::Type::Bool)
            throw std::invalid_argument("\"value\" is not a bool");
        switches.setExtractLogsStaysOpen(value.asBool());
        return ok();
    }
    return std::nullopt;
}

} // namespace localcore
