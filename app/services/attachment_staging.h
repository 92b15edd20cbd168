#pragma once

#include "api/async/stream.h"
#include "api/handles/handle_types.h"
#include "app/services/dropped_item.h"
#include "app/services/staging_folders.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace mervanta {

// Turns what the user drops or pastes into files that can be sent, in the
// staging folders, and removes them again; reads stored attachments whole
// and tells which are too large for the viewers of the application.
class AttachmentStaging {
public:
    // Called with a reason ("drop_uri_error", "drop_read_error",
    // "drop_read_timeout") and a detail.
    using Report = std::function<void(const QString& reason, const QString& detail)>;

    // Attachments above this many bytes (100 MiB) are opened outside.
    static constexpr std::int64_t largeAttachmentLimit = 104857600;
    // How long a dropped item may take to give its file address.
    static constexpr std::chrono::milliseconds dropReadLimit{5000};

    // Writes the blocks of `bytes` into a new sub-folder of the drag-virtual
    // folder, as the last component of the trimmed `name` ("attachment"
    // when it is missing, blank, "." or ".."), and returns the file's path.
    // The file is closed also when the stream fails; the failure reaches the
    // caller.
    static QCoro::Task<QString> stageVirtualDropFile(std::optional<QString> name, Stream<QByteArray> bytes,
                                                     StagingFolders& folders = StagingFolders::instance());
    // The local path of a dropped item's file, or nothing. Never fails: a
    // read failure, an address that is no local file and no answer within
    // 5 seconds are reported and give nothing; what arrives later is
    // ignored. An item without a file address gives nothing at once.
    static QCoro::Task<std::optional<QString>> readDroppedPath(std::shared_ptr<DroppedItem> item, Report report);
    // Zips the regular files below `folder` (links are not followed) in a
    // background worker, at deflate level 1, each under its path relative
    // to the folder's parent, into "<folder name>.zip" in a new sub-folder
    // of the drag-zip folder; returns the archive's path.
    static QCoro::Task<QString> zipDirectoryForSending(QString folder,
                                                       StagingFolders& folders = StagingFolders::instance());
    // Writes a pasted PNG as "clipboard_<milliseconds since the epoch>.png"
    // in a new sub-folder of the clipboard folder and returns its path.
    static QCoro::Task<QString> stageClipboardImage(QByteArray png, StagingFolders& folders = StagingFolders::instance());
    // Starts deleting the clipboard, drag-zip and drag-virtual folders in
    // the background, without following links; failures are ignored. What
    // is staged after the call is not touched.
    static void cleanupStagedAttachmentDirs(const StagingFolders& folders = StagingFolders::instance());

    // The attachment's whole content read from `list`, or nothing when it
    // cannot be read; errors of the reading reach the caller.
    static QCoro::Task<std::optional<QByteArray>> getAttachmentPayload(const AttachmentList& list,
                                                                       const AttachmentReady& attachment);
    // Whether the stored file is larger than largeAttachmentLimit.
    static bool shouldExport(const AttachmentList& list, const AttachmentReady& attachment);
    static bool isLarge(std::int64_t length) { return length > largeAttachmentLimit; }

    // The worker's part of zipDirectoryForSending: writes the archive at
    // `archive`; gives the failure's text, or nothing on success.
    static std::optional<QString> writeZip(const QString& folder, const QString& archive);
    // Deletes `path` with everything below it; a link is removed itself,
    // never followed.
    static void removeTree(const QString& path);
};

} // namespace mervanta
