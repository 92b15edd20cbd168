#pragma once

// What an export killed half-way leaves behind, and its removal at the next
// start. The core library writes an export under a temporary name beside its
// destination (".<name>.part-" and 12 hexadecimal digits, locked while it is
// written) and renames it when complete; before that the exporter reserves
// the destination as an empty file. A kill in between leaves the temporary
// file, which holds plain content, and the empty reservation. The journal, a
// small file in the profile folder, names the destinations of the exports
// that run; at the next start each folder it names loses the temporary files
// that no export holds, and each reservation that stayed empty goes.

#include <QString>
#include <QStringList>

namespace mervanta {

class ExportJournal {
public:
    // `file` is the journal; by default "exports-in-progress.json" in the
    // profile folder.
    explicit ExportJournal(QString file = defaultFile());

    const QString& file() const { return m_file; }

    // An export to `path` starts, or has ended whatever its outcome. A
    // journal that cannot be written is logged ("export_journal_failed");
    // the export goes on.
    void started(const QString& path);
    void ended(const QString& path);

    // At start, before any export: removes what the exports named in the
    // journal left behind, then empties the journal. Gives the number of
    // files removed.
    int removeLeftovers();

    static QString defaultFile();

    // Removes from `folder` the temporary export files that no running
    // export holds: regular files of this user only, never through a link.
    // Gives the number removed.
    static int removeStaleParts(const QString& folder);

    // Whether `name` is the name of an export's temporary file.
    static bool isPartFileName(const QString& name);

private:
    // The paths of the journal file (none when there is none or it is
    // unreadable).
    QStringList read() const;
    void write();

    QString m_file;
    QStringList m_running;
};

} // namespace mervanta
