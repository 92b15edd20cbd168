#pragma once

#ifdef _WIN32

#include <string>

namespace mervanta::win32_permissions {

// Whether the privacy settings let desktop programs use `capability` (the
// consent store's names: "microphone", "webcam"): false when the switch for
// all programs or the one for desktop programs reads "Deny". Failures of the
// registry are thrown as std::system_error.
bool capabilityAllowed(const std::wstring& capability);

// Opens the privacy page of the system settings; false when it did not open.
bool openPrivacySettings();

} // namespace mervanta::win32_permissions

#endif
