/*
 * Turns address text into one normal form and derives the service's folder name from it. parse()
 * cuts the text into scheme, host, port and path, checks each and joins them again; hasService()
 * and folderName() work on the stored result.
 */
#include "server_address.h"

#include "crypto.h"

#include <cctype>
#include <charconv>

namespace localcore {

namespace {
std::string_view trimSpace(std::string_view text)
{
    // The cast matters: std::isspace is undefined for negative char values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isHostCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}
} // namespace

std::optional<ServerAddress> ServerAddress::parse(std::string_view text)
{
    text = trimSpace(text);
    std::string scheme = "https";
    if (const size_t separator = text.find("://"); separator != std::string_view::npos) {
        scheme = lower(text.substr(0, separator));
        text.remove_prefix(separator + 3);
    }
    if (scheme != "https" && scheme != "http")
        return std::nullopt;
    // Refused before the split, so none of these can end up in the host, port or path.
    if (text.find_first_of("?#@") != std::string_view::npos)
        return std::nullopt;

    const size_t pathStart = text.find('/');
    std::string_view authority = text.substr(0, pathStart);
    std::string_view path = pathStart == std::string_view::npos ? std::string_view() : text.substr(pathStart);
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);

    std::string_view hostPart = authority;
    std::string port;
    if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
        hostPart = authority.substr(0, colon);
        const std::string_view portText = authority.substr(colon + 1);
        int number = 0;
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), number);
        // The end check refuses trailing text such as "80x", and an empty port ("host:") is
        // refused too.
        if (portText.empty() || error != std::errc() || end != portText.data() + portText.size() || number < 1 ||
            number > 65535)
            return std::nullopt;
        const bool defaultPort = (scheme == "https" && number == 443) || (scheme == "http" && number == 80);
        if (!defaultPort) {
            // Appended rather than concatenated: g++ 12 at -O2 reports a false
            // -Wrestrict overlap for `":" + std::to_string(...)`.
            port = ':';
            port += std::to_string(number);
        }
    }
    if (hostPart.empty())
        return std::nullopt;
    for (const char c : hostPart) {
        if (!isHostCharacter(c))
            return std::nullopt;
    }
    for (const char c : path) {
        if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c)))
            return std::nullopt;
    }

    ServerAddress address;
    address.m_host = lower(hostPart);
    // A host written with a final dot gets the same normal form as one without; a host of dots
    // alone becomes empty and is refused.
    while (!address.m_host.empty() && address.m_host.back() == '.')
        address.m_host.pop_back();
    if (address.m_host.empty())
        return std::nullopt;
    address.m_normalized = scheme + "://" + address.m_host + port + std::string(path);
    return address;
}

bool ServerAddress::hasService() const
{
    constexpr std::string_view reserved = "invalid";
    if (m_host == reserved)
        return false;
    // "x.invalid" matches, since the character before the suffix is a dot; "notinvalid" does not.
    return !(m_host.size() > reserved.size() && m_host.ends_with(reserved) &&
             m_host[m_host.size() - reserved.size() - 1] == '.');
}

std::string ServerAddress::folderName() const
{
    // Any change to the normal form changes this name, and data stored under the earlier name
    // would no longer be found.
    return Crypto::sha256Hex(m_normalized).substr(0, 32);
}

} // namespace localcore
