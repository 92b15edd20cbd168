/*
 * Holds the inline constant that chatCall returns from another feature.
 */
#pragma once

inline int callScreenValue() { return 2; }
