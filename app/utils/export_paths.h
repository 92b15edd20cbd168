#pragma once

// Where exported files go. A name that comes from outside (a peer's file
// name) never chooses the path: only its last component is used, "." and
// ".." are replaced, and the file is created exclusively inside the folder,
// so an export never overwrites anything and never lands elsewhere. A taken
// name gets a blank and a counter in parentheses before its extension:
// "a.txt", "a (1).txt", "a (2).txt".

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

namespace mervanta {

// Who may read an exported file. It holds plain content, so it is its
// owner's alone unless the user chose the folder: there it gets the
// permissions the user's umask gives new files, as files saved by other
// programs do.
enum class ExportFileMode {
    ownerOnly, // 0600
    userDefault // 0666 less the umask
};

// The folder an export goes to and who may read the files put there.
struct ExportDestination {
    QString folder;
    ExportFileMode mode = ExportFileMode::ownerOnly;
};

// Full paths already handed out to the exports of one operation, so that
// its files get distinct names even before any of them exists.
using ExportReservations = QSet<QString>;

// The name a file received from outside gets on disk: the last component of
// `name` ("/" and "\" both separate) without the characters that hide what
// the name says (C0 and C1 controls, direction controls and marks,
// zero-width and other invisible formatting characters); the characters
// Windows refuses in names (< > : " | ? *) become "_", trailing dots and
// blanks go (Windows drops them, so "run.exe." would be "run.exe"), and a
// name Windows keeps for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// CONIN$, CONOUT$, with any extension) gets a leading "_". A name longer
// than kMaxExportNameBytes in UTF-8 is shortened before its extension, so
// that it, its numbered forms and the core library's temporary name beside
// it fit every file system. A name that is left empty, "." or ".." becomes
// "attachment".
QString safeExportFileName(const QString& name);

// The longest name safeExportFileName gives, in UTF-8 bytes: 255 (the
// limit of common file systems) less room for " (n)" and for the temporary
// name the core library writes beside the file ("." + name + ".part-" and
// 12 digits).
inline constexpr int kMaxExportNameBytes = 200;

// The name with " (n)" before its extension ("report (2).pdf", "notes (2)";
// a leading dot does not start an extension: ".profile (2)").
QString numberedFileName(const QString& name, int n);

// Reserves a free path for `fileName` in `folder` and returns it: the first
// candidate that is neither in `reserved` nor on disk is created there as an
// empty file (exclusively, so no one else can take it meanwhile) and added
// to `reserved`, with the permissions `mode` says. The exporter then writes
// over that file and keeps its permissions; when the export fails the caller
// removes it with releaseExportReservation. Throws a FileSystemError when
// the folder is empty or cannot take the file.
QCoro::Task<QString> availableExportPath(QString folder, QString fileName, ExportReservations* reserved = nullptr,
                                         ExportFileMode mode = ExportFileMode::ownerOnly);

// Removes the file reserved at `path` (the link itself if it became one).
void releaseExportReservation(const QString& path);

} // namespace mervanta
