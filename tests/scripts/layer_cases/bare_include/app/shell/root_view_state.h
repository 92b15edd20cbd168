/*
 * Supplies a constant through an inline function that several sources can include.
 */
#pragma once

inline int rootViewValue() { return 1; }
