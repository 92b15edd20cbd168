/*
 * Keeps attachment records in the profile database and their content as sealed files, and turns
 * records into offers and back. Local content enters through create or fromPublishedPicture, which
 * share seal: it writes the file, reads the type and media facts from the plain bytes and then
 * inserts the row. Remote attachments start as offer bytes, which readOffer decodes, keepOffer
 * stores and offered returns; receive adds a row without a file, which AttachmentTransfers fills.
 * Database work runs under session.mutex() after ensureSchema, and the two setters publish the
 * attachment's topic once that lock is released.
 */
#include "attachment_store.h"

#include "attachment_cipher.h"
#include "byte_reader.h"
#include "byte_writer.h"
#include "decode_error.h"
#include "attachment_columns.h"
#include "core_paths.h"
#include "media_type.h"
#include "picture_codec.h"
#include "safe_file_name.h"
#include "session.h"
#include "sqlite_statement.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace localcore {

namespace {

// The statement texts are never freed: the transfer and delivery workers
// store and read attachments until the library's exit handlers stop them,
// and the destructors of this file's objects may run before those do.
const std::string& kAttachmentSchema = *new std::string(std::string(R"(
CREATE TABLE IF NOT EXISTS attachments(
    id TEXT PRIMARY KEY,)") + AttachmentColumns::kDefinitions + R"(
    direction INTEGER NOT NULL,
    completion INTEGER NOT NULL,
    error_status INTEGER NOT NULL DEFAULT 0,
    paused INTEGER NOT NULL DEFAULT 0,
    picture INTEGER NOT NULL DEFAULT 0,
    sealed_length INTEGER NOT NULL,
    sealed_key BLOB NOT NULL,
    facts BLOB
);
CREATE TABLE IF NOT EXISTS attachment_offers(
    id TEXT PRIMARY KEY,
    sealed BLOB NOT NULL
);
)");

// The order is a contract between two places. readRecord counts from 0: id 0, the
// AttachmentColumns names 1 to 7, direction 8, up to facts 15. insert binds the same order from 1,
// so direction is ?9 and facts ?16. Adding or moving a column means changing both.
const std::string& kAttachmentColumns =
    *new std::string(std::string("id, ") + AttachmentColumns::kNames +
                     ", direction, completion, error_status, paused, picture, sealed_length, sealed_key, facts");

// How much of a file's start and end the type and media facts are read from.
constexpr size_t kHeadTail = 64 * 1024;

// The row must come from a SELECT of kAttachmentColumns and already be stepped onto. Values that
// cannot be read are replaced instead of failing the whole record, so one damaged row does not
// stop unfinished from listing the others.
AttachmentRecord readRecord(Session& session, SqliteStatement& row)
{
    AttachmentRecord record;
    record.id = Uuid::parse(row.text(0)).value_or(Uuid());
    // The facts are sealed with the profile key; rows of earlier builds
    // that kept them in the columns are sealed when the profile opens.
    AttachmentColumns::Facts facts = AttachmentColumns::read(row, 1);
    // A null facts column means the plain columns still hold the values read above. Facts that do
    // not open or decode become the name "attachment", size 0 and the octet stream type.
    if (!row.isNull(15)) {
        const std::optional<std::vector<uint8_t>> plain = Crypto::open(session.key(), row.blob(15));
        std::optional<AttachmentColumns::Facts> sealed = plain ? AttachmentColumns::decode(*plain) : std::nullopt;
        facts = sealed ? std::move(*sealed) : AttachmentColumns::Facts{"attachment", 0, MediaType::kOctetStream, {}};
    }
    record.name = std::move(facts.name);
    record.size = facts.size;
    record.mimetype = std::move(facts.mimetype);
    record.media = facts.media;
    record.direction = static_cast<AttachmentRecord::Direction>(row.integer(8));
    record.completion = static_cast<AttachmentRecord::Completion>(row.integer(9));
    record.errorStatus = static_cast<int32_t>(row.integer(10));
    record.paused = row.integer(11) != 0;
    record.picture = row.integer(12) != 0;
    record.sealedLength = static_cast<uint64_t>(row.integer(13));
    // A key that no longer opens leaves the all-zero key: the file then
    // fails to open with a clear error instead of the record vanishing.
    if (const std::optional<std::vector<uint8_t>> key = Crypto::open(session.key(), row.blob(14));
        key && key->size() == record.key.size())
        std::copy(key->begin(), key->end(), record.key.begin());
    return record;
}

} // namespace

// Each caller takes session.mutex() first. IF NOT EXISTS makes the call repeatable, but it also
// leaves an existing table as it is, so a column added to the schema text does not reach an older
// database through this.
void AttachmentStore::ensureSchema(Session& session)
{
    session.db().exec(kAttachmentSchema);
}

std::filesystem::path AttachmentStore::folder(Session& session)
{
    return session.dataDir() / "attachments";
}

// The file is named by the id alone. The attachment's display name, which may come from a sender,
// never becomes part of a path here.
std::filesystem::path AttachmentStore::filePath(Session& session, const Uuid& id)
{
    return folder(session) / id.toString();
}

// With OR IGNORE a record whose id is already stored is dropped without an error and the old row
// stays. A caller that needs the stored state has to read it back, as receive does.
void AttachmentStore::insert(Session& session, const AttachmentRecord& record)
{
    std::lock_guard lock(session.mutex());
    ensureSchema(session);
    SqliteStatement statement = session.db().prepare(
        "INSERT OR IGNORE INTO attachments(" + kAttachmentColumns +
        ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
    statement.bind(1, record.id.toString());
    // Name, type, size and media facts only sealed; the columns stay blank.
    AttachmentColumns::bind(statement, 2, {});
    statement.bind(16, std::span<const uint8_t>(Crypto::seal(
                           session.key(), AttachmentColumns::encode({record.name, record.size, record.mimetype, record.media}))));
    statement.bind(9, static_cast<int64_t>(record.direction))
        .bind(10, static_cast<int64_t>(record.completion))
        .bind(11, static_cast<int64_t>(record.errorStatus))
        .bind(12, static_cast<int64_t>(record.paused))
        .bind(13, static_cast<int64_t>(record.picture))
        .bind(14, static_cast<int64_t>(record.sealedLength))
        .bind(15, std::span<const uint8_t>(Crypto::seal(session.key(), record.key)))
        .run();
}

AttachmentRecord AttachmentStore::create(Session& session, const std::string& name, const Source& source,
                                         const Progress& progress, bool picture)
{
    AttachmentRecord record;
    record.id = Uuid::random();
    return seal(session, std::move(record), name, source, progress, picture);
}

std::optional<AttachmentRecord> AttachmentStore::fromPublishedPicture(Session& session, const Uuid& id)
{
    const std::optional<RgbaImage> image = session.service().picture(id);
    const std::optional<std::vector<uint8_t>> png = image ? PictureCodec::encodePng(*image) : std::nullopt;
    if (!png)
        return std::nullopt;
    AttachmentRecord record;
    record.id = id;
    record.direction = AttachmentRecord::Direction::Download;
    record.completion = AttachmentRecord::Completion::Completed;
    // Makes the source deliver once: the first call copies the PNG into the chunk and returns
    // true, the second returns false and ends the loop in seal. It has to be a copy, since seal
    // overwrites the chunk with zeros after writing it.
    bool given = false;
    return seal(
        session, std::move(record), "picture.png",
        [&](std::vector<uint8_t>& chunk) {
            if (given)
                return false;
            chunk = *png;
            given = true;
            return true;
        },
        {}, false);
}

// The caller sets id, direction and completion; the rest is filled in here. The row is inserted
// after the file is finished, so a source or write that throws leaves no row, and the partial file
// is removed.
AttachmentRecord AttachmentStore::seal(Session& session, AttachmentRecord record, const std::string& name,
                                       const Source& source, const Progress& progress, bool picture)
{
    record.name = SafeFileName::lastComponent(name);
    // Each file has its own key, so offer can hand it to a recipient without giving out the
    // profile key or the key of another file.
    record.key = Crypto::newKey();
    record.picture = picture;
    CorePaths::ensurePrivateDirectory(folder(session));
    const std::filesystem::path file = filePath(session, record.id);
    std::vector<uint8_t> head;
    std::vector<uint8_t> tail;
    try {
        AttachmentCipher::Writer writer(record.key, file);
        std::vector<uint8_t> chunk;
        while (source(chunk)) {
            // Takes only what is missing up to 64 KiB. With chunks of 40 KiB the first adds 40,
            // the second min(40, 24) = 24, and later ones nothing.
            if (head.size() < kHeadTail)
                head.insert(head.end(), chunk.begin(),
                            chunk.begin() + static_cast<std::ptrdiff_t>(std::min(chunk.size(), kHeadTail - head.size())));
            // Appends the whole chunk and then cuts from the front, so the last 64 KiB remain. Two
            // chunks of 40 KiB make 80, and the first 16 are erased. For content of up to 64 KiB,
            // head and tail both hold all of it.
            tail.insert(tail.end(), chunk.begin(), chunk.end());
            if (tail.size() > kHeadTail)
                tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(kHeadTail));
            writer.write(chunk);
            // The plain bytes are zeroed before clear(), which resets the size but leaves the old
            // contents in the buffer. Head and tail must have taken their copies by then.
            std::fill(chunk.begin(), chunk.end(), uint8_t{0});
            chunk.clear();
            if (progress)
                progress(writer.plainLength());
        }
        writer.finish();
        record.size = static_cast<int64_t>(writer.plainLength());
    } catch (...) {
        // The overload with an error code does not throw, so a failed removal cannot replace the
        // exception that is passed on below.
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw;
    }
    record.sealedLength = AttachmentCipher::sealedLength(static_cast<uint64_t>(record.size));
    record.mimetype = MediaType::detect(head);
    // Needs the detected type as well as both ends of the content, so the two buffers may be wiped
    // only after this.
    record.media = MediaFacts::read(record.mimetype, head, tail, static_cast<uint64_t>(record.size));
    std::fill(head.begin(), head.end(), uint8_t{0});
    std::fill(tail.begin(), tail.end(), uint8_t{0});
    insert(session, record);
    return record;
}

// An id that is already stored returns its record unchanged, so a repeated offer does not reset
// the progress, the key or the paused flag.
AttachmentRecord AttachmentStore::receive(Session& session, const AttachmentRecord& offered)
{
    if (std::optional<AttachmentRecord> known = find(session, offered.id))
        return *known;
    // Built field by field instead of copying the offered record: completion, error status, paused
    // and picture keep their defaults whatever the argument carries.
    AttachmentRecord record;
    record.id = offered.id;
    record.name = SafeFileName::lastComponent(offered.name);
    record.size = offered.size;
    record.mimetype = MediaType::normalize(offered.mimetype).value_or(MediaType::kOctetStream);
    record.media = offered.media;
    record.direction = AttachmentRecord::Direction::Download;
    record.sealedLength = offered.sealedLength;
    record.key = offered.key;
    insert(session, record);
    // Read back because another thread may have stored the same id after the first find. The
    // insert above would then have been ignored, and the caller gets the row that is really there.
    return *find(session, offered.id);
}

std::vector<uint8_t> AttachmentStore::offer(Session& session, const Uuid& id)
{
    const std::optional<AttachmentRecord> record = find(session, id);
    if (!record)
        return {};
    // The order id, encoded facts, sealed length, key is the format that readOffer expects; the
    // two must change together.
    ByteWriter writer;
    writer.writeUuid(record->id.bytes());
    writer.writeBytes(AttachmentColumns::encode({record->name, record->size, record->mimetype, record->media}));
    writer.writeU64(record->sealedLength);
    writer.writeBytes(record->key);
    return writer.take();
}

// Returns nothing for input that ends early, for facts that do not decode, for a key of another
// length and for bytes left over at the end. The key length must match because the key is copied
// into a fixed-size array.
std::optional<AttachmentRecord> AttachmentStore::readOffer(std::span<const uint8_t> bytes)
{
    try {
        ByteReader reader(bytes);
        AttachmentRecord record;
        record.id = Uuid(reader.readUuid());
        const std::vector<uint8_t> factBytes = reader.readBytes();
        std::optional<AttachmentColumns::Facts> facts = AttachmentColumns::decode(factBytes);
        record.sealedLength = reader.readU64();
        const std::vector<uint8_t> key = reader.readBytes();
        if (!facts || key.size() != record.key.size() || !reader.atEnd())
            return std::nullopt;
        record.name = std::move(facts->name);
        record.size = facts->size;
        record.mimetype = std::move(facts->mimetype);
        record.media = facts->media;
        std::copy(key.begin(), key.end(), record.key.begin());
        record.direction = AttachmentRecord::Direction::Download;
        return record;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

// The offer is decoded only to check it and to learn its id; the bytes are then sealed and stored
// as they came. Unlike insert, a later offer for the same id replaces the earlier one.
void AttachmentStore::keepOffer(Session& session, std::span<const uint8_t> offer)
{
    const std::optional<AttachmentRecord> record = readOffer(offer);
    if (!record)
        return;
    std::lock_guard lock(session.mutex());
    ensureSchema(session);
    session.db()
        .prepare("INSERT OR REPLACE INTO attachment_offers(id, sealed) VALUES (?1, ?2)")
        .bind(1, record->id.toString())
        .bind(2, std::span<const uint8_t>(Crypto::seal(session.key(), offer)))
        .run();
}

std::optional<AttachmentRecord> AttachmentStore::offered(Session& session, const Uuid& id)
{
    std::optional<std::vector<uint8_t>> sealed;
    {
        // The lock covers just the query. Opening and decoding work on the copied bytes and need
        // no database.
        std::lock_guard lock(session.mutex());
        ensureSchema(session);
        SqliteStatement select = session.db().prepare("SELECT sealed FROM attachment_offers WHERE id = ?1");
        select.bind(1, id.toString());
        if (!select.step())
            return std::nullopt;
        sealed = select.blob(0);
    }
    const std::optional<std::vector<uint8_t>> plain = Crypto::open(session.key(), *sealed);
    std::optional<AttachmentRecord> record = plain ? readOffer(*plain) : std::nullopt;
    // The id inside the offer must match the row it was stored under, so an offer placed under a
    // different id is not returned for it.
    if (!record || record->id != id)
        return std::nullopt;
    return record;
}

// The record is read while the lock is still held, because readRecord takes its values from the
// live statement.
std::optional<AttachmentRecord> AttachmentStore::find(Session& session, const Uuid& id)
{
    std::lock_guard lock(session.mutex());
    ensureSchema(session);
    SqliteStatement select = session.db().prepare("SELECT " + kAttachmentColumns + " FROM attachments WHERE id = ?1");
    select.bind(1, id.toString());
    if (!select.step())
        return std::nullopt;
    return readRecord(session, select);
}

// Completion is compared as the number stored for the enum, so renumbering
// AttachmentRecord::Completion would change which rows count as unfinished. The order by rowid
// lets AttachmentTransfers::resume queue them in the order they were stored.
std::vector<AttachmentRecord> AttachmentStore::unfinished(Session& session)
{
    std::lock_guard lock(session.mutex());
    ensureSchema(session);
    SqliteStatement select =
        session.db().prepare("SELECT " + kAttachmentColumns + " FROM attachments WHERE completion = 0 ORDER BY rowid");
    std::vector<AttachmentRecord> records;
    while (select.step())
        records.push_back(readRecord(session, select));
    return records;
}

int64_t AttachmentStore::count(Session& session)
{
    std::lock_guard lock(session.mutex());
    ensureSchema(session);
    SqliteStatement select = session.db().prepare("SELECT COUNT(*) FROM attachments");
    // COUNT(*) yields one row even for an empty table, so the result of the step needs no check.
    select.step();
    return select.integer(0);
}

bool AttachmentStore::isTransferComplete(Session& session, const Uuid& id)
{
    const std::optional<AttachmentRecord> record = find(session, id);
    return record && record->completion == AttachmentRecord::Completion::Completed;
}

// Changes the stored flag only. A transfer that is already queued has its own copy, which
// AttachmentTransfers::setPaused changes; start takes the stored one when the transfer is queued
// later.
void AttachmentStore::setPaused(Session& session, const Uuid& id, bool paused)
{
    {
        std::lock_guard lock(session.mutex());
        ensureSchema(session);
        session.db()
            .prepare("UPDATE attachments SET paused = ?1 WHERE id = ?2")
            .bind(1, static_cast<int64_t>(paused))
            .bind(2, id.toString())
            .run();
    }
    // Outside the block above, so that whatever publishing sets off does not run under
    // session.mutex(). It is also sent when the update matched no row.
    session.feed().publish(topic(id));
}

// Writes both columns together, so a call with the default status also clears the error of an
// earlier attempt.
void AttachmentStore::setCompletion(Session& session, const Uuid& id, AttachmentRecord::Completion completion,
                                    int32_t errorStatus)
{
    {
        std::lock_guard lock(session.mutex());
        ensureSchema(session);
        session.db()
            .prepare("UPDATE attachments SET completion = ?1, error_status = ?2 WHERE id = ?3")
            .bind(1, static_cast<int64_t>(completion))
            .bind(2, static_cast<int64_t>(errorStatus))
            .bind(3, id.toString())
            .run();
    }
    session.feed().publish(topic(id));
}

} // namespace localcore
