#pragma once

namespace mervanta {

// Which of the two themes the application uses: the platform's choice, or
// always light or dark.
enum class ThemeMode { system, light, dark };

} // namespace mervanta
