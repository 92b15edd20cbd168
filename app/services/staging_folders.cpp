/*
 * Names the staging folders below one root and creates a new sub-folder for each drop. Asking for
 * a folder's path only joins text; newDropFolder does the creating, from the root downwards.
 */
#include "app/services/staging_folders.h"

#include "app/utils/file_system_error.h"
#include "app/utils/private_staging_folder.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <sys/stat.h>

namespace mervanta {

namespace {

// Creates a folder of this user with mode 0700; true when it was created,
// false when something already exists at that path.
bool createPrivateFolder(const QString& path)
{
    // One call both tests and creates, so true proves that this call made the folder.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw FileSystemError::fromErrno(QStringLiteral("Cannot create"), path, errno);
}

} // namespace

StagingFolders::StagingFolders(QString root) : m_root(std::move(root)) {}

StagingFolders& StagingFolders::instance()
{
    static StagingFolders folders;
    return folders;
}

QString StagingFolders::defaultRoot()
{
    return PrivateStagingFolder::defaultRoot();
}

QString StagingFolders::dragVirtual() const
{
    return m_root + QLatin1Char('/') + QLatin1String(dragVirtualName);
}

QString StagingFolders::dragZip() const
{
    return m_root + QLatin1Char('/') + QLatin1String(dragZipName);
}

QString StagingFolders::clipboard() const
{
    return m_root + QLatin1Char('/') + QLatin1String(clipboardName);
}

void StagingFolders::ensureRoot() const
{
    PrivateStagingFolder::ensureRootHeld(m_root);
}

QString StagingFolders::newDropFolder(const QString& folder)
{
    ensureRoot();
    // The result is not needed: a folder left by an earlier drop is used again.
    createPrivateFolder(folder);
    for (;;) {
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        // The counter rises with every try, so a taken name is followed by a different one even
        // within the same microsecond: 1700000000000000_0, then 1700000000000000_1.
        const QString name = QStringLiteral("%1_%2").arg(micros.count()).arg(m_counter++);
        const QString path = folder + QLatin1Char('/') + name;
        if (createPrivateFolder(path))
            return path;
    }
}

} // namespace mervanta
