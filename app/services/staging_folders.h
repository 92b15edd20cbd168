#pragma once

#include <QString>

#include <cstdint>

namespace mervanta {

// Where files are staged before they are sent: three folders inside a
// private per-user root of the system's temporary folder. The root is
// created with mode 0700 and refused when it is a link, not a folder or not
// the user's own, so no other user can read staged files or plant links.
// Every drop gets a new sub-folder of its own, so files keep the names the
// peers see and never replace one another.
class StagingFolders {
public:
    static constexpr const char* dragVirtualName = "messaging_drag_virtual";
    static constexpr const char* dragZipName = "messaging_drag_zip";
    static constexpr const char* clipboardName = "messaging_clipboard";

    explicit StagingFolders(QString root = defaultRoot());

    // The folders of the process, fixed at first use.
    static StagingFolders& instance();
    // The per-user folder of private staged copies in the system's
    // temporary folder.
    static QString defaultRoot();

    const QString& root() const { return m_root; }
    QString dragVirtual() const;
    QString dragZip() const;
    QString clipboard() const;

    // Creates the root when missing and checks it; throws a FileSystemError
    // when it cannot be used safely.
    void ensureRoot() const;
    // Creates a new sub-folder of `folder` (one of the three, created with
    // the root when missing) named "<microseconds since the epoch>_<n>",
    // where n counts the sub-folders of this object, and returns its path.
    QString newDropFolder(const QString& folder);

private:
    QString m_root;
    std::uint64_t m_counter = 0;
};

} // namespace mervanta
