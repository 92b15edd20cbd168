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

// Full paths already handed out to the exports of one operation, so that
// its files get distinct names even before any of them exists.
using ExportReservations = QSet<QString>;

// The last component of `name` ("/" and "\" both separate); a name that is
// empty, "." or ".." becomes "attachment".
QString safeExportFileName(const QString& name);

// The name with " (n)" before its extension ("report (2).pdf", "notes (2)";
// a leading dot does not start an extension: ".profile (2)").
QString numberedFileName(const QString& name, int n);

// Reserves a free path for `fileName` in `folder` and returns it: the first
// candidate that is neither in `reserved` nor on disk is created there as an
// empty file (exclusively, so no one else can take it meanwhile) and added
// to `reserved`. The exporter then writes over that file; when the export
// fails the caller removes it with releaseExportReservation. Throws a
// FileSystemError when the folder is empty or cannot take the file.
QCoro::Task<QString> availableExportPath(QString folder, QString fileName, ExportReservations* reserved = nullptr);

// Removes the file reserved at `path` (the link itself if it became one).
void releaseExportReservation(const QString& path);

} // namespace mervanta
