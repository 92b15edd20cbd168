#pragma once

// What an export killed half-way leaves behind, and its removal at the next
// start. The core library writes an export under a temporary name beside its
// destination (".<name>.part-" and 12 hexadecimal digits, locked while it is
// written) and renames it when complete; before that the exporter reserves
// the destination as an empty file. A kill in between leaves the temporary
// file, which holds plain content, and the empty reservation.
//
// Two small files in the profile folder, neither naming a file: the journal
// holds, for each export that runs, its folder and the identity (device and
// inode) of its reservation; the list of export folders keeps the folders
// exports went to (the most recent kExportFoldersKept). At the next start
// every folder of either loses the temporary files that no export holds,
// even when the journal was lost, and each reservation of the journal that
// stayed empty goes.

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace mervanta {

class ExportJournal {
public:
    // A running export as the journal keeps it. A journal of an earlier
    // build names the destination itself (`path`, no identity).
    struct Entry {
        QString folder;
        dev_t device = 0;
        ino_t inode = 0;
        QString path;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr int kExportFoldersKept = 16;

    // `file` is the journal; by default "exports-in-progress.json" in the
    // profile folder. The list of export folders is "export-folders.json"
    // beside it.
    explicit ExportJournal(QString file = defaultFile());

    const QString& file() const { return m_file; }
    const QString& foldersFile() const { return m_foldersFile; }

    // An export to `path` (its reservation made) starts, or has ended
    // whatever its outcome. A file that cannot be written is logged
    // ("export_journal_failed", with the error alone); the export goes on.
    void started(const QString& path);
    void ended(const QString& path);

    // At start, before any export: removes what killed exports left behind
    // in the folders of the journal and of the list, then empties the
    // journal. Gives the number of files removed.
    int removeLeftovers();

    static QString defaultFile();

    // Removes from `folder` the temporary export files that no running
    // export holds: regular files of this user only, never through a link.
    // Gives the number removed.
    static int removeStaleParts(const QString& folder);

    // Whether `name` is the name of an export's temporary file.
    static bool isPartFileName(const QString& name);

    // What the journal file and the list of folders hold (empty when
    // missing or unreadable).
    QList<Entry> entries() const;
    QStringList exportFolders() const;

private:
    void write();
    void rememberFolder(const QString& folder);

    QString m_file;
    QString m_foldersFile;
    // The running exports by destination (kept in memory only).
    QList<QPair<QString, Entry>> m_running;
};

} // namespace mervanta
