/*
 * Judges a chosen export path and moves exported files from an old folder to a new one. The check
 * climbs to the nearest existing ancestor and probes that. A move keeps each file's place below
 * the old folder, and the emptied folders can go only after their files have moved.
 */
#include "app/settings/engine/export_folder.h"

#include <QDateTime>

#include <algorithm>
#include <exception>

namespace mervanta {

// The file system is held by reference and must outlive the task.
QCoro::Task<bool> isValidExportPath(QString path, ExportPathRules rules, ExportFileSystem& files)
{
    if (path.isEmpty() || !rules.isAbsolute(path) || !rules.hasValidSegments(path))
        co_return false;
    try {
        QString current = rules.normalise(path);
        // For /data/a/b where only /data exists, b and a are none and the probe runs in /data.
        while (true) {
            const ExportFileSystem::Kind kind = files.kind(current);
            if (kind == ExportFileSystem::Kind::folder) {
                const bool writable = co_await files.canWrite(current);
                co_return writable;
            }
            // Something that is not a folder stands in the way, so nothing can be created below
            // it.
            if (kind == ExportFileSystem::Kind::other)
                co_return false;
            const QString parent = rules.parent(current);
            // The top is its own parent; without this check the climb would never end.
            if (rules.equals(parent, current))
                co_return false;
            current = parent;
        }
    } catch (const std::exception&) {
        co_return false;
    }
}

bool ExportFilesMover::worthOffering(const QString& oldFolder, const QString& newFolder)
{
    if (oldFolder.isEmpty() || m_rules.equals(oldFolder, newFolder))
        return false;
    return m_files.kind(oldFolder) == ExportFileSystem::Kind::folder;
}

QStringList ExportFilesMover::collectFiles(const QString& oldFolder, const QString& newFolder)
{
    QStringList files;
    for (const QString& file : m_files.listFiles(oldFolder)) {
        // When the new folder lies inside the old one, its files are already in place: moving /e
        // to /e/new skips /e/new/a.txt and keeps /e/b.txt.
        if (!m_rules.isSameOrWithin(newFolder, file))
            files << file;
    }
    return files;
}

QString ExportFilesMover::targetOf(const QString& file, const QString& oldFolder, const QString& newFolder) const
{
    // /old/a/b.txt moved from /old to /new becomes /new/a/b.txt.
    return m_rules.join(newFolder, m_rules.relative(oldFolder, file));
}

void ExportFilesMover::moveFile(const QString& file, const QString& target)
{
    const QString folder = m_rules.parent(target);
    if (!m_madeFolders.contains(folder)) {
        if (!m_files.makePath(folder))
            throw ExportFileSystem::Error(QStringLiteral("cannot create %1").arg(folder).toStdString());
        // Remembered only after success, so a folder that failed is tried again for the next file.
        m_madeFolders.insert(folder);
    }
    if (m_files.rename(file, target) == ExportFileSystem::RenameResult::done)
        return;
    // Across file systems: the complete copy takes the target's place in
    // one rename, so the target is never missing or half written.
    const QString name = m_rules.relative(folder, target);
    // Placed beside the target so that the final rename stays within one file system, for example
    // .b.txt.moving-1700000000000.
    const QString temporary = m_rules.join(
        folder, QStringLiteral(".%1.moving-%2").arg(name).arg(QDateTime::currentMSecsSinceEpoch()));
    try {
        m_files.copy(file, temporary);
        if (m_files.rename(temporary, target) != ExportFileSystem::RenameResult::done)
            throw ExportFileSystem::Error(QStringLiteral("cannot rename %1").arg(temporary).toStdString());
    } catch (...) {
        try {
            // The copy may have failed before it created anything.
            if (m_files.kind(temporary) != ExportFileSystem::Kind::none)
                m_files.remove(temporary);
        } catch (const std::exception&) {
            // The temporary copy stays; the target is untouched.
        }
        // Passes on the first error, not one from the clean-up.
        throw;
    }
    // The source goes last; if deleting it fails, the file exists in both places.
    m_files.remove(file);
}

void ExportFilesMover::deleteEmptyFolders(const QString& oldFolder, const QString& newFolder)
{
    if (m_rules.isSameOrWithin(oldFolder, newFolder))
        return;
    QStringList folders = m_files.listFolders(oldFolder);
    // A folder's path is longer than its parent's, so sorting by length puts /e/a/b before /e/a
    // and lets a parent become empty first. The old folder itself follows at the end.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    folders << oldFolder;
    for (const QString& folder : folders)
        m_files.removeEmptyFolder(folder);
}

} // namespace mervanta
