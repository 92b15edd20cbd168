/*
 * Keeps uploaded attachments as one file per id beside a database table that records uploader,
 * expected length and completion. An upload begins with an empty file and a fresh record, grows by
 * appends checked against the recorded length, and ends when its record is marked complete. The
 * file's own size is the upload progress, so no counter is stored. One mutex guards the database
 * and the writes, while reading bytes and measuring a file go straight to the file system without
 * it.
 */
#include "service_attachments.h"

#include "attachment_columns.h"
#include "core_paths.h"
#include "sqlite_statement.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace localcore {

namespace {

// Never freed, as the attachment store's statement texts: a service opened
// by a worker while the process exits still creates its table.
const std::string& kServiceAttachmentSchema = *new std::string(std::string(R"(
CREATE TABLE IF NOT EXISTS attachments(
    id TEXT PRIMARY KEY,
    uploader TEXT NOT NULL,)") + AttachmentColumns::kDefinitions + R"(
    sealed_length INTEGER NOT NULL,
    file_key BLOB NOT NULL,
    complete INTEGER NOT NULL
);
)");

// Owns one descriptor and closes it on every way out, exceptions included. It cannot be copied,
// since two owners would close the same number twice. A negative value from a failed open is held
// but not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::shared_ptr<ServiceAttachments> ServiceAttachments::of(const ServerAddress& address)
{
    static std::mutex mutex;
    // The map is allocated and never deleted, so stores stay usable by threads still running
    // during process exit.
    static auto* stores = new std::map<std::filesystem::path, std::shared_ptr<ServiceAttachments>>();
    const std::filesystem::path folder = CorePaths::serviceRootDir() / address.folderName();
    std::lock_guard lock(mutex);
    // The lock is held through construction, so two first callers cannot open the same folder
    // twice. If the constructor throws, the slot stays null and the next call tries again.
    std::shared_ptr<ServiceAttachments>& store = (*stores)[folder];
    if (!store)
        store = std::make_shared<ServiceAttachments>(folder);
    return store;
}

ServiceAttachments::ServiceAttachments(const std::filesystem::path& folder) : m_folder(folder)
{
    CorePaths::ensurePrivateDirectory(m_folder / "attachments");
    m_db = SqliteDatabase::open(m_folder / "attachments.db", true);
    m_db->exec(kServiceAttachmentSchema);
}

std::filesystem::path ServiceAttachments::blobPath(const Uuid& id) const
{
    return m_folder / "attachments" / id.toString();
}

void ServiceAttachments::begin(const Uuid& id, const Uuid& uploader, uint64_t sealedLength)
{
    std::lock_guard lock(m_mutex);
    // O_TRUNC together with INSERT OR REPLACE below makes a repeated begin start over: earlier
    // bytes are dropped and the record is incomplete again. O_NOFOLLOW makes the open fail on a
    // symbolic link in the blob's place. The file comes first, so a failed open leaves the table
    // untouched.
    const int fd = ::open(blobPath(id).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error(std::string("the service cannot store the attachment: ") + std::strerror(errno));
    ::close(fd);
    // The shared columns stay blank and the key column empty: the service
    // learns nothing of the content.
    SqliteStatement insert = m_db->prepare(
        std::string("INSERT OR REPLACE INTO attachments(id, uploader, ") + AttachmentColumns::kNames +
        ", sealed_length, file_key, complete) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 0)");
    insert.bind(1, id.toString()).bind(2, uploader.toString());
    // The shared columns take parameters 3 to 9, which is why the sealed length is 10 and the key
    // 11. A change to AttachmentColumns shifts these numbers and the column indexes in find().
    AttachmentColumns::bind(insert, 3, {});
    insert.bind(10, static_cast<int64_t>(sealedLength)).bind(11, std::span<const uint8_t>()).run();
}

void ServiceAttachments::append(const Uuid& id, std::span<const uint8_t> bytes)
{
    // find() takes m_mutex itself and std::mutex is not recursive, so this must come before the
    // lock.
    const std::optional<Record> record = find(id);
    std::lock_guard lock(m_mutex);
    // The size is measured under the lock, so two appends through this object cannot both pass on
    // the same old size. With a sealed length of 100 and 60 bytes held, 40 more are accepted and
    // 41 are refused. An id without a record is refused as well.
    if (!record || uploaded(id) + bytes.size() > record->sealedLength)
        throw std::runtime_error("the service refused bytes past the attachment's length");
    FileDescriptor fd(::open(blobPath(id).c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    // A short write counts as a failure too.
    if (fd.get() < 0 || ::write(fd.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error(std::string("the service cannot store the attachment: ") + std::strerror(errno));
}

void ServiceAttachments::complete(const Uuid& id)
{
    std::lock_guard lock(m_mutex);
    // An unknown id matches no row, so the call then changes nothing.
    m_db->prepare("UPDATE attachments SET complete = 1 WHERE id = ?1").bind(1, id.toString()).run();
}

std::optional<ServiceAttachments::Record> ServiceAttachments::find(const Uuid& id)
{
    std::lock_guard lock(m_mutex);
    SqliteStatement select = m_db->prepare(std::string("SELECT uploader, ") + AttachmentColumns::kNames +
                                           ", sealed_length, file_key, complete FROM attachments WHERE id = ?1");
    select.bind(1, id.toString());
    if (!select.step())
        return std::nullopt;
    Record record;
    record.id = id;
    // Uploader text that does not parse gives a default Uuid instead of failing the lookup.
    record.uploader = Uuid::parse(select.text(0)).value_or(Uuid());
    // Column 0 is the uploader and 1 to 7 are the shared columns, so the sealed length is 8, the
    // key 9 and the completion flag 10.
    record.sealedLength = static_cast<uint64_t>(select.integer(8));
    record.complete = select.integer(10) != 0;
    const std::vector<uint8_t> key = select.blob(9);
    // begin() stores an empty key, so the legacy fields are filled only for records that hold a
    // key of full size.
    if (key.size() == Crypto::kKeySize) {
        AttachmentColumns::Facts facts = AttachmentColumns::read(select, 1);
        record.legacyKey.emplace();
        std::copy(key.begin(), key.end(), record.legacyKey->begin());
        record.legacyName = std::move(facts.name);
        record.legacySize = facts.size;
        record.legacyMimetype = std::move(facts.mimetype);
        record.legacyMedia = facts.media;
    }
    return record;
}

uint64_t ServiceAttachments::uploaded(const Uuid& id) const
{
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link, like a missing file, counts as nothing
    // uploaded.
    if (::lstat(blobPath(id).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

size_t ServiceAttachments::read(const Uuid& id, uint64_t offset, std::span<uint8_t> out) const
{
    FileDescriptor fd(::open(blobPath(id).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return 0;
    // pread takes the offset with the call and needs no seek. Zero is returned at the end of the
    // file and also on an error, so a caller cannot tell these apart.
    const ssize_t got = ::pread(fd.get(), out.data(), out.size(), static_cast<off_t>(offset));
    return got > 0 ? static_cast<size_t>(got) : 0;
}

} // namespace localcore
