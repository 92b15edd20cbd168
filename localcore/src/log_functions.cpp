#include "log_functions.h"

#include "call.h"
#include "call_error.h"
#include "core.h"
#include "function_table.h"

namespace localcore {

void LogFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {192, CallKind::Sync, "log", &LogFunctions::log},
    });
}

void LogFunctions::log(Call& call)
{
    const std::string target = call.args().readText();
    const int32_t level = call.args().readEnum(CoreLog::kLevelCount);
    const std::string message = call.args().readText();
    if (!call.core().log().write(target, level, message))
        throw CallError::panic("cannot write the log file");
}

} // namespace localcore
