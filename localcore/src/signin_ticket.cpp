/*
 * Turns a sign-in ticket into JSON text and back, with decode() requiring the same three text
 * members that encode() writes.
 */
#include "signin_ticket.h"

#include "json_value.h"

namespace localcore {

std::string SigninTicket::encode() const
{
    JsonValue object = JsonValue::object();
    object.set("server", server);
    object.set("account", account.toString());
    object.set("session", session);
    return object.serialize();
}

std::optional<SigninTicket> SigninTicket::decode(std::string_view text)
{
    try {
        const JsonValue object = JsonValue::parse(text);
        const JsonValue* server = object.find("server");
        const JsonValue* account = object.find("account");
        const JsonValue* session = object.find("session");
        if (!server || !account || !session || !server->isString() || !account->isString() || !session->isString())
            return std::nullopt;
        const std::optional<Uuid> uid = Uuid::parse(account->asString());
        // An account that is no valid UUID or an empty session secret makes the text no ticket.
        if (!uid || session->asString().empty())
            return std::nullopt;
        return SigninTicket{server->asString(), *uid, session->asString()};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace localcore
