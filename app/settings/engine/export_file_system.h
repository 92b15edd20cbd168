#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace mervanta {

// The file-system calls of the export folder dialog and of moving exported
// files, behind one interface so that tests can count them or make them
// fail. The real form works on the disk.
class ExportFileSystem {
public:
    enum class Kind { none, folder, other };
    enum class RenameResult { done, crossDevice };

    // A file-system call that failed; the text names the cause.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    virtual ~ExportFileSystem() = default;

    // What is at `path`: a folder (links to folders count as folders),
    // something else (a file, a dangling link), or nothing.
    virtual Kind kind(const QString& path) = 0;
    // Whether a file can be created in `folder` (a probe file written and
    // deleted).
    virtual QCoro::Task<bool> canWrite(QString folder) = 0;
    // Creates the folder and its missing parents; false on failure.
    virtual bool makePath(const QString& folder) = 0;
    // Every file below `folder` and every folder below it, recursively,
    // without following links. An error ends the listing with what was
    // gathered.
    virtual QStringList listFiles(const QString& folder) = 0;
    virtual QStringList listFolders(const QString& folder) = 0;
    // Renames `from` to `to`, replacing a file at `to` in one step. Throws
    // Error, except for a rename across file systems, which it reports.
    virtual RenameResult rename(const QString& from, const QString& to) = 0;
    // Copies the file; throws Error (a partial copy may remain).
    virtual void copy(const QString& from, const QString& to) = 0;
    // Deletes a file; throws Error.
    virtual void remove(const QString& file) = 0;
    // Deletes an empty folder; false when it is not empty or on any error.
    virtual bool removeEmptyFolder(const QString& folder) = 0;

    // The disk.
    static ExportFileSystem& disk();
};

// The disk, through std::filesystem and the shared probe-file check.
class DiskExportFileSystem : public ExportFileSystem {
public:
    Kind kind(const QString& path) override;
    QCoro::Task<bool> canWrite(QString folder) override;
    bool makePath(const QString& folder) override;
    QStringList listFiles(const QString& folder) override;
    QStringList listFolders(const QString& folder) override;
    RenameResult rename(const QString& from, const QString& to) override;
    void copy(const QString& from, const QString& to) override;
    void remove(const QString& file) override;
    bool removeEmptyFolder(const QString& folder) override;
};

} // namespace mervanta
