#pragma once

#include "api/handles/handle_kind.h"
#include "messaging_abi.h"

namespace mervanta {

// Per-type reference-count exports: the release export of a type is looked
// up by name when its first handle is received, the retain export at its
// first use; both are kept until the process ends.
class HandleExports {
public:
    // Looks an export up by name; throws when it is missing.
    using Lookup = void* (*)(const char* name);

    static void setLookup(Lookup lookup);
    static messaging_handle_ref_fn release(HandleKind kind);
    static messaging_handle_ref_fn retain(HandleKind kind);
    // Forgets what was looked up (for tests that swap the lookup).
    static void reset();
};

} // namespace mervanta
