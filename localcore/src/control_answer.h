#pragma once

#include "json_value.h"

namespace localcore {

// The answer of a control command that has nothing to report but success:
// {"ok":true}.
inline JsonValue okAnswer()
{
    JsonValue answer = JsonValue::object();
    answer.set("ok", true);
    return answer;
}

} // namespace localcore
