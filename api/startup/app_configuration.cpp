/*
 * Sends the whole record, in the order of fields(), and returns the number answered.
 */
#include "api/startup/app_configuration.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t AppConfiguration::intoNative() const
{
    return CoreCalls::sync<int64_t>(fn::AppConfiguration_intoNative, *this);
}

} // namespace mervanta
