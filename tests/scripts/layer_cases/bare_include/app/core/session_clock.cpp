#include "root_view_state.h"

// Core reaching the shell through a bare include.
int sessionClock() { return rootViewValue(); }
