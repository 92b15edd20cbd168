#pragma once

// The problem report's pieces that need no page: the report text, the
// archive around it and the core library's log extract, the progress of the
// extraction and the rectangle a share sheet opens from.

#include "api/app/extract_logs_progress.h"
#include "app/utils/export_paths.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace mervanta {

// What the report text says.
struct ProblemReportFacts {
    QStringList aliases;
    QString category;
    QString description;
    QString device;
    QString os;
    QString appVersion;
    QString coreVersion;
};

class ProblemReport {
public:
    static constexpr const char* extractName = "activity.log.xz";
    static constexpr const char* textName = "report.txt";
    static constexpr const char* archiveName = "report.zip";

    // The report: "User [a, b]", an empty line, the category, the trimmed
    // description, an empty line, the system facts and "Language: en"
    // (always English), joined by line feeds with none after the last line.
    static QString text(const ProblemReportFacts& facts);

    // Writes the ZIP archive `archivePath` with exactly two entries, the
    // text file, then the extract, under their own names, each with its
    // file's modification time and mode. The extract is already compressed
    // and is stored as it is. A half-written archive is removed; throws a
    // FileSystemError.
    static void writeArchive(const QString& archivePath, const QString& textPath, const QString& extractPath);

    // Copies the file `path` into `folder` under its own name, numbered when
    // the name is taken (availableExportPath), with the permissions `mode`
    // gives; returns the copy's path. A copy that fails is removed; throws a
    // FileSystemError.
    static QCoro::Task<QString> copyIntoFolder(QString path, QString folder, ExportFileMode mode);

    // The extraction's share of work done, or nothing for an item that
    // reports no work at all (total 0).
    static std::optional<double> progressOf(const ExtractLogsProgress& item);
    // The whole percentage of a progress (truncated): 0.567 is "56%".
    static QString percentText(double progress);

    // The rectangle the share sheet opens from: `origin` when it is a
    // non-empty rectangle inside the screen, else a 1 x 1 rectangle at the
    // screen's centre.
    static QRectF shareOriginWithin(const QSizeF& screen, const std::optional<QRectF>& origin);
};

} // namespace mervanta
