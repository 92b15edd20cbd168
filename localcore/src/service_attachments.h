#pragma once

#include "crypto.h"
#include "media_facts.h"
#include "server_address.h"
#include "sqlite_database.h"
#include "uuid.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace localcore {

// The attachments a service holds: each one's sealed bytes in
// <service folder>/attachments/<id> (as uploaded so far) and its record in
// <service folder>/attachments.db: who uploaded it, the length of the sealed
// file and whether the upload is complete. Nothing that opens the file, nor
// its name, type or size, reaches the service: the uploader's messages carry
// them, sealed to each recipient. An attachment's id is a random identifier
// that only travels inside messages and profiles.
class ServiceAttachments {
public:
    struct Record {
        Uuid id;
        Uuid uploader;
        uint64_t sealedLength = 0;
        bool complete = false;
        // Services of earlier builds kept the file's facts and key beside
        // it; such records still serve the attachments they describe.
        std::optional<Crypto::Key> legacyKey;
        std::string legacyName;
        int64_t legacySize = 0;
        std::string legacyMimetype;
        MediaFacts legacyMedia;
    };

    // The store of the address's service (one per folder in the process).
    static std::shared_ptr<ServiceAttachments> of(const ServerAddress& address);

    // Starts an upload: the record, and an empty file for its bytes.
    void begin(const Uuid& id, const Uuid& uploader, uint64_t sealedLength);
    // Appends uploaded bytes; refused past the record's sealed length.
    void append(const Uuid& id, std::span<const uint8_t> bytes);
    void complete(const Uuid& id);
    std::optional<Record> find(const Uuid& id);
    // Bytes of the attachment held so far.
    uint64_t uploaded(const Uuid& id) const;
    // Reads up to out.size() bytes at offset; the count read.
    size_t read(const Uuid& id, uint64_t offset, std::span<uint8_t> out) const;

    explicit ServiceAttachments(const std::filesystem::path& folder);

private:
    std::filesystem::path blobPath(const Uuid& id) const;

    const std::filesystem::path m_folder;
    std::mutex m_mutex;
    std::unique_ptr<SqliteDatabase> m_db;
};

} // namespace localcore
