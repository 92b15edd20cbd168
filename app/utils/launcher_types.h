#pragma once

#include <QByteArray>
#include <QString>

namespace mervanta {

// Received files that could run code when handed to the default program:
// programs, installers, scripts, shortcuts and desktop launchers. They are
// never opened from the application; the user exports them instead.
class LauncherTypes {
public:
    // Judges by the name's extension (case-insensitive, ignoring the
    // trailing dots and blanks that Windows drops), by the content's first
    // bytes (program headers, "#!") and by the media type that both suggest.
    static bool isExecutableOrLauncher(const QString& fileName, const QByteArray& head);

    // The same for a file on disk (its first bytes are read).
    static bool isExecutableOrLauncherFile(const QString& path);
};

} // namespace mervanta
