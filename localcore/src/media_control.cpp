/*
 * Answers the JSON control commands that drive calls, audio devices, cameras, screen shares and
 * test surfaces. One function compares the command name with each branch in turn, reads the
 * arguments through small typed readers and passes them to shared device lists, plug-in objects or
 * the switchboard of each service. Apart from flagOf, the readers throw std::invalid_argument for
 * input of the wrong shape. The branches that set the timing or replace a device list parse the
 * whole request first, so a bad value leaves the earlier state in place.
 */
#include "media_control.h"

#include "audio_endpoints.h"
#include "call_kit_link.h"
#include "call_media.h"
#include "call_switchboard.h"
#include "cameras.h"
#include "control_answer.h"
#include "core.h"
#include "plugin_audio.h"
#include "plugin_screencast.h"
#include "rendering_surface_provider.h"
#include "service_hub.h"
#include "test_surface_provider.h"

#include <stdexcept>

namespace localcore {

namespace {

// A missing key and an explicit null both give nullopt, so a caller can tell "not given" from 0. A
// negative number, a fraction or a text throws.
std::optional<int64_t> optionalCount(const JsonValue& request, const char* key)
{
    const JsonValue* value = request.find(key);
    if (!value || value->isNull())
        return std::nullopt;
    if (!value->isInteger() || value->asInteger() < 0)
        throw std::invalid_argument(std::string("\"") + key + "\" is not a non-negative integer");
    return value->asInteger();
}

// An empty text that is present is returned as it is; the fallback stands in only for a missing
// key or null.
std::string textOf(const JsonValue& request, const char* key, const std::string& fallback = {})
{
    const JsonValue* value = request.find(key);
    if (!value || value->isNull())
        return fallback;
    if (!value->isString())
        throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
    return value->asString();
}

// Unlike the other readers this one does not throw: a missing key, null, or a value such as 1 or
// "true" counts as false.
bool flagOf(const JsonValue& request, const char* key)
{
    const JsonValue* value = request.find(key);
    return value && value->type() == JsonValue::Type::Bool && value->asBool();
}

// Returns the position of the text in names, which callers cast straight to an enum. The order of
// each list must therefore follow the enum's numbering: "confirmed" in the phase list gives 4.
// Only a missing key or null takes the fallback; an unknown name or a value that is not a text
// throws.
int32_t nameIndexOf(const JsonValue& request, const char* key, const std::vector<std::string>& names, int32_t fallback)
{
    const JsonValue* value = request.find(key);
    if (!value || value->isNull())
        return fallback;
    for (size_t i = 0; i < names.size(); ++i) {
        if (value->isString() && value->asString() == names[i])
            return static_cast<int32_t>(i);
    }
    throw std::invalid_argument(std::string("\"") + key + "\" names no value");
}

Uuid uidOf(const JsonValue& request, const char* key)
{
    const std::optional<Uuid> uid = Uuid::parse(textOf(request, key));
    if (!uid)
        throw std::invalid_argument(std::string("\"") + key + "\" is not a uid");
    return *uid;
}

// A scripted call in the terms of the wire's call state.
CallView scriptedCall(const JsonValue& call)
{
    CallView view;
    view.callId = textOf(call, "callId", "scripted");
    view.phase = static_cast<CallView::Phase>(nameIndexOf(
        call, "phase", {"contacting", "ringing", "connecting", "securing", "confirmed", "reconnecting", "disconnected"},
        CallView::Contacting));
    view.direction = static_cast<CallView::Direction>(nameIndexOf(call, "direction", {"incoming", "outgoing"}, CallView::Outgoing));
    view.video = flagOf(call, "video");
    view.muted = flagOf(call, "muted");
    // The peer fields are set only when their key is present, so that otherwise the view keeps its
    // own defaults.
    if (call.find("peerUid"))
        view.peerUid = uidOf(call, "peerUid");
    if (call.find("peerAlias"))
        view.peerAlias = textOf(call, "peerAlias");
    if (call.find("displayName"))
        view.displayName = textOf(call, "displayName");
    view.security = static_cast<CallView::Security>(
        nameIndexOf(call, "security", {"suiteb", "suitebNewCertificate", "srtp"}, CallView::Srtp));
    view.fingerprint = textOf(call, "fingerprint");
    view.certificate = view.fingerprint;
    view.endStatus = static_cast<CallView::EndStatus>(nameIndexOf(
        call, "endStatus",
        {"contactUnavailable", "networkError", "busy", "rejected", "missed", "canceled", "noAnswer", "hangup"},
        CallView::Hangup));
    // A "members" array makes the call a conference even when it is empty; any other type is
    // ignored. Each member needs a valid "uid", while its two flags default to false.
    if (const JsonValue* members = call.find("members"); members && members->isArray()) {
        view.conference = true;
        for (const JsonValue& member : members->items())
            view.members.push_back({uidOf(member, "uid"), flagOf(member, "active"), flagOf(member, "muted")});
    }
    view.start = optionalCount(call, "start").value_or(0);
    view.end = optionalCount(call, "end").value_or(0);
    return view;
}

// Used once the audio endpoints have been replaced or restored, so that each service publishes its
// feed again after the change and not before it.
void republishAll(Core& core)
{
    for (const std::shared_ptr<Service>& service : core.serviceHub().services())
        service->feed().publishAll();
}

} // namespace

std::optional<JsonValue> MediaControl::handle(Core& core, const std::string& name, const JsonValue& request)
{
    if (name == "call_timing") {
        // Starts from the timing in force, so keys left out keep their present value:
        // {"ring_ms":5000} changes the ring timeout alone. The result is stored only after all
        // three values have been read.
        CallSwitchboard::Timing timing = CallSwitchboard::timing();
        if (const auto step = optionalCount(request, "step_ms"))
            timing.step = std::chrono::milliseconds(*step);
        if (const auto ring = optionalCount(request, "ring_ms"))
            timing.ringTimeout = std::chrono::milliseconds(*ring);
        if (const auto linger = optionalCount(request, "linger_ms"))
            timing.linger = std::chrono::milliseconds(*linger);
        CallSwitchboard::setTiming(timing);
        return okAnswer();
    }
    if (name == "call_setup_hold") {
        // Leaving out "held" counts as false and so lets the set-up go.
        CallSwitchboard::holdSetup(flagOf(request, "held"));
        return okAnswer();
    }
    if (name == "call_interrupt") {
        for (const std::shared_ptr<Service>& service : core.serviceHub().services())
            CallSwitchboard::of(service)->interrupt();
        return okAnswer();
    }
    if (name == "call_logs") {
        JsonValue calls = JsonValue::array();
        for (const CallSwitchboard::LogEntry& entry : CallSwitchboard::loggedCalls()) {
            JsonValue item = JsonValue::object();
            item.set("account", entry.account.toString());
            item.set("peer", entry.peer.toString());
            item.set("callId", entry.callId);
            // Direction and end reason go out as the numbers of their enums, not as the names that
            // scripted calls use.
            item.set("direction", int64_t(entry.direction));
            item.set("endReason", int64_t(entry.endReason));
            item.set("conference", entry.conference);
            calls.push(std::move(item));
        }
        JsonValue answer = JsonValue::object();
        answer.set("calls", std::move(calls));
        return answer;
    }
    if (name == "call_kit")
        return CallKitLink::instance().json();
    if (name == "call_audio")
        return PluginAudio::instance().json();
    if (name == "call_media")
        return CallMedia::instance().json();
    if (name == "audio_devices") {
        const JsonValue* devices = request.find("devices");
        // No list, or null, brings back the built-in endpoints, whereas an empty array is a real
        // list and leaves no endpoint at all.
        if (!devices || devices->isNull()) {
            AudioEndpoints::restore();
        } else {
            if (!devices->isArray())
                throw std::invalid_argument("\"devices\" is not a list");
            std::vector<AudioEndpoint> endpoints;
            for (const JsonValue& device : devices->items()) {
                const JsonValue* label = device.find("name");
                const std::optional<int64_t> id = optionalCount(device, "id");
                const std::optional<int64_t> kind = optionalCount(device, "kind");
                // The kind is checked against kKindCount before it is narrowed to int32_t, so a
                // huge number cannot wrap into the valid range. One bad device rejects the whole
                // list, as replace() runs only after the loop.
                if (!id || !kind || *kind >= AudioEndpoint::kKindCount || !label || !label->isString())
                    throw std::invalid_argument("a device needs an id, a kind 0-5 and a name");
                endpoints.push_back({*id, static_cast<int32_t>(*kind), label->asString()});
            }
            AudioEndpoints::replace(std::move(endpoints));
        }
        republishAll(core);
        return okAnswer();
    }
    if (name == "phone_push" || name == "phone_fail") {
        const Uuid account = uidOf(request, "account");
        // Stays empty when "call" is missing or is not an object, and is handed on like that. A
        // malformed call throws here, before any service has been given anything.
        std::optional<CallView> view;
        if (const JsonValue* call = request.find("call"); call && call->isObject())
            view = scriptedCall(*call);
        // The request names an account but no service, so the line goes to the switchboard of
        // every service together with the account.
        for (const std::shared_ptr<Service>& service : core.serviceHub().services()) {
            if (name == "phone_push")
                CallSwitchboard::of(service)->postScripted(account, view);
            else
                CallSwitchboard::of(service)->failLines(account, textOf(request, "text", "the phone stream failed"));
        }
        return okAnswer();
    }
    if (name == "video_devices") {
        const JsonValue* devices = request.find("devices");
        if (!devices || devices->isNull()) {
            Cameras::restore();
            return okAnswer();
        }
        if (!devices->isArray())
            throw std::invalid_argument("\"devices\" is not a list");
        std::vector<VideoSource> cameras;
        for (const JsonValue& device : devices->items()) {
            const std::optional<int64_t> id = optionalCount(device, "id");
            // Only the id is required here; a camera without a name is listed as "Camera".
            if (!id)
                throw std::invalid_argument("a camera needs an id and a name");
            cameras.push_back({*id, textOf(device, "name", "Camera")});
        }
        Cameras::replace(std::move(cameras));
        return okAnswer();
    }
    if (name == "screencast_select") {
        if (!PluginScreencast::instance().select())
            throw std::invalid_argument("no screen capture provider is registered");
        return okAnswer();
    }
    if (name == "screencast_state") {
        const std::optional<int64_t> x = optionalCount(request, "x");
        const std::optional<int64_t> y = optionalCount(request, "y");
        // optionalCount rejects negative numbers, so -1 cannot come from the request and is free
        // to mean "no coordinate given".
        return PluginScreencast::instance().state(x.value_or(-1), y.value_or(-1));
    }
    if (name == "screencast_stop") {
        PluginScreencast::instance().stop();
        return okAnswer();
    }
    if (name == "surfaces") {
        // The cast gives null both when no provider is installed and when the current one is of
        // another type; either way there is nothing to report and the command fails.
        const auto provider = std::dynamic_pointer_cast<TestSurfaceProvider>(RenderingSurfaceProvider::current());
        if (!provider)
            throw std::invalid_argument("another rendering-surface provider is installed");
        return provider->json();
    }
    if (name == "media_reset") {
        // The timing is put back before the hold is released, so set-up steps that were waiting go
        // on under the built-in timing.
        CallSwitchboard::setTiming(CallSwitchboard::builtInTiming());
        CallSwitchboard::holdSetup(false);
        CallSwitchboard::clearLoggedCalls();
        AudioEndpoints::restore();
        Cameras::restore();
        return okAnswer();
    }
    return std::nullopt;
}

} // namespace localcore
