#pragma once

#include "app/utils/desktop_files.h"

namespace mervanta {

// Desktop files on Linux: the default program through the desktop's URL
// handling, and shared files shown selected by the file manager over the
// freedesktop FileManager1 interface (their folder is opened when no file
// manager answers it).
class XdgDesktopFiles : public DesktopFiles {
public:
    QCoro::Task<OpenResult> openFile(const QString& path) override;
    void openFolder(const QString& folder) override;
    QCoro::Task<void> shareFiles(const QStringList& paths) override;
};

} // namespace mervanta
