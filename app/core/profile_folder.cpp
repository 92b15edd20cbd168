#include "app/core/profile_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace mervanta {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
    QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

bool failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

QString ProfileFolder::path()
{
    const QString configured = qEnvironmentVariable("MERVANTA_PROFILE_DIR");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Mervanta");
}

bool ProfileFolder::ensurePrivate(const QString& path, QString* error)
{
    const QFileInfo folder(path);
    if (!folder.exists()) {
        // The parents are ordinary folders of the user; only the profile
        // folder itself is private.
        const QString parent = folder.absolutePath();
        if (!QDir().mkpath(parent))
            return failed(error, QStringLiteral("Cannot create the folder %1").arg(parent));
        if (!QDir().mkdir(path, kOwnerOnly) && !QFileInfo(path).isDir())
            return failed(error, QStringLiteral("Cannot create the profile folder %1").arg(path));
    }
    if (!QFileInfo(path).isDir())
        return failed(error, QStringLiteral("The profile folder %1 is not a folder").arg(path));
    // A folder made by an earlier version, or by hand, that others may
    // enter or list is narrowed.
    if ((QFile::permissions(path) & kOthers) != 0 && !QFile::setPermissions(path, kOwnerOnly))
        return failed(error, QStringLiteral("Cannot make the profile folder %1 private").arg(path));
    return true;
}

} // namespace mervanta
