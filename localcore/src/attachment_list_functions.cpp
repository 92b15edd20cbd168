/*
 * Serves the calls on a session's attachment list: storing new attachments, looking them up, and
 * reading or exporting their plain content. The three save calls each build a source that hands
 * out chunks of bytes, and runSave seals that source through the store, reports progress and
 * follows the stored record until its transfer ends. Arguments are read within the call, while
 * sealing, reading and exporting run later on the call's sink, so the callbacks hold the session
 * and their data by shared pointer or copy. Reads and exports find their record through an
 * AttachmentReady handle and check that its content is present before opening the sealed file.
 */
#include "attachment_list_functions.h"

#include "attachment_cipher.h"
#include "attachment_objects.h"
#include "attachment_store.h"
#include "conversation_store.h"
#include "attachment_transfers.h"
#include "attachment_wire.h"
#include "call.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"
#include "picture_codec.h"
#include "service_attachments.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace localcore {

namespace {

// EncryptionVersion has two values; every save stores in the one format.
constexpr int32_t kEncryptionVersions = 2;
// Export items report progress about once per this many bytes.
constexpr uint64_t kExportReportStep = 1024 * 1024;

// The permissions for a file written over `target`: those of the regular
// file there without its execute and special bits, or 0600 when there is
// none (or a link, a folder ...).
mode_t replacedFileMode(const std::filesystem::path& target)
{
    struct stat existing {};
    // lstat looks at a link itself, not at what it points to. That matches the rename in exportTo,
    // which replaces the link and leaves its target alone.
    if (::lstat(target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode))
        return 0600;
    // An existing file of mode 0755 gives 0644 here: the read and write bits stay, the rest goes.
    return existing.st_mode & 0666;
}

std::shared_ptr<Session> openList(Call& call)
{
    std::shared_ptr<Session> session = AttachmentListObject::readState(call);
    session->requireOpen();
    return session;
}

// The attachment of an AttachmentReady argument, or nothing when the store
// no longer has it.
std::optional<AttachmentRecord> readAttachment(Call& call, std::shared_ptr<Session>& session)
{
    // The session goes back through the reference because callers need it later for the path of
    // the sealed file. The record is a copy taken at this moment, and the scheduled work goes on
    // using that copy.
    const std::shared_ptr<AttachmentHandle> handle = AttachmentReadyObject::readState(call);
    session = handle->session;
    session->requireOpen();
    return AttachmentStore::find(*session, handle->id);
}

// Why the plain content cannot be read now, or nothing when it can.
std::optional<std::pair<std::string, std::string>> unreadable(const std::optional<AttachmentRecord>& record)
{
    if (!record)
        return std::pair<std::string, std::string>{"notFound", "the attachment is not stored"};
    // An upload can be read at once, since its content was sealed into the store before the
    // transfer began. A download needs Completed, so Pending and Error both end up as
    // notDownloaded.
    if (record->direction == AttachmentRecord::Direction::Download &&
        record->completion != AttachmentRecord::Completion::Completed)
        return std::pair<std::string, std::string>{"notDownloaded", "the attachment has not been downloaded"};
    return std::nullopt;
}

// The save streams: pending items while the content is sealed, then the
// stored attachment at every change until its transfer completes or fails.
void runSave(Call& call, const std::shared_ptr<Session>& session, std::string name, AttachmentStore::Source source,
             int64_t total, bool picture, std::optional<std::string> refusal = std::nullopt)
{
    Core& core = call.core();
    StreamSink::Ptr sinkPtr = call.sink();
    sinkPtr->schedule([&core, session, sinkPtr, name = std::move(name), source = std::move(source), total, picture,
                       refusal](StreamSink& sink) {
        // The session may have closed between the call and this run, so it is checked again before
        // the store is touched.
        if (session->isClosed()) {
            sink.postError(Session::kEndedText);
            return;
        }
        // A refusal found while the arguments were read is reported here, as an item on the stream
        // like the later errors. It must come before create, because the source of a refused file
        // has no open descriptor to read from.
        if (refusal) {
            if (AttachmentWire::postError(sink, *refusal))
                sink.postClose();
            return;
        }
        if (!AttachmentWire::postPending(sink, 0, total))
            return;
        AttachmentRecord record;
        try {
            uint64_t reported = 0;
            record = AttachmentStore::create(*session, name, source, [&sink, &reported, total](uint64_t stored) {
                // Limits the number of items: if stored grows by 65536 bytes at a time, the first
                // report comes with the sixteenth step, at 1048576. The result of postPending is
                // not used here, so sealing goes on even when an item is not taken.
                if (stored - reported >= kExportReportStep) {
                    reported = stored;
                    AttachmentWire::postPending(sink, static_cast<int64_t>(stored), total);
                }
            }, picture);
        } catch (const std::exception& e) {
            // Failures of the store and exceptions thrown by the source, such as a read error on
            // the picked file, both arrive here and end the stream with one error item.
            if (AttachmentWire::postError(sink, e.what()))
                sink.postClose();
            return;
        }
        // The record's size stands on both sides, so the pending phase ends at full progress even
        // if the picked file changed length after it was measured.
        if (!AttachmentWire::postPending(sink, record.size, record.size))
            return;
        const Uuid id = record.id;
        // Subscribing comes before the transfer is started, so a quick change of state is not
        // missed. The callback reads the record from the store again on each run and does not rely
        // on the copy made above.
        session->feed().subscribe({AttachmentStore::topic(id)}, sinkPtr, [&core, session, id](StreamSink& s) {
            const std::optional<AttachmentRecord> now = AttachmentStore::find(*session, id);
            if (!AttachmentWire::postState(core, s, session, now))
                return;
            // A record that has been removed ends the stream as well, after postState has been
            // given the empty value; otherwise the subscriber would wait for a change that cannot
            // come.
            if (!now || now->completion != AttachmentRecord::Completion::Pending)
                s.postClose();
        });
        AttachmentTransfers::instance().resume(session);
        AttachmentTransfers::instance().start(session, record);
    });
}

} // namespace

void AttachmentListFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::AttachmentList_export, &AttachmentListFunctions::exportTo},
        {fn::AttachmentList_fileLength, &AttachmentListFunctions::fileLength},
        {fn::AttachmentList_getById, &AttachmentListFunctions::getById},
        {fn::AttachmentList_length, &AttachmentListFunctions::length},
        {fn::AttachmentList_readAll, &AttachmentListFunctions::readAll},
        {fn::AttachmentList_save, &AttachmentListFunctions::save},
        {fn::AttachmentList_saveBytes, &AttachmentListFunctions::saveBytes},
        {fn::AttachmentList_saveImage, &AttachmentListFunctions::saveImage},
        {fn::Messaging_writeOnlyAttachmentList, &AttachmentListFunctions::writeOnlyAttachmentList},
    });
}

void AttachmentListFunctions::writeOnlyAttachmentList(Call& call)
{
    std::shared_ptr<Session> session = MessagingObject::readState(call);
    session->requireOpen();
    // The new list handle shares ownership of the session and has no state of its own; the other
    // calls get the session back from it through readState.
    AttachmentListObject::writeNew(call, std::move(session));
}

void AttachmentListFunctions::save(Call& call)
{
    const std::shared_ptr<Session> session = AttachmentListObject::readState(call);
    const std::string path = call.args().readText();
    call.args().readEnum(kEncryptionVersions);
    // The file the user picked; its content is read as it is sealed.
    auto fd = std::make_shared<int>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // Zeroed so that the size handed to runSave is 0 rather than indeterminate when the open
    // failed and fstat was never reached.
    struct stat info {};
    std::optional<std::string> refusal;
    // The checks look at the opened descriptor, not at the path, so the file that was checked is
    // the one that is read. A folder can be opened for reading without an error, and S_ISREG is
    // what turns it away.
    if (*fd < 0 || ::fstat(*fd, &info) != 0 || !S_ISREG(info.st_mode))
        refusal = "cannot read the file: " + std::string(*fd < 0 ? std::strerror(errno) : "not a regular file");
    // Copies of this source share one descriptor through the pointer, so all of them see the -1
    // once it is closed.
    AttachmentStore::Source source = [fd](std::vector<uint8_t>& chunk) {
        chunk.resize(AttachmentCipher::kChunk);
        const ssize_t got = ::read(*fd, chunk.data(), chunk.size());
        if (got < 0)
            throw std::runtime_error(std::string("cannot read the file: ") + std::strerror(errno));
        // Cut to what was really read, so a short read leaves no filler at the end of the chunk. A
        // file of 100000 bytes comes as 65536, then 34464, then a read of 0 that closes the
        // descriptor and ends the source.
        chunk.resize(static_cast<size_t>(got));
        if (got == 0) {
            ::close(*fd);
            *fd = -1;
        }
        return got > 0;
    };
    // A refused folder is still open at this point, and the source that would close it at the end
    // of the data will not run.
    if (refusal && *fd >= 0) {
        ::close(*fd);
        *fd = -1;
    }
    runSave(call, session, path, std::move(source), static_cast<int64_t>(info.st_size), false, refusal);
}

void AttachmentListFunctions::saveBytes(Call& call)
{
    const std::shared_ptr<Session> session = AttachmentListObject::readState(call);
    const std::string fileName = call.args().readText();
    auto bytes = std::make_shared<std::vector<uint8_t>>(call.args().readBytes());
    call.args().readEnum(kEncryptionVersions);
    auto offset = std::make_shared<size_t>(0);
    AttachmentStore::Source source = [bytes, offset](std::vector<uint8_t>& chunk) {
        // The offset grows by no more than what remains, so the subtraction cannot wrap. For
        // 150000 bytes the chunks are 65536, 65536 and 18928, and the fourth call gives an empty
        // chunk and false. Empty input gives false on the first call.
        const size_t take = std::min(AttachmentCipher::kChunk, bytes->size() - *offset);
        chunk.assign(bytes->begin() + static_cast<std::ptrdiff_t>(*offset),
                     bytes->begin() + static_cast<std::ptrdiff_t>(*offset + take));
        *offset += take;
        return take > 0;
    };
    const auto total = static_cast<int64_t>(bytes->size());
    runSave(call, session, fileName, std::move(source), total, false);
}

void AttachmentListFunctions::saveImage(Call& call)
{
    const std::shared_ptr<Session> session = AttachmentListObject::readState(call);
    const std::string fileName = call.args().readText();
    RgbaImage image;
    image.pixels = call.args().readBytes();
    image.width = call.args().readU32();
    image.height = call.args().readU32();
    call.args().readEnum(kEncryptionVersions);
    std::optional<std::string> refusal;
    auto png = std::make_shared<std::vector<uint8_t>>();
    // The pixel count is checked before encoding. Either refusal leaves png empty, and runSave
    // then reports the text without asking the source for data.
    if (!image.isValid())
        refusal = "the picture's pixels do not fill its width and height";
    else if (std::optional<std::vector<uint8_t>> encoded = PictureCodec::encodePng(image))
        *png = std::move(*encoded);
    else
        refusal = "the picture cannot be encoded";
    auto taken = std::make_shared<bool>(false);
    AttachmentStore::Source source = [png, taken](std::vector<uint8_t>& chunk) {
        // The whole PNG goes out as a single chunk, whatever its size; the flag makes the second
        // call report the end.
        if (*taken)
            return false;
        *taken = true;
        chunk = *png;
        return true;
    };
    // Progress counts the bytes of the encoded PNG, since that is what gets stored, not the bytes
    // of the raw pixels.
    const auto total = static_cast<int64_t>(png->size());
    runSave(call, session, fileName, std::move(source), total, true, refusal);
}

void AttachmentListFunctions::getById(Call& call)
{
    const std::shared_ptr<Session> session = AttachmentListObject::readState(call);
    const Uuid id(call.args().readUuid());
    Core& core = call.core();
    // The callback may run again whenever the topic is published, and each run starts from the
    // store. Once a received attachment has its record there, later runs skip the search at the
    // service and just post the current state.
    session->follow(call.sink(), {AttachmentStore::topic(id)}, {}, [&core, session, id](StreamSink& sink) {
        if (session->isClosed())
            return;
        AttachmentTransfers::instance().resume(session);
        std::optional<AttachmentRecord> record = AttachmentStore::find(*session, id);
        if (!record && session->holdsCurrentSession()) {
            // An attachment someone sent: the service holds its sealed
            // bytes for the holder of a current session.
            if (const std::optional<ServiceAttachments::Record> sent =
                    ServiceAttachments::of(session->service().address())->find(id)) {
                // What opens it came sealed inside a message to this
                // account; a service of an earlier build may still hold it.
                std::optional<AttachmentRecord> offered = AttachmentStore::offered(*session, id);
                if (!offered) {
                    // The message may be waiting at the service still.
                    try {
                        // Taking in waiting messages may bring the offer with it. A failure here
                        // is not final: the offer is looked up once more, and the key held by the
                        // service can still serve after that.
                        ConversationStore::of(session)->receive();
                    } catch (const std::exception&) {
                    }
                    offered = AttachmentStore::offered(*session, id);
                }
                if (!offered && sent->legacyKey) {
                    offered.emplace();
                    offered->id = id;
                    offered->name = sent->legacyName;
                    offered->size = sent->legacySize;
                    offered->mimetype = sent->legacyMimetype;
                    offered->media = sent->legacyMedia;
                    offered->sealedLength = sent->sealedLength;
                    offered->key = *sent->legacyKey;
                }
                // An offer is taken up only if it describes a sealed file of the length the
                // service holds. With a mismatch nothing is received and the record stays empty.
                // An offer built from the legacy fields passes by construction, as its length was
                // copied from the same entry.
                if (offered && offered->sealedLength == sent->sealedLength) {
                    record = AttachmentStore::receive(*session, *offered);
                    AttachmentTransfers::instance().start(session, *record);
                } else if (!offered) {
                    // Tried only when there is no offer at all, not when an offer's length did not
                    // match.
                    record = AttachmentStore::fromPublishedPicture(*session, id);
                }
            }
        }
        // Also reached with an empty record, so an id that was found nowhere still gets an answer.
        // The sink is left open for later changes.
        AttachmentWire::postState(core, sink, session, record);
    });
}

void AttachmentListFunctions::readAll(Call& call)
{
    AttachmentListObject::readState(call); // the list only routes the call
    std::shared_ptr<Session> session;
    const std::optional<AttachmentRecord> record = readAttachment(call, session);
    call.sink()->schedule([session, record](StreamSink& sink) {
        ByteWriter item = StreamSink::item();
        if (const auto why = unreadable(record)) {
            AttachmentWire::writeReadError(item, why->first, why->second);
        } else {
            try {
                // Everything is opened before the success tag is written, so a file that proves
                // damaged near its end yields the error alone and none of its earlier bytes.
                const std::vector<uint8_t> plain =
                    AttachmentCipher::readAll(record->key, AttachmentStore::filePath(*session, record->id));
                item.writeUnionTag(0);
                item.writeBytes(plain);
            } catch (const AttachmentCipher::Failure& e) {
                item = StreamSink::item();
                AttachmentWire::writeReadError(item, "damaged", e.what());
            }
        }
        if (sink.postItem(item))
            sink.postClose();
    });
}

void AttachmentListFunctions::exportTo(Call& call)
{
    AttachmentListObject::readState(call); // the list only routes the call
    std::shared_ptr<Session> session;
    const std::optional<AttachmentRecord> record = readAttachment(call, session);
    const std::filesystem::path target = call.args().readText();
    call.sink()->schedule([session, record, target](StreamSink& sink) {
        // Posts the error and closes the stream, so each use must be followed by leaving the
        // export.
        auto fail = [&sink](const std::string& kind, const std::string& message) {
            ByteWriter item = StreamSink::item();
            AttachmentWire::writeReadError(item, kind, message);
            if (sink.postItem(item))
                sink.postClose();
        };
        auto progress = [&sink](bool done, uint64_t read, uint64_t total) {
            ByteWriter item = StreamSink::item();
            item.writeUnionTag(0);
            item.writeBool(done);
            item.writeI64(static_cast<int64_t>(read));
            item.writeI64(static_cast<int64_t>(total));
            return sink.postItem(item);
        };
        if (const auto why = unreadable(record)) {
            fail(why->first, why->second);
            return;
        }
        // A path such as "/tmp/" ends in a separator and has no file name, which leaves nothing to
        // rename to.
        if (target.empty() || !target.has_filename()) {
            fail("io", "the destination is not a file path");
            return;
        }
        // Written under a temporary name beside the destination and renamed
        // when complete: the destination never holds a partial file. The
        // temporary file holds plain content, so only its owner may read it,
        // and it stays locked while written: a clean-up of what killed
        // exports left behind leaves it alone.
        const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
        // For report.pdf this gives .report.pdf.part- and a random hex suffix, so exports to the
        // same destination do not share a temporary file. Staying in the same folder keeps both
        // names on one file system, which rename needs to replace the target in one step.
        const std::filesystem::path temporary =
            folder / ("." + target.filename().string() + ".part-" + Crypto::hex(Crypto::randomBytes(6)));
        // O_EXCL turns a name that is already taken into an error instead of overwriting that
        // file. Mode 0600 stays in force until the content is complete and fchmod sets the final
        // one.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            fail("io", "cannot create the file: " + std::string(std::strerror(errno)));
            return;
        }
        // Where the file system has no locks the export goes on unlocked.
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        const auto total = static_cast<uint64_t>(record->size);
        uint64_t written = 0;
        uint64_t reported = 0;
        // A non-empty failure or a set cancelled flag means the export did not succeed. Each step
        // after the reading runs only while neither is set, so a later step cannot hide an earlier
        // error.
        bool cancelled = false;
        std::string failure;
        std::string failureKind = "io";
        try {
            AttachmentCipher::open(record->key, AttachmentStore::filePath(*session, record->id),
                                   [&](std::span<const uint8_t> plain) {
                                       // A write that takes fewer bytes than offered counts as a
                                       // failure too; returning false stops the reading.
                                       if (::write(fd, plain.data(), plain.size()) != static_cast<ssize_t>(plain.size())) {
                                           failure = "cannot write the file: " + std::string(std::strerror(errno));
                                           return false;
                                       }
                                       written += plain.size();
                                       // The full count is held back for the closing item. An
                                       // attachment of 3 MiB reports at 1 MiB and 2 MiB, and 3 MiB
                                       // is sent only once the destination is in place.
                                       if (written - reported >= kExportReportStep && written < total) {
                                           reported = written;
                                           if (!progress(false, written, total)) {
                                               cancelled = true;
                                               return false;
                                           }
                                       }
                                       return true;
                                   });
        } catch (const AttachmentCipher::Failure& e) {
            failureKind = "damaged";
            failure = e.what();
        }
        // The complete file takes the mode of the file it replaces (the
        // caller's reservation says who may read it), never more than read
        // and write; a new file stays its owner's alone.
        if (failure.empty() && !cancelled && ::fchmod(fd, replacedFileMode(target)) != 0)
            failure = "cannot write the file: " + std::string(std::strerror(errno));
        // The content must reach the disk before the rename; otherwise a crash could leave the
        // destination's name on an incomplete file.
        if (failure.empty() && !cancelled && ::fsync(fd) != 0)
            failure = "cannot write the file: " + std::string(std::strerror(errno));
        ::close(fd);
        // The sealed stream can open without error and still hold another number of bytes than the
        // record states. Checking before the rename leaves the old destination untouched in that
        // case.
        if (failure.empty() && !cancelled && written != total) {
            failureKind = "damaged";
            failure = "the stored file does not hold the whole attachment";
        }
        if (failure.empty() && !cancelled && ::rename(temporary.c_str(), target.c_str()) != 0)
            failure = "cannot write the file: " + std::string(std::strerror(errno));
        // Every unsuccessful end after the temporary file was created comes through here, so no
        // plain content is left under that name.
        if (!failure.empty() || cancelled) {
            ::unlink(temporary.c_str());
            // After a cancel no error is posted, because the sink has already turned down a
            // progress item.
            if (!cancelled)
                fail(failureKind, failure);
            return;
        }
        // Sent only after the rename, so a receiver of the done item finds the whole file at the
        // destination. An empty attachment gets this single item, with 0 of 0.
        if (progress(true, total, total))
            sink.postClose();
    });
}

void AttachmentListFunctions::fileLength(Call& call)
{
    AttachmentListObject::readState(call);
    std::shared_ptr<Session> session;
    const std::optional<AttachmentRecord> record = readAttachment(call, session);
    // This call answers through its result and has no stream, so a missing attachment is thrown as
    // an error instead of posted.
    if (!record)
        throw CallError::coreError("the attachment is not stored");
    // This is the recorded size of the plain content, not the length of the sealed file. It is
    // also given for a download that has not arrived yet, since only the record is needed.
    call.result().writeI64(record->size);
}

void AttachmentListFunctions::length(Call& call)
{
    call.result().writeI64(AttachmentStore::count(*openList(call)));
}

} // namespace localcore
