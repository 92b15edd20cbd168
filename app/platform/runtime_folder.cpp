/*
 * Finds the runtime folder, creating a per-user one when the environment names none, and can
 * publish it through the environment.
 */
#include "app/platform/runtime_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace mervanta {

QString RuntimeFolder::path()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    const QString folder = QDir::temp().filePath(QStringLiteral("mervanta-runtime-%1").arg(getuid()));
    QDir().mkpath(folder);
    const QFileInfo info(folder);
    // mkpath()'s result is not needed: a folder that could not be made fails isDir(). Links need
    // their own test because isDir() follows them.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != getuid())
        return {};
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

void RuntimeFolder::ensureEnvironment()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString folder = path();
    if (!folder.isEmpty())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

} // namespace mervanta
