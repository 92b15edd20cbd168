#pragma once

#include "api/codec/enum_traits.h"

#include <QString>

#include <array>
#include <cstdint>

namespace mervanta {

// The state an export sheet shows; its names are written into the log.
enum class ExportResultState : int32_t {
    success = 0,
    failure = 1,
    exporting = 2,
};

template <>
struct EnumTraits<ExportResultState> {
    static constexpr const char* typeName = "ExportResultState";
    static constexpr std::array<const char*, 3> names = {"success", "failure", "exporting"};
};

inline QString exportResultStateName(ExportResultState state)
{
    return QString::fromLatin1(EnumTraits<ExportResultState>::names[size_t(state)]);
}

} // namespace mervanta
