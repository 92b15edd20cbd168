/*
 * Registers the handler that decodes an AppConfiguration from the call's arguments, moves it into
 * the core and answers with the i64 the core returns for it.
 */
#include "startup_functions.h"

#include "app_configuration.h"
#include "call.h"
#include "core.h"
#include "function_table.h"

namespace localcore {

void StartupFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::AppConfiguration_intoNative, &StartupFunctions::appConfigurationIntoNative},
    });
}

void StartupFunctions::appConfigurationIntoNative(Call& call)
{
    AppConfiguration configuration = AppConfiguration::decode(call.args());
    call.result().writeI64(call.core().keepConfiguration(std::move(configuration)));
}

} // namespace localcore
