#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace mervanta {

// The platform's handling of files outside the application: opening a file
// or folder with its default program and handing files on. On this
// platform handing files on (the share sheet elsewhere) shows them in the
// file manager, where the user takes them further.
class DesktopFiles {
public:
    // How opening a file went.
    struct OpenResult {
        enum class Type { done, fileNotFound, noAppToOpen, permissionDenied, error };
        Type type = Type::done;
        QString message;

        bool succeeded() const { return type == Type::done; }
        // The kind's name as the event log writes it ("noAppToOpen").
        QString typeName() const;
    };

    virtual ~DesktopFiles() = default;

    // Opens `path` with its default program.
    virtual QCoro::Task<OpenResult> openFile(const QString& path) = 0;
    // Opens `folder` in the file manager; the outcome is not reported.
    virtual void openFolder(const QString& folder) = 0;
    // Shows `paths` selected in the file manager; completes when the
    // platform has taken the request.
    virtual QCoro::Task<void> shareFiles(const QStringList& paths) = 0;

    // The installed layer (the platform's own until another is installed).
    static DesktopFiles& instance();
    // Installs `files` (not owned); nullptr restores the platform's layer.
    static void install(DesktopFiles* files);
};

} // namespace mervanta
