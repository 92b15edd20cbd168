#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mervanta {

// The per-user folder where decrypted copies are put for other programs to
// open: created with mode 0700, refused when it is a link, not a folder or
// owned by someone else. Every staged file gets a sub-folder of its own
// (so its name stays as given and nothing is ever replaced) and is created
// exclusively with mode 0600. The sub-folders of a process are removed when
// the application quits, without following links.
//
// A process killed before it quits leaves its copies, in plain content,
// behind: the next start removes them (sweepLeftovers), and so does a
// sign-out. The root holds a lock file that every process using the root
// holds shared while it runs, so a sweep that gets it exclusively knows that
// no other process of this user has copies there, and removes everything
// the root holds: the copies opened or captured, the files staged for
// sending and the problem reports' folders alike.
class PrivateStagingFolder {
public:
    // `root` is the folder to use; by default a per-user folder in the
    // system's temporary folder.
    explicit PrivateStagingFolder(QString root = defaultRoot());
    ~PrivateStagingFolder();
    PrivateStagingFolder(const PrivateStagingFolder&) = delete;
    PrivateStagingFolder& operator=(const PrivateStagingFolder&) = delete;

    const QString& root() const { return m_root; }

    // Writes `bytes` as `fileName` (reduced to a safe last component) and
    // returns the file's path. Throws a FileSystemError.
    QString stage(const QString& fileName, const QByteArray& bytes);
    // Creates `fileName` (reduced the same way) empty, with mode 0600, in a
    // sub-folder of its own, for another writer to fill; returns its path.
    QString reserve(const QString& fileName) { return stage(fileName, QByteArray()); }
    // Creates a new, empty sub-folder of its own (mode 0700) for a caller
    // that lays out its files itself; it goes with the others. Throws a
    // FileSystemError.
    QString newFolder();

    // Removes every sub-folder this object created.
    void removeStaged();

    // Removes what processes that are gone left in the root, when no other
    // process holds the root: everything but the lock file. Gives the
    // number of entries removed (0 while another process runs). The
    // process holds the root from then on. Never throws.
    int sweepLeftovers();

    // Marks this process as one that has files in the root, so that no
    // other process's sweep removes them (nothing when the root is not
    // created yet; stage and ensureRootHeld hold it).
    void holdRoot();

    // ensurePrivateFolder(path), and when `path` is the application's root,
    // holds it (as stage does).
    static void ensureRootHeld(const QString& path);

    // The folder used by the application; its staged files go when the
    // application quits.
    static PrivateStagingFolder& instance();

    // The lock file's name in the root.
    static constexpr const char* lockFileName = ".running";

    static QString defaultRoot();

    // Creates `path` as a folder of this user with mode 0700, or checks an
    // existing one: a link, something else than a folder, or a folder of
    // another user is refused with a FileSystemError; a wider mode is
    // narrowed to 0700.
    static void ensurePrivateFolder(const QString& path);

private:

    // Opens the lock file (made when missing); false when it cannot be.
    bool openLock();

    QString m_root;
    QStringList m_staged;
    // The lock file, held shared once opened; -1 before.
    int m_lock = -1;
};

} // namespace mervanta
