#pragma once

#include "api/app/onboard_process_void.h"
#include "api/app/signin_data.h"
#include "api/codec/union_codec.h"

#include <QString>

#include <array>
#include <optional>
#include <tuple>
#include <variant>

namespace mervanta {

// Item of the sign-in and sign-up streams: one of the eight onboarding
// outcomes (those of OnboardProcessVoid, in the same tag order), where
// `success` carries the account data for App.open.
struct OnboardProcessSigninData {
    // A variant without fields, named by its outcome.
    template <OnboardProcessVoid V>
    struct Outcome {
        auto fields() { return std::tie(); }
        auto fields() const { return std::tie(); }
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };
    struct Success {
        SigninData data;
        static constexpr std::array fieldNames = {"data"};
        auto fields() { return std::tie(data); }
        auto fields() const { return std::tie(data); }
        friend bool operator==(const Success&, const Success&) = default;
    };

    using Variants =
        std::variant<Outcome<OnboardProcessVoid::processing>, Outcome<OnboardProcessVoid::ioError>,
                     Outcome<OnboardProcessVoid::userNeedsVerification>, Outcome<OnboardProcessVoid::invalidInviteCode>,
                     Outcome<OnboardProcessVoid::invalidCredentials>, Outcome<OnboardProcessVoid::identifierTaken>,
                     Outcome<OnboardProcessVoid::serverError>, Success>;
    Variants value;

    static constexpr const char* typeName = "OnboardProcessSigninData";
    static constexpr auto variantNames = EnumTraits<OnboardProcessVoid>::names;

    // The variant without fields for one outcome other than `success`.
    template <OnboardProcessVoid V>
    static OnboardProcessSigninData of()
    {
        static_assert(V != OnboardProcessVoid::success, "success carries data");
        return {Outcome<V>{}};
    }
    static OnboardProcessSigninData success(SigninData data) { return {Success{std::move(data)}}; }

    // Which of the eight outcomes this is.
    OnboardProcessVoid outcome() const { return OnboardProcessVoid(value.index()); }
    // The account data of `success`; absent for every other variant.
    std::optional<SigninData> data() const;

    friend bool operator==(const OnboardProcessSigninData&, const OnboardProcessSigninData&) = default;

    // "OnboardProcessSigninData.processing()"; for `success` the account
    // data is shown as hidden, since it holds the session secret.
    QString toString() const;
};

size_t qHash(const OnboardProcessSigninData& item, size_t seed = 0);

} // namespace mervanta
