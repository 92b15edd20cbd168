#include "media_control.h"

#include "audio_endpoints.h"
#include "call_switchboard.h"
#include "core.h"
#include "rendering_surface_provider.h"
#include "service_hub.h"
#include "test_surface_provider.h"

#include <stdexcept>

namespace localcore {

namespace {

JsonValue ok()
{
    JsonValue answer = JsonValue::object();
    answer.set("ok", true);
    return answer;
}

std::optional<int64_t> integerOf(const JsonValue& request, const char* key)
{
    const JsonValue* value = request.find(key);
    if (!value || value->isNull())
        return std::nullopt;
    if (!value->isInteger() || value->asInteger() < 0)
        throw std::invalid_argument(std::string("\"") + key + "\" is not a non-negative integer");
    return value->asInteger();
}

void republishAll(Core& core)
{
    for (const std::shared_ptr<Service>& service : core.serviceHub().services())
        service->feed().publishAll();
}

} // namespace

std::optional<JsonValue> MediaControl::handle(Core& core, const std::string& name, const JsonValue& request)
{
    if (name == "call_timing") {
        CallSwitchboard::Timing timing = CallSwitchboard::timing();
        if (const auto step = integerOf(request, "step_ms"))
            timing.step = std::chrono::milliseconds(*step);
        if (const auto ring = integerOf(request, "ring_ms"))
            timing.ringTimeout = std::chrono::milliseconds(*ring);
        if (const auto linger = integerOf(request, "linger_ms"))
            timing.linger = std::chrono::milliseconds(*linger);
        CallSwitchboard::setTiming(timing);
        return ok();
    }
    if (name == "call_interrupt") {
        for (const std::shared_ptr<Service>& service : core.serviceHub().services())
            CallSwitchboard::of(service)->interrupt();
        return ok();
    }
    if (name == "call_logs") {
        JsonValue calls = JsonValue::array();
        for (const CallSwitchboard::LogEntry& entry : CallSwitchboard::loggedCalls()) {
            JsonValue item = JsonValue::object();
            item.set("account", entry.account.toString());
            item.set("peer", entry.peer.toString());
            item.set("callId", entry.callId);
            item.set("direction", int64_t(entry.direction));
            item.set("endReason", int64_t(entry.endReason));
            item.set("conference", entry.conference);
            calls.push(std::move(item));
        }
        JsonValue answer = JsonValue::object();
        answer.set("calls", std::move(calls));
        return answer;
    }
    if (name == "audio_devices") {
        const JsonValue* devices = request.find("devices");
        if (!devices || devices->isNull()) {
            AudioEndpoints::restore();
        } else {
            if (!devices->isArray())
                throw std::invalid_argument("\"devices\" is not a list");
            std::vector<AudioEndpoint> endpoints;
            for (const JsonValue& device : devices->items()) {
                const JsonValue* label = device.find("name");
                const std::optional<int64_t> id = integerOf(device, "id");
                const std::optional<int64_t> kind = integerOf(device, "kind");
                if (!id || !kind || *kind >= AudioEndpoint::kKindCount || !label || !label->isString())
                    throw std::invalid_argument("a device needs an id, a kind 0-5 and a name");
                endpoints.push_back({*id, static_cast<int32_t>(*kind), label->asString()});
            }
            AudioEndpoints::replace(std::move(endpoints));
        }
        republishAll(core);
        return ok();
    }
    if (name == "surfaces") {
        const auto provider = std::dynamic_pointer_cast<TestSurfaceProvider>(RenderingSurfaceProvider::current());
        if (!provider)
            throw std::invalid_argument("another rendering-surface provider is installed");
        return provider->json();
    }
    if (name == "media_reset") {
        CallSwitchboard::setTiming(CallSwitchboard::Timing{});
        CallSwitchboard::clearLoggedCalls();
        AudioEndpoints::restore();
        return ok();
    }
    return std::nullopt;
}

} // namespace localcore
