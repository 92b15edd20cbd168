#pragma once

#include "api/codec/enum_traits.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace mervanta {

// What a result sheet reports: an operation that succeeded, one that failed,
// or one still running.
enum class ActionResultState : int32_t {
    success = 0,
    failure = 1,
    processing = 2,
};

template <>
struct EnumTraits<ActionResultState> {
    static constexpr const char* typeName = "ActionResultState";
    static constexpr std::array<const char*, 3> names = {"success", "failure", "processing"};
};

inline QString actionResultStateName(ActionResultState state)
{
    return QString::fromLatin1(EnumTraits<ActionResultState>::names[size_t(state)]);
}

// The state of its name ("success", "failure", "processing"), or nothing.
inline std::optional<ActionResultState> actionResultStateFromName(const QString& name)
{
    const auto& names = EnumTraits<ActionResultState>::names;
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i]))
            return ActionResultState(i);
    }
    return std::nullopt;
}

} // namespace mervanta
