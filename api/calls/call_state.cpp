/*
 * Reads shared and optional fields out of whichever call state is held. Start and security are
 * found at compile time by member name, so a variant takes part by naming its fields the same way.
 */
#include "api/calls/call_state.h"

namespace mervanta {

const CallInfo& CallState::callInfo() const
{
    // The explicit return type is needed: a deduced one would drop the reference and return a
    // copy, leaving the caller with a dangling reference.
    return std::visit([](const auto& state) -> const CallInfo& { return state.callInfo; }, value);
}

bool CallState::mutedAudio() const
{
    return std::visit([](const auto& state) { return state.mutedAudio; }, value);
}

bool CallState::peerMutedAudio() const
{
    return std::visit([](const auto& state) { return state.peerMutedAudio; }, value);
}

std::optional<QDateTime> CallState::start() const
{
    return std::visit(
        [](const auto& state) -> std::optional<QDateTime> {
            if constexpr (requires { state.start; }) {
                return state.start;
            } else {
                return std::nullopt;
            }
        },
        value);
}

const CallSecureState* CallState::secureState() const
{
    return std::visit(
        [](const auto& state) -> const CallSecureState* {
            if constexpr (requires { state.secureState; }) {
                // Points into this state, so it is valid only while the state lives and its value
                // is not replaced.
                return &state.secureState;
            } else {
                return nullptr;
            }
        },
        value);
}

std::optional<CallEndStatus> CallState::endStatus() const
{
    if (const auto* disconnected = std::get_if<Disconnected>(&value)) {
        return disconnected->endStatus;
    }
    return std::nullopt;
}

} // namespace mervanta
