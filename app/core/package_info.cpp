/*
 * Reads the name and version held by QCoreApplication; an empty version is refused with a
 * StateError, while an empty name is passed through.
 */
#include "app/core/package_info.h"

#include "api/errors/state_error.h"

#include <QCoreApplication>

namespace mervanta {

PackageInfo PackageInfo::fromPlatform()
{
    PackageInfo info{QCoreApplication::applicationName(), QCoreApplication::applicationVersion()};
    if (info.version.isEmpty())
        throw StateError(QStringLiteral("the application package reports no version"));
    return info;
}

} // namespace mervanta
