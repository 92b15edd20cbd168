/*
 * Derives what is shown of a service account from its stored fields: a name that falls back from
 * the profile to the sign-up names to an alias, and a fingerprint hashed from the uid.
 */
#include "service_account.h"

#include "crypto.h"

#include <cctype>

namespace localcore {

std::string ServiceAccount::display() const
{
    if (std::optional<std::string> name = profileDisplay())
        return *name;
    return mainAlias();
}

std::optional<std::string> ServiceAccount::profileDisplay() const
{
    // An empty stored display name counts as unset.
    if (displayName && !displayName->empty())
        return displayName;
    std::string name = firstName;
    // The space goes in only after a first name, so a last name alone gets no leading blank.
    if (!lastName.empty())
        name += (name.empty() ? "" : " ") + lastName;
    if (name.empty())
        return std::nullopt;
    return name;
}

std::vector<std::string> ServiceAccount::aliases() const
{
    std::vector<std::string> all;
    if (username)
        all.push_back(*username);
    if (email)
        all.push_back(*email);
    return all;
}

std::string ServiceAccount::fingerprint() const
{
    // Only the uid enters the hash, so changed names or aliases leave the fingerprint as it is.
    // The first 40 of the 64 digits are used, which with 9 spaces gives 49 characters.
    const std::string digest = Crypto::sha256Hex("account key " + uid.toString());
    std::string text;
    for (size_t i = 0; i < 40; ++i) {
        if (i > 0 && i % 4 == 0)
            text += ' ';
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(digest[i])));
    }
    return text;
}

} // namespace localcore
