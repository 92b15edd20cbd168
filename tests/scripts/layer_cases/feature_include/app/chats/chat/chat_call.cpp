#include "app/calls/states/call_screen_state.h"

// A chat reaching into the calls feature.
int chatCall() { return callScreenValue(); }
