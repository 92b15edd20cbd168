#pragma once

#include "attachment_record.h"
#include "service_attachments.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace localcore {

class Session;

// The attachments of a profile: table `attachments` of the profile database
// (each file's key, name, size, type and media facts sealed with the profile
// key) and the sealed files in
// <profile>/core/attachments/<id>. Plain content exists only in memory.
// Every change of an attachment is published on the session's feed under
// the topic topic(id).
class AttachmentStore {
public:
    static std::string topic(const Uuid& id) { return "attachment:" + id.toString(); }

    // Plain bytes of a new attachment, as many times as needed; returns
    // false when there is nothing more.
    using Source = std::function<bool(std::vector<uint8_t>& chunk)>;
    // Called with the plain bytes stored so far while storing.
    using Progress = std::function<void(uint64_t stored)>;

    // Seals the source's bytes into a new attachment to upload, named by the
    // last component of `name`, with its type and media facts read from the
    // content. Throws std::runtime_error (the file cannot be read or written).
    static AttachmentRecord create(Session& session, const std::string& name, const Source& source,
                                   const Progress& progress, bool picture);
    // Profile and group pictures are public to the service's accounts (the
    // service shows their pixels as avatars): another account's copy of one
    // is made from those pixels, stored complete under the picture's id, so
    // the service never needs the key of the uploader's file. Nothing when
    // the service shows no picture of that id.
    static std::optional<AttachmentRecord> fromPublishedPicture(Session& session, const Uuid& id);

    // A received attachment to download from the service (its name reduced
    // to a safe last component). An attachment already stored is kept.
    static AttachmentRecord receive(Session& session, const AttachmentRecord& offered);

    // What a recipient needs to store and open a stored attachment (id,
    // name, size, type, media facts, sealed length and the file's key), for
    // a message that names it; empty when it is not stored here. It only
    // travels sealed to the recipient.
    static std::vector<uint8_t> offer(Session& session, const Uuid& id);
    static std::optional<AttachmentRecord> readOffer(std::span<const uint8_t> bytes);
    // Keeps a received offer (sealed with the profile key) until the
    // attachment is asked for; bytes that do not read as one are ignored.
    static void keepOffer(Session& session, std::span<const uint8_t> offer);
    static std::optional<AttachmentRecord> offered(Session& session, const Uuid& id);

    static std::optional<AttachmentRecord> find(Session& session, const Uuid& id);
    static std::vector<AttachmentRecord> unfinished(Session& session);
    static int64_t count(Session& session);
    // True when the attachment is stored and its transfer has completed
    // (for commands that may only use attachments the service holds whole).
    static bool isTransferComplete(Session& session, const Uuid& id);

    static void setPaused(Session& session, const Uuid& id, bool paused);
    static void setCompletion(Session& session, const Uuid& id, AttachmentRecord::Completion completion,
                              int32_t errorStatus = 0);

    // The sealed file (complete for uploads and finished downloads, growing
    // during a download).
    static std::filesystem::path filePath(Session& session, const Uuid& id);
    static std::filesystem::path folder(Session& session);

private:
    static AttachmentRecord seal(Session& session, AttachmentRecord record, const std::string& name,
                                 const Source& source, const Progress& progress, bool picture);
    static void ensureSchema(Session& session);
    static void insert(Session& session, const AttachmentRecord& record);
};

} // namespace localcore
