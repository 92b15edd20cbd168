#pragma once

#include "app/settings/engine/export_file_system.h"
#include "app/settings/engine/export_path_rules.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace mervanta {

// Whether `path` can be the export folder: not empty, absolute, free of
// invalid characters (checked before any file-system call), and its nearest
// existing ancestor (the path itself included) is a writable folder; a file
// or anything else on the way refuses it, as does reaching the root without
// finding a folder. Any failure on the way refuses it.
QCoro::Task<bool> isValidExportPath(QString path, ExportPathRules rules, ExportFileSystem& files);

// Moves exported files from an old export folder into a new one, keeping
// the sub-folder structure.
class ExportFilesMover {
public:
    ExportFilesMover(ExportPathRules rules, ExportFileSystem& files) : m_rules(rules), m_files(files) {}

    // Whether a move is to be offered at all: the old folder is set,
    // differs from the new one and is a folder.
    bool worthOffering(const QString& oldFolder, const QString& newFolder);
    // The files below the old folder, except those that already lie in the
    // new folder.
    QStringList collectFiles(const QString& oldFolder, const QString& newFolder);
    // Where a file of the old folder goes.
    QString targetOf(const QString& file, const QString& oldFolder, const QString& newFolder) const;
    // Moves one file. A file at the target is only ever replaced by a
    // complete file: a rename over it, or, across file systems, a copy to a
    // temporary name beside it that is then renamed over it. The source goes
    // only after that. Throws ExportFileSystem::Error; the target is then
    // as it was.
    void moveFile(const QString& file, const QString& target);
    // Deletes the folders below the old folder that became empty, deepest
    // first, and the old folder itself when empty; nothing when the new
    // folder is the old one or lies inside it.
    void deleteEmptyFolders(const QString& oldFolder, const QString& newFolder);

private:
    ExportPathRules m_rules;
    ExportFileSystem& m_files;
    // Target folders made (or found) during this move: each is made once.
    QSet<QString> m_madeFolders;
};

} // namespace mervanta
