#pragma once

namespace mervanta {

class RouteTableBuilder;

// The onboarding pages: sign-in, the sign-up steps and the terms of use.
void addOnboardingRoutes(RouteTableBuilder& routes);

} // namespace mervanta
