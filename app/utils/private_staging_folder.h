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

    // Removes every sub-folder this object created.
    void removeStaged();

    // The folder used by the application; its staged files go when the
    // application quits.
    static PrivateStagingFolder& instance();

    static QString defaultRoot();

    // Creates `path` as a folder of this user with mode 0700, or checks an
    // existing one: a link, something else than a folder, or a folder of
    // another user is refused with a FileSystemError; a wider mode is
    // narrowed to 0700.
    static void ensurePrivateFolder(const QString& path);

private:

    QString m_root;
    QStringList m_staged;
};

} // namespace mervanta
