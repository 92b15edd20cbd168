#pragma once

#include "app/utils/desktop_files.h"

#include <QStringList>

namespace mervanta::test {

// Records what the application asked of the desktop and answers opening
// with a chosen result. Installs itself while it lives.
class FakeDesktopFiles : public DesktopFiles {
public:
    FakeDesktopFiles() { DesktopFiles::install(this); }
    ~FakeDesktopFiles() override { DesktopFiles::install(nullptr); }

    QCoro::Task<OpenResult> openFile(const QString& path) override
    {
        openedFiles << path;
        // A copy: QCoro moves from an lvalue handed to co_return.
        co_return OpenResult(openResult);
    }
    void openFolder(const QString& folder) override { openedFolders << folder; }
    QCoro::Task<void> shareFiles(const QStringList& paths) override
    {
        shared << paths;
        co_return;
    }

    OpenResult openResult;
    QStringList openedFiles;
    QStringList openedFolders;
    QList<QStringList> shared;
};

} // namespace mervanta::test
