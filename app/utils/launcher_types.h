#pragma once

#include <QByteArray>
#include <QString>

namespace mervanta {

// Received files that could run code when handed to the default program:
// programs, installers, scripts, shortcuts and desktop launchers. They are
// never opened from the application; the user exports them instead.
class LauncherTypes {
public:
    // Judges by the extension of the name as it is written to disk
    // (safeExportFileName: without hidden characters and the trailing dots
    // and blanks that Windows drops; case-insensitive), by the content's first
    // bytes (program headers, "#!") and by the media type that both suggest.
    static bool isExecutableOrLauncher(const QString& fileName, const QByteArray& head);

    // The same for a file on disk (its first bytes are read).
    static bool isExecutableOrLauncherFile(const QString& path);
};

} // namespace mervanta
