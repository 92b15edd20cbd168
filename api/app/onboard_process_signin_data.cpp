/*
 * Reads, prints and hashes a sign-in item, treating `success` apart because it alone carries data.
 */
#include "api/app/onboard_process_signin_data.h"

#include "api/codec/printed_form.h"

namespace mervanta {

std::optional<SigninData> OnboardProcessSigninData::data() const
{
    if (const auto* success = std::get_if<Success>(&value)) {
        return success->data;
    }
    return std::nullopt;
}

QString OnboardProcessSigninData::toString() const
{
    if (std::holds_alternative<Success>(value)) {
        // Prints a substitute item, so the real account data never reaches PrintedForm.
        return PrintedForm::of(success(SigninData{QStringLiteral("<hidden>")}));
    }
    return PrintedForm::of(*this);
}

size_t qHash(const OnboardProcessSigninData& item, size_t seed)
{
    const size_t outcomeHash = ::qHash(int32_t(item.outcome()), seed);
    const auto data = item.data();
    // For ioError the hash is that of 1 alone.
    return data ? outcomeHash ^ qHash(*data, seed) : outcomeHash;
}

} // namespace mervanta
