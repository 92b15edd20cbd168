#pragma once

#include <QString>

namespace mervanta {

// What the platform knows about the installed application package.
struct PackageInfo {
    QString appName;
    QString version;

    // Reads the running application's package facts. Throws when the
    // platform reports no version.
    static PackageInfo fromPlatform();
};

} // namespace mervanta
