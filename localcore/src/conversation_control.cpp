/*
 * Turns an "append_item" control request into an item stored in a conversation. The request is
 * first converted completely: small helpers fetch members by key, check their types and translate
 * words into enum values, and throw std::invalid_argument naming what is wrong. Only then is the
 * profile's session looked up and its store asked to append. Bad input therefore ends the command
 * before the store is reached, and the answer with the new id is built after the append has
 * returned.
 */
#include "conversation_control.h"

#include "conversation_store.h"
#include "item_payload.h"
#include "service_hub.h"

#include <array>
#include <stdexcept>

namespace localcore {

namespace {

// An explicit JSON null counts as absent, so "sender": null leaves the item's default in place
// just as omitting the key does.
const JsonValue* optionalMember(const JsonValue& request, const char* key)
{
    const JsonValue* value = request.find(key);
    return value && !value->isNull() ? value : nullptr;
}

// Built on optionalMember, so a required key that holds null is reported as missing too.
const JsonValue& requiredMember(const JsonValue& request, const char* key)
{
    const JsonValue* value = optionalMember(request, key);
    if (!value)
        throw std::invalid_argument(std::string("missing \"") + key + "\"");
    return *value;
}

const std::string& textValue(const JsonValue& value, const char* key)
{
    if (!value.isString())
        throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
    return value.asString();
}

int64_t integerValue(const JsonValue& value, const char* key)
{
    if (!value.isInteger())
        throw std::invalid_argument(std::string("\"") + key + "\" is not an integer");
    return value.asInteger();
}

bool flagValue(const JsonValue& value, const char* key)
{
    if (value.type() != JsonValue::Type::Bool)
        throw std::invalid_argument(std::string("\"") + key + "\" is not a bool");
    return value.asBool();
}

// Fails in two steps with different messages: a value that is not a string is "not a text", a
// string that does not parse is "not a uid".
Uuid uuid(const JsonValue& value, const char* key)
{
    const std::optional<Uuid> parsed = Uuid::parse(textValue(value, key));
    if (!parsed)
        throw std::invalid_argument(std::string("\"") + key + "\" is not a uid");
    return *parsed;
}

// The index of `name` among `names`; throws for any other name.
template <size_t N>
int32_t nameIndex(const std::array<const char*, N>& names, const std::string& name, const char* key)
{
    // The position is the result: "outgoing" stands at index 1 of kDirections, and the caller
    // casts that 1 to Outgoing. The comparison is exact, including case.
    for (size_t i = 0; i < N; ++i) {
        if (name == names[i])
            return static_cast<int32_t>(i);
    }
    throw std::invalid_argument(std::string("\"") + key + "\" names no value: " + name);
}

// The order has to follow the enumerators of ItemPayload::GroupEvent, because the index is cast
// straight to that type. The compiler rejects too many names, but not a swapped pair.
constexpr std::array<const char*, ItemPayload::kGroupEventCount> kGroupEvents = {
    "memberJoined", "permissionChanged", "memberLeft", "groupCreated", "groupDeleted", "joinedConference",
    "leftConference"};
// Same rule as above for ConversationItemData::Status: "cryptoError" is at index 3 and CryptoError
// is 3.
constexpr std::array<const char*, ConversationItemData::kStatusCount> kStatuses = {
    "pending", "sent", "delivered", "cryptoError", "badContents", "expired", "attachmentUnavailable"};
constexpr std::array<const char*, ConversationItemData::kDirectionCount> kDirections = {"incoming", "outgoing"};

ItemPayload payloadOf(const JsonValue& payload)
{
    if (!payload.isObject())
        throw std::invalid_argument("\"payload\" is not an object");
    const std::string& kind = textValue(requiredMember(payload, "kind"), "kind");
    if (kind == "text") {
        // "repeat": the text that many times over (a benchmark's text of
        // hundreds of MiB without a request of that size).
        const std::string& text = textValue(requiredMember(payload, "text"), "text");
        const JsonValue* repeat = optionalMember(payload, "repeat");
        if (!repeat)
            return ItemPayload::text(text);
        const int64_t times = integerValue(*repeat, "repeat");
        // The order of the tests matters: times is known to be positive before the unsigned cast,
        // and the text non-empty before its size divides. Dividing the limit instead of
        // multiplying avoids overflow. A text of 1024 bytes may be repeated up to 2097152 times.
        if (times < 1 || text.empty() || uint64_t(times) > (uint64_t(1) << 31) / text.size())
            throw std::invalid_argument("\"repeat\" is not between 1 and 2 GiB of text");
        std::string repeated;
        // Reserving the final size keeps the loop from reallocating and copying a buffer that can
        // reach 2 GiB.
        repeated.reserve(text.size() * size_t(times));
        for (int64_t i = 0; i < times; ++i)
            repeated += text;
        return ItemPayload::text(repeated);
    }
    if (kind == "deleted")
        return ItemPayload::deleted();
    if (kind == "keyChanged") {
        const JsonValue* fingerprint = optionalMember(payload, "fingerprint");
        return ItemPayload::keyChanged(fingerprint ? std::optional(textValue(*fingerprint, "fingerprint")) : std::nullopt);
    }
    if (kind == "groupEvent") {
        const auto event = static_cast<ItemPayload::GroupEvent>(
            nameIndex(kGroupEvents, textValue(requiredMember(payload, "event"), "event"), "event"));
        const JsonValue* memberValue = optionalMember(payload, "member");
        const std::optional<Uuid> memberUid = memberValue ? std::optional(uuid(*memberValue, "member")) : std::nullopt;
        // These three events concern one member; the others concern the group or its conference as
        // a whole.
        const bool needsMember = event == ItemPayload::MemberJoined || event == ItemPayload::PermissionChanged ||
                                 event == ItemPayload::MemberLeft;
        // Checks both directions: "memberLeft" without a member fails, and so does "groupCreated"
        // with one.
        if (needsMember != memberUid.has_value())
            throw std::invalid_argument(needsMember ? "this group event needs a \"member\""
                                                    : "this group event takes no \"member\"");
        int64_t permission = 1;
        if (const JsonValue* p = optionalMember(payload, "permission"))
            permission = integerValue(*p, "permission");
        if (permission != 0 && permission != 1)
            throw std::invalid_argument("\"permission\" must be 0 (admin) or 1 (user)");
        return ItemPayload::groupNotification(event, memberUid, static_cast<int32_t>(permission));
    }
    if (kind == "callLog") {
        std::optional<int32_t> endReason;
        if (const JsonValue* reason = optionalMember(payload, "endReason")) {
            // Held in 64 bits until the range check has passed, so 4294967296 is refused instead
            // of being narrowed to 0.
            const int64_t value = integerValue(*reason, "endReason");
            if (value < 0 || value >= ItemPayload::kEndReasonCount)
                throw std::invalid_argument("\"endReason\" must be 0 to 7");
            endReason = static_cast<int32_t>(value);
        }
        const JsonValue* video = optionalMember(payload, "video");
        const JsonValue* duration = optionalMember(payload, "durationMicros");
        return ItemPayload::callLog(video && flagValue(*video, "video"), endReason,
                                    duration ? integerValue(*duration, "durationMicros") : 0);
    }
    throw std::invalid_argument("\"kind\" names no payload: " + kind);
}

} // namespace

std::optional<JsonValue> ConversationControl::handle(ServiceHub& hub, const std::string& name,
                                                     const JsonValue& request)
{
    // Tested before any member is read, so a request for another command cannot throw here for
    // lacking this command's keys.
    if (name != "append_item")
        return std::nullopt;

    const Uuid conversation = uuid(requiredMember(request, "conversation"), "conversation");
    // Only the payload is set here. The members below overwrite a field only when the request
    // carries them, so the rest keep the defaults of NewItem.
    ConversationStore::NewItem item{.payload = payloadOf(requiredMember(request, "payload"))};
    if (const JsonValue* direction = optionalMember(request, "direction"))
        item.direction = static_cast<ConversationItemData::Direction>(
            nameIndex(kDirections, textValue(*direction, "direction"), "direction"));
    if (const JsonValue* sender = optionalMember(request, "sender"))
        item.sender = uuid(*sender, "sender");
    if (const JsonValue* status = optionalMember(request, "status"))
        item.status = static_cast<ConversationItemData::Status>(nameIndex(kStatuses, textValue(*status, "status"), "status"));
    if (const JsonValue* read = optionalMember(request, "read"))
        item.read = flagValue(*read, "read");
    if (const JsonValue* timestamp = optionalMember(request, "timestamp"))
        item.timestamp = integerValue(*timestamp, "timestamp");

    const JsonValue* folder = optionalMember(request, "profile");
    const std::shared_ptr<LocalProfile> profile =
        folder ? hub.profile(std::filesystem::path(textValue(*folder, "profile"))) : hub.currentProfile();
    const std::shared_ptr<Session> session = profile->session();
    if (!session)
        throw std::invalid_argument("the profile has no open session");
    const std::shared_ptr<ConversationStore> store = ConversationStore::of(session);
    // Its result is not used, so it can refuse a conversation only by throwing, which skips the
    // append.
    store->requireConversation(conversation);
    const Uuid id = store->append(conversation, std::move(item));

    JsonValue answer = JsonValue::object();
    answer.set("ok", true);
    answer.set("id", id.toString());
    return answer;
}

} // namespace localcore
