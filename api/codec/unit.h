#pragma once

namespace mervanta {

// Result of operations that return nothing: zero bytes on the wire.
struct Unit {
    friend bool operator==(Unit, Unit) { return true; }
};

} // namespace mervanta
