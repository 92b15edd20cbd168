#pragma once

#include "api/contacts/uid.h"
#include "api/conversations/conversation_item.h"
#include "api/handles/handle_types.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace mervanta {

class PrivateStagingFolder;

// A file waiting to be sent and whether the user asked to compress it.
struct StagedFile {
    QString path;
    bool compress = false;
    friend bool operator==(const StagedFile&, const StagedFile&) = default;
};

// The platform's video compressor: one compression at a time. This
// platform has none; the default instance fails every request.
class VideoCompressor {
public:
    virtual ~VideoCompressor() = default;
    // The compressed copy's path (medium quality, 30 frames per second,
    // audio kept, source kept), or nothing without a result. Fails when the
    // compressor is busy or missing.
    virtual QCoro::Task<std::optional<QString>> compress(QString path) = 0;
    // Removes the compressor's cached outputs.
    virtual QCoro::Task<void> deleteCache() = 0;

    // The process's compressor, created at its first use.
    static VideoCompressor& instance();
    // Puts another compressor in place (tests); nullptr: the default again.
    static void setInstanceForTest(VideoCompressor* compressor);
};

// Stores files in the encrypted attachment store and sends each into a
// conversation, compressing pictures and videos where asked.
class AttachmentSending {
public:
    // Where the files go.
    struct Target {
        AttachmentList attachments;
        ConversationList conversations;
        Uid conversation;
        std::optional<ConversationItem> replyTo;
    };
    // How far a send came: the first `handled` files were sent (or skipped
    // for an empty path); the rest were not. A save error stops the send
    // with its message; any other failure stops it with the failure.
    struct Outcome {
        int handled = 0;
        std::optional<QString> saveError;
        std::exception_ptr failure;
        bool complete(int count) const { return handled == count && !saveError && !failure; }
    };

    // Sends `files` in order, one after the other, each once its save has
    // reached a stored or an error state; the sends themselves are not
    // awaited. Compressed pictures are written into `staging` (a private
    // folder per file, removed when the application quits). Never fails:
    // failures come back in the outcome.
    static QCoro::Task<Outcome> sendAttachmentFiles(QList<StagedFile> files, Target target,
                                                    PrivateStagingFolder* staging = nullptr);

    // The name recorded voice notes are stored under; attachments whose
    // name starts with "VN_" show as voice notes.
    static constexpr const char* voiceNoteName = "VN_vn.opus";
    // Stores recorded bytes as a voice note and sends it with the target's
    // reply target once stored (the send is not awaited). A save that ends
    // in an error is logged ("voice_note_save_error") and its message
    // returned; nothing is sent then. Other failures are thrown.
    static QCoro::Task<std::optional<QString>> sendVoiceNoteBytes(QByteArray bytes, Target target);

    // The name a file is sent under: its path's last component.
    static QString fileNameOf(const QString& path);
    // The part after the last "." (the whole name without a dot).
    static QString extensionOf(const QString& fileName);
    // Exact comparison: "PNG" is not "png".
    static bool isCompressibleImage(const QString& extension);
    static bool isCompressibleVideo(const QString& extension);
    static bool isCompressible(const QString& fileName);
    // "holiday.photo.png" → "holiday_compressed.jpg".
    static QString compressedName(const QString& fileName);
    // The picture at `path` (its first frame) as JPEG at quality 100 with
    // its pixel size; nothing when the bytes are no picture. A file that
    // cannot be read fails.
    static std::optional<QByteArray> reencodeAsJpeg(const QString& path);
};

} // namespace mervanta
