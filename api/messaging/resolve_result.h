/*
 * Represents one item of an alias lookup as a variant of four cases, of which only Found carries
 * data. The cases expose their members through fields() as a tuple of references, so generic code
 * can walk them without knowing the type, and an empty tuple marks a case without payload.
 */
#pragma once

#include "api/codec/union_codec.h"
#include "api/contacts/uid.h"

#include <array>
#include <tuple>
#include <variant>

namespace mervanta {

// Items of resolving an alias: pending while no answer is there yet, then
// the user's identifier or why there is none.
struct ResolveResult {
    struct Pending {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const Pending&, const Pending&) = default;
    };
    struct NotFound {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const NotFound&, const NotFound&) = default;
    };
    struct AuthError {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const AuthError&, const AuthError&) = default;
    };
    struct Found {
        Uid uid;
        static constexpr std::array fieldNames = {"uid"};
        auto fields() { return std::tie(uid); }
        auto fields() const { return std::tie(uid); }
        friend bool operator==(const Found&, const Found&) = default;
    };

    using Variants = std::variant<Pending, NotFound, AuthError, Found>;
    // A default-constructed result holds Pending, because a variant starts with its first
    // alternative.
    Variants value;

    static constexpr const char* typeName = "ResolveResult";
    // The names follow the order of Variants: index 3 is both Found and "found". Adding or moving
    // a case means changing both lists together.
    static constexpr std::array variantNames = {"pending", "notFound", "authError", "found"};
    friend bool operator==(const ResolveResult&, const ResolveResult&) = default;
};

} // namespace mervanta
