/*
 * Sends files and recorded voice notes into a conversation by way of the encrypted attachment
 * store. Both go through the same steps: the bytes or file are saved, the save stream is followed
 * to its first settled state, the conversation is looked up, and the send is started without being
 * awaited. Files may be compressed before the save; that step only changes which path is stored,
 * so a video that could not be compressed falls back to the original. Files go strictly one after
 * another, and a save error or an uncaught failure ends the run.
 */
#include "app/services/attachment_sending.h"

#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "api/conversations/conversation_list_calls.h"
#include "api/errors/mervanta_error.h"
#include "api/errors/state_error.h"
#include "api/errors/unsupported_operation_error.h"
#include "app/core/log_service.h"
#include "app/utils/private_staging_folder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

namespace mervanta {

namespace {

// This platform registers no video compressor: every request fails.
class UnavailableVideoCompressor : public VideoCompressor {
public:
    QCoro::Task<std::optional<QString>> compress(QString) override
    {
        throw UnsupportedOperationError(QStringLiteral("video compression is not available on this platform"));
        // Never reached, but the co_return makes this function a coroutine, so the exception is
        // kept in the task and thrown at the await instead of at the call.
        co_return std::nullopt;
    }
    QCoro::Task<void> deleteCache() override { co_return; }
};

VideoCompressor*& compressorForTest()
{
    static VideoCompressor* compressor = nullptr;
    return compressor;
}

void logSendingEvent(const QString& event, LogCategory category, const OrderedJsonMap& details,
                     const std::optional<QString>& screen = std::nullopt)
{
    try {
        LogService::instance().logEvent(event, category, screen, details);
    } catch (const std::exception& e) {
        qWarning("attachments: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

// What the log may say of a user's file: its extension when it is a short
// one of letters and digits (a longer "extension" may be part of the name),
// and its size; never its name or folder.
OrderedJsonMap fileFacts(const QString& path, OrderedJsonMap details = {})
{
    const QFileInfo file(path);
    QString extension = file.suffix().toLower();
    // The suffix is lower-cased first, so the pattern needs no capitals: "Scan.PDF" is logged as
    // "pdf", while "notes.draft-two" has a hyphen in its suffix and is logged with an empty
    // extension.
    static const QRegularExpression shortExtension(QStringLiteral("^[a-z0-9]{1,8}$"));
    if (!shortExtension.match(extension).hasMatch())
        extension.clear();
    details.insert(QStringLiteral("extension"), extension);
    // -1 for a file that is not there (or not a file).
    details.insert(QStringLiteral("size"), file.isFile() ? file.size() : qint64(-1));
    return details;
}

// The core library's message with the file's path, folder and name taken
// out, as the log keeps it.
QString withoutFileNames(QString message, const QString& path)
{
    const QFileInfo file(path);
    // The order matters: the whole path goes first, so "/home/u/a.txt" becomes a single
    // placeholder. With the folder first, the same path would end up as two placeholders with a
    // slash between them.
    for (const QString& part : {path, file.absolutePath(), file.fileName()}) {
        // (A name of one or two letters would take those letters out of
        // every word.)
        if (part.size() > 2)
            message.replace(part, QStringLiteral("<file>"));
    }
    return message;
}

// The first stored or error state of a save, or nothing when the stream
// ends before one; pending states are passed over.
QCoro::Task<std::optional<Attachment>> settledSaveState(Stream<Attachment> states)
{
    auto completer = Completer<std::optional<Attachment>>::create();
    // Whichever comes first settles the wait: a state that is not pending, a failure or the end of
    // the stream. What comes after it no longer changes the result.
    StreamSubscription subscription = states.listen(
        [completer](Attachment state) {
            if (!std::holds_alternative<Attachment::Pending>(state.value))
                completer->complete(std::move(state));
        },
        [completer](std::exception_ptr failure) { completer->fail(std::move(failure)); },
        [completer] { completer->complete(std::nullopt); });
    std::optional<Attachment> settled = co_await completer->wait();
    // Reading stops here: the save goes on in the core library.
    subscription.cancel();
    co_return settled;
}

} // namespace

VideoCompressor& VideoCompressor::instance()
{
    if (VideoCompressor* replaced = compressorForTest())
        return *replaced;
    static UnavailableVideoCompressor compressor;
    return compressor;
}

void VideoCompressor::setInstanceForTest(VideoCompressor* compressor)
{
    compressorForTest() = compressor;
}

QString AttachmentSending::fileNameOf(const QString& path)
{
    // A path that ends in a slash has no last component: "/tmp/" gives an empty name, which makes
    // the send loop skip the file.
    return QFileInfo(path).fileName();
}

QString AttachmentSending::extensionOf(const QString& fileName)
{
    // For "a.tar.gz" the last dot is at 5, so the answer is "gz"; "photo." gives an empty text.
    // Without a dot the name itself is returned, so a file called just "png" counts as a
    // compressible image.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.mid(dot + 1);
}

bool AttachmentSending::isCompressibleImage(const QString& extension)
{
    static const QStringList extensions{"png", "jpg", "jpeg", "bmp", "gif"};
    // Unlike in fileFacts, nothing lower-cases the extension on the way here, so "photo.JPG" is
    // sent as it is even when compression was asked for.
    return extensions.contains(extension, Qt::CaseSensitive);
}

bool AttachmentSending::isCompressibleVideo(const QString& extension)
{
    static const QStringList extensions{"mp4", "avi", "mkv", "webm"};
    return extensions.contains(extension, Qt::CaseSensitive);
}

bool AttachmentSending::isCompressible(const QString& fileName)
{
    const QString extension = extensionOf(fileName);
    return isCompressibleImage(extension) || isCompressibleVideo(extension);
}

QString AttachmentSending::compressedName(const QString& fileName)
{
    // Cuts at the first dot, not at the last as extensionOf does; a name that begins with a dot,
    // such as ".a.png", keeps nothing and becomes "_compressed.jpg".
    return fileName.section(QLatin1Char('.'), 0, 0) + QStringLiteral("_compressed.jpg");
}

std::optional<QByteArray> AttachmentSending::reencodeAsJpeg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    // The first frame of an animated picture; its own orientation is not
    // applied, so the pixel size stays as stored.
    QImageReader reader(&source);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    // No picture is an ordinary answer, on which the send loop keeps the original; a file that
    // cannot be opened or encoded throws and ends the send.
    if (image.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer target(&jpeg);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, "jpg");
    writer.setQuality(100);
    if (!writer.write(image))
        throw StateError(QStringLiteral("Cannot encode %1 as JPEG: %2").arg(path, writer.errorString()));
    return jpeg;
}

QCoro::Task<std::optional<QString>> AttachmentSending::sendVoiceNoteBytes(QByteArray bytes, Target target)
{
    Stream<Attachment> saving = AttachmentListCalls::saveBytes(target.attachments, QString::fromLatin1(voiceNoteName),
                                                               bytes, EncryptionVersion::scoreV3File);
    // Waits only for the save. A failed stream throws out of this function, unlike a save that
    // settles in an error state, which is returned as text.
    const std::optional<Attachment> settled = co_await settledSaveState(std::move(saving));
    // An empty answer means that no error text was reported, not that the note was sent: a stream
    // that ends unsettled gives one too.
    if (!settled)
        co_return std::nullopt;
    if (const auto* error = std::get_if<Attachment::Error>(&settled->value)) {
        logSendingEvent(QStringLiteral("voice_note_save_error"), LogCategory::error,
                        {{QStringLiteral("error"), error->message}});
        co_return error->message;
    }
    const Attachment::Stored* stored = settled->stored();
    if (!stored)
        co_return std::nullopt;
    Stream<Conversation> found = ConversationListCalls::writeOnlyByUid(target.conversations, target.conversation);
    const Conversation conversation = co_await found.first();
    // Not awaited: a failed send reaches the global error hook.
    DetachedTask::start(ConversationCalls::sendAttachment(conversation, stored->attachment, target.replyTo).first());
    co_return std::nullopt;
}

QCoro::Task<AttachmentSending::Outcome> AttachmentSending::sendAttachmentFiles(QList<StagedFile> files, Target target,
                                                                             PrivateStagingFolder* staging)
{
    Outcome outcome;
    // Fetched at the first video to compress and kept for the whole run, so deleteCache() below
    // goes to the compressor that made the output.
    VideoCompressor* compressor = nullptr;
    for (const StagedFile& file : files) {
        const QString name = fileNameOf(file.path);
        // Skipped files count as handled, so they do not keep complete(files.size()) from being
        // true at the end.
        if (file.path.isEmpty() || name.isEmpty()) {
            ++outcome.handled;
            continue;
        }
        // Changed only when a compressed copy exists; on every other way through the compression
        // step it still names the original.
        QString pathToSend = file.path;
        bool videoCompressed = false;
        std::exception_ptr failure;
        try {
            const QString extension = extensionOf(name);
            if (file.compress && isCompressibleVideo(extension)) {
                logSendingEvent(QStringLiteral("video_compression_start"), LogCategory::media, fileFacts(file.path));
                if (!compressor)
                    compressor = &VideoCompressor::instance();
                try {
                    const std::optional<QString> output = co_await compressor->compress(file.path);
                    if (!output || output->isEmpty()) {
                        logSendingEvent(QStringLiteral("video_compression_failed"), LogCategory::media, {});
                    } else {
                        logSendingEvent(QStringLiteral("video_compression_success"), LogCategory::media,
                                        fileFacts(*output));
                        pathToSend = *output;
                        videoCompressed = true;
                    }
                } catch (const std::exception& e) {
                    // Caught inside the outer try, so a std::exception from the compressor costs
                    // only the compression: the save below goes on with the original.
                    logSendingEvent(QStringLiteral("video_compression_error"), LogCategory::error,
                                    {{QStringLiteral("error"), failureText(e)}});
                }
            } else if (file.compress && isCompressibleImage(extension)) {
                // Bytes that are no picture are sent as they are, under
                // their own name: nothing was compressed.
                if (const std::optional<QByteArray> jpeg = reencodeAsJpeg(file.path)) {
                    PrivateStagingFolder& folder = staging ? *staging : PrivateStagingFolder::instance();
                    pathToSend = folder.stage(compressedName(name), *jpeg);
                    logSendingEvent(QStringLiteral("image_compression_success"), LogCategory::media,
                                    {{QStringLiteral("size"), qint64(jpeg->size())}});
                }
            }

            // Temporaries with destructors stay out of awaited expressions:
            // g++ 12 destroys them twice there.
            Stream<Attachment> saving =
                AttachmentListCalls::save(target.attachments, pathToSend, EncryptionVersion::scoreV3File);
            const std::optional<Attachment> settled = co_await settledSaveState(std::move(saving));
            if (settled) {
                if (const Attachment::Stored* stored = settled->stored()) {
                    logSendingEvent(QStringLiteral("attachment_ready"), LogCategory::media,
                                    {{QStringLiteral("id"), stored->id.toString(QUuid::WithoutBraces)}});
                    Stream<Conversation> found =
                        ConversationListCalls::writeOnlyByUid(target.conversations, target.conversation);
                    const Conversation conversation = co_await found.first();
                    // Not awaited: a failed send reaches the global error hook.
                    DetachedTask::start(
                        ConversationCalls::sendAttachment(conversation, stored->attachment, target.replyTo).first());
                } else if (const auto* error = std::get_if<Attachment::Error>(&settled->value)) {
                    logSendingEvent(
                        QStringLiteral("attachment_save_error"), LogCategory::error,
                        fileFacts(pathToSend,
                                  {{QStringLiteral("error"), withoutFileNames(error->message, pathToSend)}}),
                        QStringLiteral("chat"));
                    outcome.saveError = error->message;
                } else {
                    throw StateError(QStringLiteral("Never happens"));
                }
            }
        } catch (...) {
            // C++ allows no co_await inside a handler, so the exception is kept and the awaited
            // clean-up runs below for success and failure alike.
            failure = std::current_exception();
        }
        if (videoCompressed) {
            // The cached output may go only now that the save has settled or failed, since the
            // save was given its path. A std::exception from the clean-up is logged and leaves the
            // outcome as it was.
            try {
                co_await compressor->deleteCache();
            } catch (const std::exception& e) {
                logSendingEvent(QStringLiteral("video_cache_cleanup_error"), LogCategory::error,
                                {{QStringLiteral("error"), failureText(e)}});
            }
        }
        // Both stops come before the count, so the failing file is not in it: if the second of
        // three files fails, handled is 1 and complete(3) is false. The files after it are not
        // touched.
        if (failure) {
            outcome.failure = failure;
            co_return outcome;
        }
        if (outcome.saveError)
            co_return outcome;
        ++outcome.handled;
    }
    co_return outcome;
}

} // namespace mervanta
