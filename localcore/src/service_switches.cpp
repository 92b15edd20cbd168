/*
 * Holds the test switches that control commands set and service requests consult. A forced outcome
 * is checked against a fixed table when armed, then used up request by request until its count
 * runs out. All state sits behind one mutex, and getters return copies, so callers hold no
 * reference into it.
 */
#include "service_switches.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace localcore {

namespace {

// The views do not own their text; they stay valid because the table is filled from string
// literals.
struct ForcedForms {
    std::string_view operation;
    std::vector<std::string_view> outcomes;
};

// The outcomes a test may force, per operation. Outcomes that the service
// reaches by itself (success, wrong password, taken alias, ...) come from the
// real service state instead.
const std::array<ForcedForms, 9>& forcedForms()
{
    static const std::vector<std::string_view> onboarding = {"ioError", "userNeedsVerification", "invalidInviteCode",
                                                             "serverError"};
    // The array size must follow the number of rows: too many do not compile, and too few leave
    // blank entries at the end.
    static const std::array<ForcedForms, 9> forms = {{
        {"signin", onboarding},
        {"signinWithToken", onboarding},
        {"signup", onboarding},
        {"resetPassword", onboarding},
        {"aliasAvailability", {"ioError", "serverError"}},
        {"setHandle", {"ioError", "serverError"}},
        {"setEmail", {"ioError", "serverError"}},
        {"resolve", {"authError"}},
        // Every group command (create, rename, picture, members, leave).
        {"group", {"invalidGroup", "notAMember", "groupSupportDisabled"}},
    }};
    return forms;
}

} // namespace

void ServiceSwitches::forceOutcome(const std::string& operation, const std::string& outcome, int64_t times)
{
    const auto& forms = forcedForms();
    const auto form = std::find_if(forms.begin(), forms.end(), [&](const ForcedForms& f) { return f.operation == operation; });
    if (form == forms.end())
        throw std::invalid_argument("no forced outcomes for \"" + operation + "\"");
    // Both names are checked before anything is stored, so a refused call leaves an outcome armed
    // earlier in place.
    if (std::find(form->outcomes.begin(), form->outcomes.end(), outcome) == form->outcomes.end())
        throw std::invalid_argument("\"" + outcome + "\" cannot be forced for \"" + operation + "\"");
    std::lock_guard lock(m_mutex);
    // A count of zero disarms the operation. Any other count replaces what was armed before,
    // without adding to it.
    if (times == 0)
        m_forced.erase(operation);
    else
        m_forced[operation] = {outcome, times};
}

std::optional<std::string> ServiceSwitches::takeOutcome(const std::string& operation)
{
    std::lock_guard lock(m_mutex);
    auto it = m_forced.find(operation);
    if (it == m_forced.end())
        return std::nullopt;
    // Copied first, because the erase below destroys the entry.
    std::string outcome = it->second.outcome;
    // With a count of 2, the first call leaves 1, the second reaches 0 and removes the entry, and
    // the third finds nothing. A negative count skips the decrement and stays armed until it is
    // replaced, disarmed or cleared.
    if (it->second.remaining > 0 && --it->second.remaining == 0)
        m_forced.erase(it);
    return outcome;
}

void ServiceSwitches::setAcceptedIdentityToken(std::optional<std::string> token)
{
    std::lock_guard lock(m_mutex);
    m_acceptedIdentityToken = std::move(token);
}

std::optional<std::string> ServiceSwitches::acceptedIdentityToken() const
{
    std::lock_guard lock(m_mutex);
    return m_acceptedIdentityToken;
}

void ServiceSwitches::setCorruptNextOpen(bool corrupt)
{
    std::lock_guard lock(m_mutex);
    m_corruptNextOpen = corrupt;
}

bool ServiceSwitches::takeCorruptNextOpen()
{
    std::lock_guard lock(m_mutex);
    // Reading and resetting happen under one lock, so a single arming is seen by one caller only.
    return std::exchange(m_corruptNextOpen, false);
}

void ServiceSwitches::setExtractLogsStaysOpen(bool staysOpen)
{
    std::lock_guard lock(m_mutex);
    m_extractLogsStaysOpen = staysOpen;
}

bool ServiceSwitches::extractLogsStaysOpen() const
{
    std::lock_guard lock(m_mutex);
    // Unlike the corrupt-open switch, reading this one does not reset it.
    return m_extractLogsStaysOpen;
}

void ServiceSwitches::clear()
{
    // One lock covers all the resets, so no other thread sees some switches cleared and others
    // still set.
    std::lock_guard lock(m_mutex);
    m_forced.clear();
    m_acceptedIdentityToken.reset();
    m_corruptNextOpen = false;
    m_extractLogsStaysOpen = false;
}

} // namespace localcore
