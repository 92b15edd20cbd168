#pragma once

namespace mervanta {

// Handed to the provider callback at each provider-initialisation request;
// it has no fields and no operations.
struct ProvidersRegistry {};

} // namespace mervanta
