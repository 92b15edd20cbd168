#include "log_functions.h"

#include "call.h"
#include "core.h"
#include "function_table.h"

namespace localcore {

void LogFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Core_log, &LogFunctions::log},
    });
}

void LogFunctions::log(Call& call)
{
    const std::string target = call.args().readText();
    const int32_t level = call.args().readEnum(CoreLog::kLevelCount);
    const std::string message = call.args().readText();
    // The line is taken even when the file cannot be written (a full disk, a
    // read-only profile): the application's event log must not fail for it.
    call.core().log().write(target, level, message);
}

} // namespace localcore
