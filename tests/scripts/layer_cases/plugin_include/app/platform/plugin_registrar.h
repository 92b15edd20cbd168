/*
 * Supplies the inline 4 to which audioRouterValue adds 3, giving 7.
 */
#pragma once

inline int pluginRegistrarValue() { return 4; }
