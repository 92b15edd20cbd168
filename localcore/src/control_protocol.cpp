/*
 * Runs control commands given as JSON texts and answers each with a JSON text. handle parses the
 * request and passes it to dispatch, which picks the command by its "cmd" member; the commands
 * known here come first, then the service, conversation, media and mail handlers are asked in
 * turn. Several commands set or read state held by the core, such as its trace, fault switches and
 * handle counts. A malformed request throws, and handle turns the exception into an answer with an
 * "error" member.
 */
#include "control_protocol.h"

#include "control_answer.h"
#include "conversation_control.h"
#include "core.h"
#include "json_value.h"
#include "mail_control.h"
#include "native_message.h"
#include "provider_registry.h"
#include "media_control.h"
#include "service_control.h"

#include <cerrno>
#include <cstdlib>
#include <future>
#include <stdexcept>

namespace localcore {

namespace {

class ControlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const JsonValue& protocolMember(const JsonValue& request, const char* key)
{
    const JsonValue* value = request.find(key);
    if (!value)
        throw ControlError(std::string("missing \"") + key + "\"");
    return *value;
}

// An integer given as a JSON number or as a text (decimal or 0x-hex).
int64_t protocolIntegerOf(const JsonValue& value, const char* key)
{
    if (value.isInteger())
        return value.asInteger();
    if (value.isString()) {
        const std::string& text = value.asString();
        char* end = nullptr;
        errno = 0;
        // Base 0 picks the base from the prefix, so "0x10" gives 16 and "010" gives 8. The
        // unsigned parse comes first to admit the upper half of the 64-bit range:
        // "0xFFFFFFFFFFFFFFFF" becomes -1.
        const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
        if (!text.empty() && end && *end == '\0' && errno == 0 && text[0] != '-')
            return static_cast<int64_t>(parsed);
        // Reached by texts with a leading minus, as strtoull would accept "-5" by wrapping it.
        // errno is not reset, so a text that overflowed the first parse fails here too.
        const long long signedParsed = std::strtoll(text.c_str(), &end, 0);
        if (!text.empty() && end && *end == '\0' && errno == 0)
            return signedParsed;
    }
    throw ControlError(std::string("\"") + key + "\" is not an integer");
}

// Nodes are created by the message they are passed to, and arrays are converted depth first, so
// [1, [true]] makes the inner array before the outer one. An object at any depth makes the entire
// conversion fail.
NativeMessage::Node toNative(NativeMessage& message, const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::Type::Null: return message.null();
    case JsonValue::Type::Bool: return message.boolean(value.asBool());
    case JsonValue::Type::Integer: return message.int64(value.asInteger());
    case JsonValue::Type::Double: return message.float64(value.asDouble());
    case JsonValue::Type::String: return message.string(value.asString());
    case JsonValue::Type::Array: {
        std::vector<NativeMessage::Node> items;
        for (const JsonValue& item : value.items())
            items.push_back(toNative(message, item));
        return message.array(std::move(items));
    }
    case JsonValue::Type::Object: break;
    }
    throw ControlError("objects cannot be posted");
}

// High nibble first, two digits a byte: the bytes 0x0A and 0xFF give "0aff".
std::string toHex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}

} // namespace

// Parsing and serializing are inside the try as well, so invalid JSON also gets an answer.
std::string ControlProtocol::handle(std::string_view request)
{
    try {
        return dispatch(JsonValue::parse(request)).serialize();
    } catch (const std::exception& e) {
        JsonValue answer = JsonValue::object();
        answer.set("error", std::string(e.what()));
        return answer.serialize();
    }
}

JsonValue ControlProtocol::dispatch(const JsonValue& request)
{
    if (!request.isObject())
        throw ControlError("request is not an object");
    const JsonValue& cmd = protocolMember(request, "cmd");
    if (!cmd.isString())
        throw ControlError("\"cmd\" is not a text");
    const std::string& name = cmd.asString();

    if (name == "reset")
        return reset();
    if (name == "trace") {
        JsonValue answer = JsonValue::object();
        answer.set("events", m_core.trace().eventsJson());
        // The member is present only when the count is not zero, so its absence means that no
        // events were dropped.
        if (const uint64_t dropped = m_core.trace().dropped())
            answer.set("dropped", JsonValue::fromU64(dropped));
        return answer;
    }
    if (name == "set_hash")
        return setHash(request);
    if (name == "fault")
        return fault(request);
    if (name == "handshake")
        return handshake(request);
    if (name == "post_request")
        return postRequest(request);
    if (name == "responses") {
        JsonValue answer = JsonValue::object();
        answer.set("responses", m_core.host().responsesJson());
        return answer;
    }
    if (name == "last_args")
        return lastArgs(request);
    if (name == "handles")
        return m_core.handles().countsJson();
    if (name == "providers") {
        // What the native plug-in registered; "clear": true forgets it after
        // answering.
        JsonValue answer = ProviderRegistry::instance().json();
        const JsonValue* clear = request.find("clear");
        // The type is tested before the value is read, so a number or a text here leaves the
        // registry as it is.
        if (clear != nullptr && clear->type() == JsonValue::Type::Bool && clear->asBool())
            ProviderRegistry::instance().clear();
        return answer;
    }
    if (name == "wait_idle") {
        // A worker that waited here would be waiting for its own job to end.
        if (m_core.pool().onWorkerThread())
            throw ControlError("wait_idle called from a worker thread");
        m_core.pool().waitIdle();
        return okAnswer();
    }
    // An empty optional means the handler does not take the command, and the next one is asked;
    // the first answer wins.
    if (std::optional<JsonValue> answer = ServiceControl::handle(m_core.serviceHub(), name, request))
        return std::move(*answer);
    if (std::optional<JsonValue> answer = ConversationControl::handle(m_core.serviceHub(), name, request))
        return std::move(*answer);
    if (std::optional<JsonValue> answer = MediaControl::handle(m_core, name, request))
        return std::move(*answer);
    if (std::optional<JsonValue> answer = MailControl::handle(m_core.serviceHub(), name, request))
        return std::move(*answer);
    throw ControlError("unknown command \"" + name + "\"");
}

// Clears the records and switches held by the core. The API hash and the provider registry are not
// among them and need their own commands.
JsonValue ControlProtocol::reset()
{
    m_core.trace().clear();
    m_core.host().clearResponses();
    m_core.faults().clear();
    m_core.handles().resetCounts();
    m_core.setDropNextHandshake(false);
    m_core.serviceHub().switches().clear();
    return okAnswer();
}

JsonValue ControlProtocol::setHash(const JsonValue& request)
{
    const int64_t value = protocolIntegerOf(protocolMember(request, "value"), "value");
    // Keeps the low 32 bits, so 0xFFFFFFFF and -1 set the same hash.
    m_core.setApiHash(static_cast<int32_t>(static_cast<uint32_t>(value)));
    return okAnswer();
}

// Everything is checked before the switch is set, so a rejected request leaves the faults
// unchanged.
JsonValue ControlProtocol::fault(const JsonValue& request)
{
    const int64_t function = protocolIntegerOf(protocolMember(request, "function"), "function");
    const JsonValue& replyValue = protocolMember(request, "reply");
    if (!replyValue.isString())
        throw ControlError("\"reply\" is not a text");
    FaultSwitches::Reply reply;
    if (replyValue.asString() == "panic")
        reply = FaultSwitches::Reply::Panic;
    else if (replyValue.asString() == "error")
        reply = FaultSwitches::Reply::Error;
    else if (replyValue.asString() == "action")
        reply = FaultSwitches::Reply::Action;
    else
        throw ControlError("\"reply\" must be \"panic\", \"error\" or \"action\"");

    std::string text;
    if (const JsonValue* t = request.find("text")) {
        if (!t->isString())
            throw ControlError("\"text\" is not a text");
        text = t->asString();
    }
    int64_t action = 0;
    if (const JsonValue* a = request.find("action"))
        action = protocolIntegerOf(*a, "action");
    // The range matters only for an action reply; for the others the value is cut to its low byte,
    // 256 becoming 0.
    if (reply == FaultSwitches::Reply::Action && (action < 0 || action > 255))
        throw ControlError("\"action\" must be a byte");
    // A missing or null "times" is passed on as -1.
    int64_t times = -1;
    if (const JsonValue* t = request.find("times"); t && !t->isNull())
        times = protocolIntegerOf(*t, "times");
    m_core.faults().set(static_cast<int32_t>(function), reply, std::move(text), static_cast<uint8_t>(action), times);
    return okAnswer();
}

JsonValue ControlProtocol::handshake(const JsonValue& request)
{
    const JsonValue& mode = protocolMember(request, "mode");
    if (!mode.isString() || (mode.asString() != "normal" && mode.asString() != "drop"))
        throw ControlError("\"mode\" must be \"normal\" or \"drop\"");
    // "normal" also takes back a drop that was asked for and has not happened yet.
    m_core.setDropNextHandshake(mode.asString() == "drop");
    return okAnswer();
}

JsonValue ControlProtocol::postRequest(const JsonValue& request)
{
    auto message = std::make_shared<NativeMessage>();
    // Converted before anything is posted, so an object in the message is refused without reaching
    // the pool.
    message->setRoot(toNative(*message, protocolMember(request, "message")));
    // The wait below blocks this thread, and a worker could be waiting for a job that only it
    // would run.
    if (m_core.pool().onWorkerThread())
        throw ControlError("post_request called from a worker thread");
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> posted = done->get_future();
    Core& core = m_core;
    core.pool().post([&core, message, done] {
        // Port 0 counts as no port: the post is then skipped and the answer is "posted": false.
        const int64_t port = core.host().requestPort();
        done->set_value(port != 0 && core.host().post(port, *message));
    });
    // A pool that is shutting down drops the job; the promise then breaks.
    bool result = false;
    try {
        result = posted.get();
    } catch (const std::future_error&) {
        result = false;
    }
    JsonValue answer = JsonValue::object();
    answer.set("posted", result);
    return answer;
}

JsonValue ControlProtocol::lastArgs(const JsonValue& request)
{
    const int64_t function = protocolIntegerOf(protocolMember(request, "function"), "function");
    const std::optional<std::vector<uint8_t>> args = m_core.dispatcher().lastArgs(static_cast<int32_t>(function));
    JsonValue answer = JsonValue::object();
    // null means no arguments are recorded for the function, while an empty text means a record of
    // zero bytes.
    answer.set("hex", args ? JsonValue(toHex(*args)) : JsonValue(nullptr));
    return answer;
}

} // namespace localcore
