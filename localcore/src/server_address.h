#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace localcore {

// A server address as the application passes it (typed by the user, trimmed,
// or the built-in default), in a normal form so that one server has one
// service whatever the spelling: "http" or "https" (none means https),
// host in lower case, the scheme's default port left out, no trailing "/".
class ServerAddress {
public:
    // Nothing when the text is no http(s) address of a host: a user part,
    // a query or fragment, an empty host, characters outside letters,
    // digits, "." and "-" in the host, or a port outside 1 to 65535.
    static std::optional<ServerAddress> parse(std::string_view text);

    const std::string& normalized() const { return m_normalized; }
    const std::string& host() const { return m_host; }

    // Hosts under the reserved top-level name "invalid" have no service.
    bool hasService() const;
    // Name of the address's service folder: the first 32 hexadecimal digits
    // of the SHA-256 of the normal form.
    std::string folderName() const;

private:
    std::string m_normalized;
    std::string m_host;
};

} // namespace localcore
