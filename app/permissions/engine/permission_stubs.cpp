/*
 * Gives fixed answers as coroutines that finish without suspending, so callers await them like
 * real queries.
 */
#include "app/permissions/engine/permission_stubs.h"

namespace mervanta {

QCoro::Task<bool> useStoragePermissionInsteadOfMedia()
{
    co_return false;
}

QCoro::Task<bool> isBackgroundActivityAllowed()
{
    co_return true;
}

QCoro::Task<bool> openBatteryOptimizationSettings()
{
    co_return false;
}

} // namespace mervanta
