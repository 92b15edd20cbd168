#pragma once

// What the permission pages ask of the platform. On this platform there is
// nothing to ask: each answers at once and touches nothing.

#include <qcoro/qcorotask.h>

namespace mervanta {

// Always false: media access needs no separate storage permission here.
QCoro::Task<bool> useStoragePermissionInsteadOfMedia();

// Always true: background activity is never restricted here.
QCoro::Task<bool> isBackgroundActivityAllowed();

// Opens nothing and answers false: there are no battery settings to open.
QCoro::Task<bool> openBatteryOptimizationSettings();

} // namespace mervanta
