#pragma once

// Small file and folder helpers. None of them throws: failures are logged,
// answered as false or printed to the debug output.

#include <QString>

#include <qcoro/qcorotask.h>

namespace mervanta {

// Creates the folder (with missing parents) when it does not exist and logs
// "export_directory_created"; a failure logs "export_directory_error".
// Backslashes in `path` count as separators.
QCoro::Task<void> ensureDirectoryExists(QString path);

// Whether a file can be created in `folder`: writes and deletes an empty
// probe file named ".export_probe_<microseconds>".
QCoro::Task<bool> canWriteToDirectory(QString folder);

// Deletes the file at `path` when there is one (a link itself, never its
// target); a failure is only printed to the debug output.
QCoro::Task<void> deleteFile(QString path);

} // namespace mervanta
