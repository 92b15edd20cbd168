/*
 * Brings aliases into one comparable form and checks them. Callers normalize first, since the
 * checks expect trimmed lower-case text: "Anna" fails as a user name, "anna" passes. isValid
 * chooses the e-mail or the user name rules by the presence of "@".
 */
#include "alias_rules.h"

#include <cctype>

namespace localcore {

std::string AliasRules::normalize(std::string_view alias)
{
    while (!alias.empty() && std::isspace(static_cast<unsigned char>(alias.front())))
        alias.remove_prefix(1);
    while (!alias.empty() && std::isspace(static_cast<unsigned char>(alias.back())))
        alias.remove_suffix(1);
    std::string out(alias);
    // Only A to Z are folded, so bytes of other characters stay as they are.
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool AliasRules::isEmail(std::string_view normalized)
{
    return normalized.find('@') != std::string_view::npos;
}

bool AliasRules::isValidEmail(std::string_view normalized)
{
    if (normalized.empty() || normalized.size() > 254)
        return false;
    const size_t at = normalized.find('@');
    if (at == std::string_view::npos || at == 0 || normalized.find('@', at + 1) != std::string_view::npos)
        return false;
    for (const char c : normalized) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u) || std::iscntrl(u))
            return false;
    }
    const std::string_view domain = normalized.substr(at + 1);
    const size_t dot = domain.find('.');
    return dot != std::string_view::npos && dot > 0 && domain.back() != '.';
}

bool AliasRules::isValidUsername(std::string_view normalized)
{
    if (normalized.size() < 3 || normalized.size() > 32)
        return false;
    // Refuses a leading ".", "_" or "-", which the loop below would allow.
    if (!std::isalnum(static_cast<unsigned char>(normalized.front())))
        return false;
    for (const char c : normalized) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

bool AliasRules::isValid(std::string_view normalized)
{
    return isEmail(normalized) ? isValidEmail(normalized) : isValidUsername(normalized);
}

} // namespace localcore
