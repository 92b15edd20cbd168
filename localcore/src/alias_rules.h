#pragma once

#include <string>
#include <string_view>

namespace localcore {

// What the service accepts as a user name or an e-mail alias. Aliases are
// compared without regard to case and surrounding blanks (normalize).
//  - e-mail alias: one "@" with a non-empty part before it and a domain with
//    a "." after it, no blanks or control characters, at most 254 bytes;
//  - user name: 3 to 32 characters of a-z, 0-9, ".", "_" and "-", starting
//    with a letter or digit.
// A text with "@" is always taken for an e-mail alias.
class AliasRules {
public:
    static std::string normalize(std::string_view alias);
    static bool isEmail(std::string_view normalized);
    static bool isValidEmail(std::string_view normalized);
    static bool isValidUsername(std::string_view normalized);
    // Valid as whichever kind the alias is.
    static bool isValid(std::string_view normalized);
};

} // namespace localcore
