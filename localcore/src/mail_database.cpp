/*
 * Keeps the mail of a service's accounts in one SQLite store per service folder, with subjects and
 * parts encrypted for their owner. MailDatabase::of() hands out the shared store and teaches it
 * the session's keys, without which encrypted subjects read as blank. Queries go through load();
 * whole mailboxes are cached by loadAll() until a version counter, kept by triggers, moves.
 * Writers change rows under m_mutex and publish the account's topic after releasing it. Sending
 * turns the draft into the sender's copy and inserts a newly sealed copy for each recipient with a
 * published key.
 */
#include "mail_database.h"

#include "byte_reader.h"
#include "call_error.h"
#include "core_paths.h"
#include "service.h"
#include "session.h"
#include "wall_clock.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <chrono>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace localcore {

namespace {

// A subject is TEXT when it is in the clear and a BLOB when encrypted, which typeof() tells apart;
// the partial index holds just the clear ones. A NULL folder means the place follows from draft
// and own (see load()). The triggers add 1 to mail_version for every row inserted, changed or
// deleted, by whatever process, and loadAll() judges its cache by that number. mail_folders has no
// trigger, so folder names must be read afresh.
constexpr const char* kMailSchema = R"(
CREATE TABLE IF NOT EXISTS mail_folders(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    account TEXT NOT NULL,
    name TEXT NOT NULL,
    UNIQUE(account, name));
CREATE TABLE IF NOT EXISTS mail_messages(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    account TEXT NOT NULL,
    id TEXT NOT NULL,
    thread TEXT NOT NULL,
    date INTEGER NOT NULL,
    sender TEXT NOT NULL,
    to_list TEXT NOT NULL,
    cc_list TEXT NOT NULL,
    bcc_list TEXT NOT NULL,
    subject TEXT NOT NULL,
    subject_form INTEGER NOT NULL DEFAULT 0,
    draft INTEGER NOT NULL,
    hidden INTEGER NOT NULL DEFAULT 0,
    unread INTEGER NOT NULL,
    own INTEGER NOT NULL,
    folder INTEGER,
    folder_name TEXT,
    UNIQUE(account, id));
CREATE INDEX IF NOT EXISTS mail_messages_thread ON mail_messages(account, thread);
CREATE INDEX IF NOT EXISTS mail_messages_plain ON mail_messages(account) WHERE typeof(subject) = 'text';
CREATE TABLE IF NOT EXISTS mail_version(id INTEGER PRIMARY KEY CHECK(id = 0), version INTEGER NOT NULL);
INSERT OR IGNORE INTO mail_version(id, version) VALUES(0, 0);
CREATE TRIGGER IF NOT EXISTS mail_messages_inserted AFTER INSERT ON mail_messages
    BEGIN UPDATE mail_version SET version = version + 1; END;
CREATE TRIGGER IF NOT EXISTS mail_messages_updated AFTER UPDATE ON mail_messages
    BEGIN UPDATE mail_version SET version = version + 1; END;
CREATE TRIGGER IF NOT EXISTS mail_messages_deleted AFTER DELETE ON mail_messages
    BEGIN UPDATE mail_version SET version = version + 1; END;
)";

// load() reads these by position, from 0 for id to 16 for seq, so a column added or moved here
// must be matched there. typeof(subject) at 14 and subject_form at 15 together decide how the
// subject is opened.
constexpr const char* kMailColumns = "id, thread, date, sender, to_list, cc_list, bcc_list, subject, draft, hidden, "
                                 "unread, own, folder, folder_name, typeof(subject), subject_form, seq";

// A subject kept under the owner's subject key; 0 is one sealed to the
// owner's public key (or a text an earlier build kept in the clear).
constexpr int64_t kKeyedSubject = 1;
// Goes into the derivation of each owner's subject key in remember(); subjects already stored
// under such a key depend on it staying as it is.
constexpr std::string_view kSubjectKeyContext = "mervanta mail subjects";

// Stores made before subjects could be keyed get the column that says how.
void addSubjectForm(SqliteDatabase& db)
{
    const auto present = [&db] {
        SqliteStatement column =
            db.prepare("SELECT 1 FROM pragma_table_info('mail_messages') WHERE name = 'subject_form'");
        return column.step();
    };
    // A table that was just created has the column from the schema already.
    if (present())
        return;
    try {
        // The default of 0 makes existing encrypted rows read as sealed to the public key. For
        // rows whose subject is still TEXT the form is not looked at.
        db.exec("ALTER TABLE mail_messages ADD COLUMN subject_form INTEGER NOT NULL DEFAULT 0");
    } catch (...) {
        // Another process may have added it meanwhile.
        if (!present())
            throw;
    }
}

// Names the owner of a mail's parts in the parts table. The account must come first, because
// remember() finds an account's parts by the start of this text.
std::string ownerOf(const Uuid& account, const Uuid& id)
{
    return account.toString() + "/" + id.toString();
}

// Text that is no uid gives a default Uuid instead of an error, so one damaged row does not fail
// the whole read.
Uuid parseUuid(std::string_view text)
{
    return Uuid::parse(text).value_or(Uuid());
}

// Recipients are kept as "uid:status" joined by ",".
std::string recipientsText(const std::vector<MailRecord::Recipient>& recipients)
{
    std::string text;
    for (const MailRecord::Recipient& recipient : recipients) {
        if (!text.empty())
            text += ',';
        text += recipient.uid.toString() + ':' + std::to_string(recipient.status);
    }
    return text;
}

// Reads back what recipientsText() wrote. An item without a colon is dropped, a status that is not
// a number stays 0, and one outside the known range is clamped, so 99 becomes kStatusCount - 1.
std::vector<MailRecord::Recipient> parseRecipients(std::string_view text)
{
    std::vector<MailRecord::Recipient> recipients;
    if (text.empty())
        return recipients;
    // Two commas mean three recipients, hence the + 1.
    recipients.reserve(size_t(std::count(text.begin(), text.end(), ',')) + 1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view item = text.substr(start, end - start);
        const size_t colon = item.find(':');
        if (colon != std::string_view::npos) {
            int status = 0;
            std::from_chars(item.data() + colon + 1, item.data() + item.size(), status);
            recipients.push_back({parseUuid(item.substr(0, colon)), std::clamp(status, 0, MailRecord::kStatusCount - 1)});
        }
        start = end + 1;
    }
    return recipients;
}

// Recipients of a draft start as Pending; send() later marks them Delivered or Sent.
std::vector<MailRecord::Recipient> pending(const std::vector<Uuid>& uids)
{
    std::vector<MailRecord::Recipient> recipients;
    for (const Uuid& uid : uids)
        recipients.push_back({uid, MailRecord::Pending});
    return recipients;
}

MailFolder systemFolder(MailFolder::Tag tag)
{
    return MailFolder{tag, {}};
}

// Equal dates compare as equal, which lets stable_sort keep the order the mails were read in.
bool newerFirst(const MailRecord& a, const MailRecord& b)
{
    return a.date > b.date;
}


// A subject opened with the account's keys; blank when it does not open or
// is not UTF-8.
std::optional<std::string> openedSubject(const Crypto::BoxKeys& keys, const std::vector<uint8_t>& sealed)
{
    const std::optional<std::vector<uint8_t>> plainBytes = Crypto::openSealed(keys, sealed);
    if (!plainBytes)
        return std::nullopt;
    std::string subject(plainBytes->begin(), plainBytes->end());
    if (!ByteReader::isValidUtf8(subject))
        return std::nullopt;
    return subject;
}

// Runs work(from, to) over [0, count) shared out among up to four threads,
// `perThread` items at least each; the first failure is thrown once all
// have finished.
void shareOut(size_t count, size_t perThread, const std::function<void(size_t, size_t)>& work)
{
    // hardware_concurrency() may return 0 when the number is not known.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // For 600 items at 256 a thread on 8 cores this gives min(4, 8, 3) = 3 threads and a chunk of
    // 200: the caller takes 0 to 200 and two helpers take the rest. With no items it gives one
    // thread, a chunk of 0 and a single empty run on the caller.
    const size_t threads = std::max<size_t>(1, std::min({size_t(4), cores, (count + perThread - 1) / perThread}));
    const size_t chunk = (count + threads - 1) / threads;
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto run = [&](size_t from, size_t to) {
        // An exception that left a std::thread's function would end the process, so it is stored
        // here and thrown again on the caller's thread.
        try {
            work(from, to);
        } catch (...) {
            std::lock_guard lock(failureMutex);
            failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    for (size_t from = chunk; from < count; from += chunk) {
        const size_t to = std::min(count, from + chunk);
        try {
            helpers.emplace_back(run, from, to);
        } catch (const std::system_error&) {
            // No thread could be started, so the caller does this share itself and the work is
            // still completed.
            run(from, to);
        }
    }
    run(0, std::min(chunk, count));
    // The helpers hold references to run, work and the failure, so they must be joined before this
    // function returns or throws.
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

// Fills in subject and opened in place. The threads touch separate elements, so no lock is taken.
// A box that does not open gets a blank subject with opened false, by which keepKeyed() knows to
// leave its row alone.
void MailDatabase::openSubjects(const Crypto::BoxKeys& keys, std::vector<SealedSubject>& subjects)
{
    // Each opening is a key exchange: a mailbox read cold (the first read
    // after the service opens) opens every subject, so a large one is shared
    // out among threads.
    shareOut(subjects.size(), 256, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            std::optional<std::string> subject = openedSubject(keys, subjects[i].sealed);
            subjects[i].opened = subject.has_value();
            subjects[i].subject = subject ? std::move(*subject) : std::string();
        }
    });
}

std::shared_ptr<MailDatabase> MailDatabase::of(Session& session)
{
    // Never freed: the workers use the stores until the library's exit
    // handler stops them, which runs after the destructors of statics made
    // on first use like these would have.
    static auto* s_mutex = new std::mutex;
    static auto* s_stores = new std::map<std::string, std::shared_ptr<MailDatabase>>;
    const std::filesystem::path folder = CorePaths::serviceRootDir() / session.service().address().folderName();
    std::lock_guard lock(*s_mutex);
    // One store for each service folder, shared by the sessions on it. If opening throws, the slot
    // stays empty and the next call tries again.
    std::shared_ptr<MailDatabase>& slot = (*s_stores)[folder.string()];
    if (!slot)
        slot = std::make_shared<MailDatabase>(folder / "service.db", session.sharedService());
    // Done on every call, as a session of a further account may be bringing its keys for the first
    // time. It takes m_mutex while s_mutex is held, so code that holds m_mutex must not call of().
    slot->remember(session.account(), session.boxKeys());
    return slot;
}

MailDatabase::MailDatabase(const std::filesystem::path& file, std::shared_ptr<Service> service)
    : m_service(std::move(service)), m_db(SqliteDatabase::open(file, true))
{
    // Pages are read through a mapping of the file: a cold read of a large
    // mailbox then faults in neighbouring pages together, where reading
    // page by page waits for each one.
    m_db->exec("PRAGMA mmap_size = 268435456");
    // The order matters: the column check needs the mail table, and the index on the parts needs
    // the table that createTable() makes.
    m_db->exec(kMailSchema);
    addSubjectForm(*m_db);
    ContentsFile::createTable(*m_db, kPartsTable);
    // Subjects and parts that earlier builds kept in the clear are found at
    // each account's first use in a process (remember()): these indexes hold
    // only such rows, so finding none reads no mail.
    m_db->exec(std::string("CREATE INDEX IF NOT EXISTS ") + kPartsTable + "_plain ON " + kPartsTable
               + "(owner) WHERE typeof(name) = 'text'");
}

// Takes in an account's keys, derives its subject key and encrypts what is still in the clear. The
// public key alone decides whether the keys are new, so a repeated call with the same ones ends
// after a look-up.
void MailDatabase::remember(const Uuid& account, const Crypto::BoxKeys& keys)
{
    std::lock_guard lock(m_mutex);
    auto known = m_keys.find(account.toString());
    if (known != m_keys.end() && known->second.publicKey == keys.publicKey)
        return;
    m_keys[account.toString()] = keys;
    m_subjectKeys[account.toString()] = Crypto::derivedKey(keys.secretKey, kSubjectKeyContext);
    // The cached subjects and mail list were made with the keys known before, so the next query
    // must read the mailbox again.
    m_opened.erase(account.toString());
    // Subjects and parts that services of earlier builds kept in the clear
    // are sealed to the account once its profile is here.
    std::vector<std::pair<int64_t, std::string>> plain;
    {
        // Rows are gathered first and written later, so the table does not change while a
        // statement still walks it.
        SqliteStatement select = m_db->prepare(
            "SELECT seq, subject FROM mail_messages WHERE account = ?1 AND typeof(subject) = 'text'");
        select.bind(1, account.toString());
        while (select.step())
            plain.emplace_back(select.integer(0), select.text(1));
    }
    struct Part {
        int64_t seq;
        std::string name;
        std::string mime;
        std::vector<uint8_t> bytes;
    };
    std::vector<Part> parts;
    {
        // 37 is the length of the account's text, 36 characters, and the slash that ownerOf() puts
        // after it.
        SqliteStatement select = m_db->prepare(std::string("SELECT seq, name, mime, bytes FROM ") + kPartsTable +
                                               " WHERE substr(owner, 1, 37) = ?1 AND typeof(name) = 'text'");
        select.bind(1, account.toString() + "/");
        while (select.step())
            parts.push_back({select.integer(0), select.text(1), select.text(2), select.blob(3)});
    }
    if (plain.empty() && parts.empty())
        return;
    const ContentsFile::Sealer sealer = sealerTo(keys.publicKey);
    const auto sealText = [&sealer](const std::string& text) {
        return sealer.seal(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    };
    // In one transaction, so a failure leaves the rows as they were rather than half converted.
    m_db->transaction([&] {
        for (const auto& [seq, subject] : plain)
            m_db->prepare("UPDATE mail_messages SET subject = ?2, subject_form = 0 WHERE seq = ?1")
                .bind(1, seq)
                .bind(2, std::span<const uint8_t>(sealSubject(keys.publicKey, subject)))
                .run();
        // Name, mime and bytes must change together: the query above judges a part by its name
        // alone, so one whose name was sealed first would not be found again with its bytes still
        // in the clear.
        for (const Part& part : parts)
            m_db->prepare(std::string("UPDATE ") + kPartsTable + " SET name = ?2, mime = ?3, bytes = ?4 WHERE seq = ?1")
                .bind(1, part.seq)
                .bind(2, std::span<const uint8_t>(sealText(part.name)))
                .bind(3, std::span<const uint8_t>(sealText(part.mime)))
                .bind(4, std::span<const uint8_t>(sealer.seal(part.bytes)))
                .run();
    });
    m_db->checkpoint();
}

// Seals for somebody whose secret key is not at hand, so its opener returns nothing whatever it is
// given. send() writes the recipients' parts with it. The key is captured by value, so the sealer
// may outlive the caller's copy.
ContentsFile::Sealer MailDatabase::sealerTo(const Crypto::Key& publicKey)
{
    return {[publicKey](std::span<const uint8_t> plain) { return Crypto::sealTo(publicKey, plain); },
            [](std::span<const uint8_t>) { return std::optional<std::vector<uint8_t>>(); }, Crypto::kSealedToOverhead};
}

// Seals and opens for an account known here, and throws for one that remember() has not seen. Call
// it with m_mutex held, as it reads m_keys. The keys are copied into the sealer, which therefore
// still works once the lock is released, as contents() needs.
ContentsFile::Sealer MailDatabase::sealerOf(const Uuid& account)
{
    const auto known = m_keys.find(account.toString());
    if (known == m_keys.end())
        throw CallError::coreError("the account's key is not known here");
    const Crypto::BoxKeys keys = known->second;
    return {[keys](std::span<const uint8_t> plain) { return Crypto::sealTo(keys.publicKey, plain); },
            [keys](std::span<const uint8_t> box) { return Crypto::openSealed(keys, box); }, Crypto::kSealedToOverhead};
}

// Gives the form stored with subject_form 0. It needs no secret key, so it also serves for a
// recipient's row.
std::vector<uint8_t> MailDatabase::sealSubject(const Crypto::Key& publicKey, const std::string& subject)
{
    return Crypto::sealTo(publicKey, std::span(reinterpret_cast<const uint8_t*>(subject.data()), subject.size()));
}

// Gives the form stored with subject_form 1. A statement that stores it must set that column too,
// or load() would try to open the box with the wrong key. Call it with m_mutex held.
std::vector<uint8_t> MailDatabase::keyedForOwner(const Uuid& account, const std::string& subject)
{
    const auto known = m_subjectKeys.find(account.toString());
    if (known == m_subjectKeys.end())
        throw CallError::coreError("the account's key is not known here");
    return Crypto::seal(known->second, std::span(reinterpret_cast<const uint8_t*>(subject.data()), subject.size()));
}

// Runs on several threads at once in load(), so it works from its arguments alone. A box that does
// not open or holds no UTF-8 gives a blank subject, and the mail is still listed.
std::string MailDatabase::keyedSubject(const Crypto::Key& key, std::span<const uint8_t> box)
{
    const std::optional<std::vector<uint8_t>> plainBytes = Crypto::open(key, box);
    if (!plainBytes)
        return {};
    std::string subject(plainBytes->begin(), plainBytes->end());
    if (!ByteReader::isValidUtf8(subject))
        subject.clear();
    return subject;
}

// Answers without decrypting. It returns the text of a clear subject, a blank for an account whose
// keys are not known, the cached subject for a box met before, and nothing when the box has still
// to be opened. load() queues just that last kind.
std::optional<std::string> MailDatabase::knownSubject(const Uuid& account, const SqliteStatement& row, int column,
                                                      bool plain, Subjects* used)
{
    if (plain)
        return row.text(column);
    if (m_keys.find(account.toString()) == m_keys.end())
        return std::string();
    const std::vector<uint8_t> sealed = row.blob(column);
    // The sealed bytes themselves are the cache key, so a subject sealed anew does not meet the
    // entry of its old box.
    std::string key(sealed.begin(), sealed.end());
    Subjects& opened = m_opened[account.toString()].subjects;
    const auto found = opened.find(key);
    if (found == opened.end())
        return std::nullopt;
    // used is null for a read of one mail or thread, which must not decide what stays cached.
    if (used)
        used->emplace(std::move(key), found->second);
    return found->second;
}

void MailDatabase::require(bool condition, const std::string& message)
{
    if (!condition)
        throw CallError::coreError(message);
}

// The writers below call this once m_mutex is released, so a listener that queries the store does
// not find it locked by the writer.
void MailDatabase::publish(const std::vector<Uuid>& accounts)
{
    for (const Uuid& account : accounts)
        m_service->feed().publish(topic(account));
}

// Reads an account's mails, newest first, with m_mutex held by the caller. condition is a column
// name placed in the SQL as it is, so pass fixed text such as "id" or "thread"; value is bound.
// Without a condition the whole mailbox is read. used and unsealed may be null, and expected just
// sizes the reservation.
std::vector<MailRecord> MailDatabase::load(const Uuid& account, const char* condition, const std::string& value,
                                           Subjects* used, std::vector<SealedSubject>* unsealed, size_t expected)
{
    const auto subjectKey = m_subjectKeys.find(account.toString());
    // Read in the table's order and sorted here: cheaper than SQLite's
    // sorter, which copies every row once more. A whole mailbox is read by
    // one pass over the table rather than through an index, whose order
    // would visit the table's pages at random (slow on a cold cache).
    std::string sql = std::string("SELECT ") + kMailColumns + " FROM mail_messages"
                      + (condition ? "" : " NOT INDEXED") + " WHERE account = ?1";
    if (condition)
        sql += std::string(" AND ") + condition + " = ?2";
    SqliteStatement statement = m_db->prepare(sql);
    statement.bind(1, account.toString());
    if (condition)
        statement.bind(2, value);
    std::vector<MailRecord> mails;
    std::vector<int64_t> seqs;
    mails.reserve(expected);
    seqs.reserve(expected);
    // Keyed subjects are opened together once the rows are read; their
    // boxes lie one after another in `boxes`.
    struct KeyedBox {
        size_t mail = 0;
        size_t offset = 0;
        size_t size = 0;
    };
    std::vector<KeyedBox> keyed;
    std::vector<uint8_t> boxes;
    // Subjects not opened before, opened once the rows are read.
    std::vector<SealedSubject> unopened;
    while (statement.step()) {
        MailRecord mail;
        mail.id = parseUuid(statement.textView(0));
        mail.thread = parseUuid(statement.textView(1));
        mail.date = statement.integer(2);
        mail.sender = parseUuid(statement.textView(3));
        mail.to = parseRecipients(statement.textView(4));
        mail.cc = parseRecipients(statement.textView(5));
        mail.bcc = parseRecipients(statement.textView(6));
        const bool plain = statement.textView(14) == "text";
        if (!plain && statement.integer(15) == kKeyedSubject) {
            // Blank when the account's keys are not known here.
            if (subjectKey != m_subjectKeys.end()) {
                const std::span<const uint8_t> box = statement.blobView(7);
                // mails.size() is the index this mail gets when it is pushed below, 2 for the
                // third row. The box is copied because a view into the row does not outlast the
                // next step(), and its offset is kept rather than a pointer because the vector may
                // move as it grows.
                keyed.push_back({mails.size(), boxes.size(), box.size()});
                boxes.insert(boxes.end(), box.begin(), box.end());
            }
        } else if (std::optional<std::string> subject = knownSubject(account, statement, 7, plain, used)) {
            mail.subject = std::move(*subject);
        } else {
            // Needs the private key and a key exchange, so it waits for openSubjects(). seq goes
            // along so that keepKeyed() can find the row again.
            unopened.push_back({mails.size(), statement.blob(7), {}, statement.integer(16)});
        }
        mail.draft = statement.integer(8) != 0;
        mail.hidden = statement.integer(9) != 0;
        mail.unread = statement.integer(10) != 0;
        const bool own = statement.integer(11) != 0;
        // A stored folder wins. Otherwise draft is asked before own, because create() sets both on
        // a draft, which would else show up in Sent.
        if (!statement.isNull(12))
            mail.folder = MailFolder{static_cast<int32_t>(statement.integer(12)), std::string(statement.textView(13))};
        else
            mail.folder = systemFolder(mail.draft ? MailFolder::Draft : own ? MailFolder::Sent : MailFolder::Inbox);
        // Kept in step with mails, index for index, for the tie-break in the sort.
        seqs.push_back(statement.integer(16));
        mails.push_back(std::move(mail));
    }
    if (!keyed.empty()) {
        // The iterator is valid here, since a box is queued only if the subject key was found.
        const Crypto::Key& key = subjectKey->second;
        // The threads write to the subjects of different mails, and mails no longer grows, so no
        // lock is needed. The share is larger than in openSubjects() because opening with a ready
        // key costs less than a key exchange.
        shareOut(keyed.size(), 2048, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                mails[keyed[i].mail].subject
                    = keyedSubject(key, std::span<const uint8_t>(boxes.data() + keyed[i].offset, keyed[i].size));
        });
    }
    if (!unopened.empty()) {
        // at() finds the keys: for an account without them knownSubject() returns a blank, not
        // nothing, so no box is queued.
        openSubjects(m_keys.at(account.toString()), unopened);
        Subjects& opened = m_opened[account.toString()].subjects;
        for (SealedSubject& sealed : unopened) {
            std::string key(sealed.sealed.begin(), sealed.sealed.end());
            mails[sealed.mail].subject = sealed.subject;
            // Boxes that failed to open are cached as blank too, which spares trying them again on
            // the next read.
            opened.emplace(key, sealed.subject);
            if (used)
                used->emplace(std::move(key), sealed.subject);
        }
        // Must follow the loop above, as it moves the entries out of unopened.
        if (unsealed)
            unsealed->insert(unsealed->end(), std::make_move_iterator(unopened.begin()),
                             std::make_move_iterator(unopened.end()));
    }
    // Newest first; of equal dates the later written first.
    std::vector<size_t> order(mails.size());
    // Indices are sorted in place of the records, so seqs still matches mails. Dates 5, 9, 5 with
    // seqs 1, 2, 3 give the order 1, 2, 0. This has to come after the subjects are filled in,
    // because the queued boxes refer to mails by unsorted position.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return mails[a].date != mails[b].date ? mails[a].date > mails[b].date : seqs[a] > seqs[b];
    });
    std::vector<MailRecord> sorted;
    sorted.reserve(mails.size());
    for (const size_t i : order)
        sorted.push_back(std::move(mails[i]));
    return sorted;
}

// The counter covers the whole table, so a change to another account's mail also makes a cached
// mailbox stale. -1 stands for a missing row, which loadAll() does not accept as a match.
int64_t MailDatabase::mailVersion()
{
    SqliteStatement version = m_db->prepare("SELECT version FROM mail_version WHERE id = 0");
    return version.step() ? version.integer(0) : -1;
}

// Rewrites subjects just opened with the private key under the subject key, so that later cold
// reads need no key exchange for them. It returns the version the cache may carry afterwards. If
// the mails were read at 7 and three rows are rewritten, the triggers bring the counter to 10 and
// 10 is returned. Had the counter already stood at 8, the result would be -1.
int64_t MailDatabase::keepKeyed(const Uuid& account, const std::vector<SealedSubject>& opened, int64_t version)
{
    int64_t after = -1;
    try {
        m_db->transaction([&] {
            // A change by anyone since the read makes the next query read again.
            const bool unchanged = mailVersion() == version;
            for (const SealedSubject& sealed : opened) {
                // A box that did not open stays as it is; writing its blank text would destroy the
                // subject.
                if (!sealed.opened)
                    continue;
                // The old box in the condition spares a row whose subject has changed since it was
                // read.
                m_db->prepare("UPDATE mail_messages SET subject = ?2, subject_form = 1 WHERE seq = ?1 AND subject = ?3")
                    .bind(1, sealed.seq)
                    .bind(2, std::span<const uint8_t>(keyedForOwner(account, sealed.subject)))
                    .bind(3, std::span<const uint8_t>(sealed.sealed))
                    .run();
            }
            // Read inside the transaction, so that the number covers these updates and no later
            // change by another writer.
            if (unchanged)
                after = mailVersion();
        });
    } catch (const std::exception&) {
        // Kept sealed: the next cold read opens them again.
        after = -1;
    }
    return after;
}

// Returns the whole mailbox, from the cache while the version has not moved. Call it with m_mutex
// held. The list is const and shared, so a caller may go on using it after the lock is released,
// even when a later read puts a new one in its place.
std::shared_ptr<const std::vector<MailRecord>> MailDatabase::loadAll(const Uuid& account)
{
    Opened& opened = m_opened[account.toString()];
    // Read before the mails: a change of the mails during the read makes
    // the next query read again.
    const int64_t version = mailVersion();
    if (opened.mails && opened.version == version && version >= 0)
        return opened.mails;
    Subjects used;
    std::vector<SealedSubject> unsealed;
    // Room for the mails at once: the last read's count, else at most as
    // many as the table ever held (room a large mailbox needs is reserved,
    // not touched, until filled).
    size_t expected = opened.mails ? opened.mails->size() : 0;
    // AUTOINCREMENT does not reuse a seq, so the highest one is at least the number of rows in the
    // table, whichever accounts they belong to. The reservation is capped at 1048576 mails.
    if (!opened.mails) {
        SqliteStatement last = m_db->prepare("SELECT max(seq) FROM mail_messages");
        if (last.step())
            expected = size_t(std::clamp<int64_t>(last.integer(0), 0, 1 << 20));
    }
    auto mails = std::make_shared<const std::vector<MailRecord>>(
        load(account, nullptr, {}, &used, &unsealed, expected));
    // Replaces the cache instead of adding to it, which drops the subjects of mails that are gone.
    opened.subjects = std::move(used);
    opened.mails = mails;
    opened.version = version;
    // What this connection writes here changes no mail.
    if (!unsealed.empty())
        opened.version = keepKeyed(account, unsealed, version);
    return mails;
}

// Reads the table rather than the cache, so a single mail does not cost a read of the whole
// mailbox. UNIQUE(account, id) allows one row at most. Call it with m_mutex held; mail() is the
// variant that takes the lock.
std::optional<MailRecord> MailDatabase::loadOne(const Uuid& account, const Uuid& id)
{
    std::vector<MailRecord> found = load(account, "id", id.toString());
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

// Call it with m_mutex held. SQLite compares these names byte by byte, so "Work" and "work" are
// two folders.
bool MailDatabase::folderExists(const Uuid& account, const std::string& name)
{
    SqliteStatement statement = m_db->prepare("SELECT 1 FROM mail_folders WHERE account = ?1 AND name = ?2");
    statement.bind(1, account.toString()).bind(2, name);
    return statement.step();
}

// Lists the system folders in tag order, then the account's own in the order they were made. The
// names are queried on each call, since adding an empty folder does not move the mail version.
std::vector<MailDatabase::FolderEntry> MailDatabase::folders(const Uuid& account)
{
    std::lock_guard lock(m_mutex);
    std::vector<FolderEntry> entries;
    // Relies on the system folders' tags running from Inbox to just below Other.
    for (int32_t tag = MailFolder::Inbox; tag < MailFolder::Other; ++tag)
        entries.push_back({systemFolder(static_cast<MailFolder::Tag>(tag)), 0, 0});
    SqliteStatement names = m_db->prepare("SELECT name FROM mail_folders WHERE account = ?1 ORDER BY seq");
    names.bind(1, account.toString());
    while (names.step())
        entries.push_back({MailFolder{MailFolder::Other, names.text(0)}, 0, 0});
    // The list outlives the temporary pointer because m_opened holds it too, and the lock keeps it
    // from being replaced during the loop.
    for (const MailRecord& mail : *loadAll(account)) {
        for (FolderEntry& entry : entries) {
            if (entry.folder != mail.folder)
                continue;
            // secondCount takes in every mail of the folder, hidden ones too. count takes visible
            // drafts in Draft and visible unread mail elsewhere. An inbox of three mails, two of
            // them unread and one of those hidden, gives 3 and 1.
            ++entry.secondCount;
            if (mail.folder.tag == MailFolder::Draft ? mail.draft && !mail.hidden
                                                     : mail.unread && !mail.draft && !mail.hidden)
                ++entry.count;
        }
    }
    return entries;
}

void MailDatabase::addFolder(const Uuid& account, const std::string& name)
{
    {
        std::lock_guard lock(m_mutex);
        require(!name.empty(), "a folder needs a name");
        // Checked under the same lock as the insert. The table's UNIQUE(account, name) would
        // refuse a duplicate as well, but as a database error without this message.
        require(!folderExists(account, name), "a folder of that name exists: " + name);
        m_db->prepare("INSERT INTO mail_folders(account, name) VALUES(?1, ?2)")
            .bind(1, account.toString())
            .bind(2, name)
            .run();
    }
    publish({account});
}

// A missing old folder or an empty new name throws, while a name already taken returns false, so a
// caller can tell the cases apart. Renaming to the same name succeeds without a publish, as
// nothing changed.
bool MailDatabase::renameFolder(const Uuid& account, const std::string& oldName, const std::string& newName)
{
    {
        std::lock_guard lock(m_mutex);
        require(folderExists(account, oldName), "no such folder: " + oldName);
        require(!newName.empty(), "a folder needs a name");
        if (oldName == newName)
            return true;
        if (folderExists(account, newName))
            return false;
        // Mails store the folder's name and not its seq, so both tables must change together.
        // Otherwise the mails would lie in a folder that is no longer listed.
        m_db->transaction([&] {
            m_db->prepare("UPDATE mail_folders SET name = ?3 WHERE account = ?1 AND name = ?2")
                .bind(1, account.toString())
                .bind(2, oldName)
                .bind(3, newName)
                .run();
            m_db->prepare("UPDATE mail_messages SET folder_name = ?3 WHERE account = ?1 AND folder = 6 AND "
                          "folder_name = ?2")
                .bind(1, account.toString())
                .bind(2, oldName)
                .bind(3, newName)
                .run();
        });
    }
    publish({account});
    return true;
}

// The mails survive: with folder NULL they fall back to where load() puts them, so a received mail
// returns to Inbox and a sent one to Sent. An unknown name changes no rows, throws nothing and is
// still published.
void MailDatabase::removeFolder(const Uuid& account, const std::string& name)
{
    {
        std::lock_guard lock(m_mutex);
        m_db->transaction([&] {
            m_db->prepare("DELETE FROM mail_folders WHERE account = ?1 AND name = ?2")
                .bind(1, account.toString())
                .bind(2, name)
                .run();
            m_db->prepare("UPDATE mail_messages SET folder = NULL, folder_name = NULL WHERE account = ?1 AND "
                          "folder = 6 AND folder_name = ?2")
                .bind(1, account.toString())
                .bind(2, name)
                .run();
        });
    }
    publish({account});
}

// Makes a draft without recipients whose sender is the account itself, as ?1 fills both columns.
// Without a thread it starts a new one; passing an existing thread makes the draft part of it.
Uuid MailDatabase::create(const Uuid& account, const std::optional<Uuid>& thread, const std::string& subject)
{
    const Uuid id = Uuid::random();
    {
        std::lock_guard lock(m_mutex);
        // Row and body are made together, so a failure cannot leave a draft without its body.
        m_db->transaction([&] {
            m_db->prepare("INSERT INTO mail_messages(account, id, thread, date, sender, to_list, cc_list, bcc_list, "
                          "subject, subject_form, draft, unread, own) VALUES(?1, ?2, ?3, ?4, ?1, '', '', '', ?5, 1, 1, 0, "
                          "1)")
                .bind(1, account.toString())
                .bind(2, id.toString())
                .bind(3, thread.value_or(Uuid::random()).toString())
                .bind(4, nowMicros())
                .bind(5, std::span<const uint8_t>(keyedForOwner(account, subject)))
                .run();
            ContentsFile::addBody(*m_db, kPartsTable, ownerOf(account, id), "body.html", sealerOf(account));
        });
    }
    publish({account});
    return id;
}

// Replaces a draft's recipients and subject as a whole, so a field left empty clears the stored
// one. The recipients' statuses go back to Pending, and the draft's date is not touched.
void MailDatabase::editFields(const Uuid& account, const Uuid& id, const Fields& fields)
{
    {
        std::lock_guard lock(m_mutex);
        const std::optional<MailRecord> mail = loadOne(account, id);
        require(mail.has_value(), "no such mail");
        require(mail->draft, "only a draft can be edited");
        // The header names its author: only the signed-in user may be it.
        require(fields.sender == account, "the sender must be the signed-in user");
        m_db->prepare("UPDATE mail_messages SET to_list = ?3, cc_list = ?4, bcc_list = ?5, subject = ?6, subject_form = 1 "
                      "WHERE account = ?1 AND id = ?2")
            .bind(1, account.toString())
            .bind(2, id.toString())
            .bind(3, recipientsText(pending(fields.to)))
            .bind(4, recipientsText(pending(fields.cc)))
            .bind(5, recipientsText(pending(fields.bcc)))
            .bind(6, std::span<const uint8_t>(keyedForOwner(account, fields.subject)))
            .run();
    }
    publish({account});
}

// Takes the lock itself, so code that already holds m_mutex uses loadOne() instead.
std::optional<MailRecord> MailDatabase::mail(const Uuid& account, const Uuid& id)
{
    std::lock_guard lock(m_mutex);
    return loadOne(account, id);
}

// Copies the records, so the result does not depend on the shared list; mailListing() gives
// pointers without that cost.
std::vector<MailRecord> MailDatabase::mails(const Uuid& account, const MailFolder& folder)
{
    const Listing listing = mailListing(account, folder);
    std::vector<MailRecord> mails;
    mails.reserve(listing.mails.size());
    for (const MailRecord* mail : listing.mails)
        mails.push_back(*mail);
    return mails;
}

// Filters without the lock, since the shared list does not change once made. The pointers lead
// into listing.all, so they stay valid while somebody holds that list. They keep its order, newest
// first.
MailDatabase::Listing MailDatabase::mailListing(const Uuid& account, const MailFolder& folder)
{
    Listing listing;
    {
        std::lock_guard lock(m_mutex);
        listing.all = loadAll(account);
    }
    for (const MailRecord& mail : *listing.all) {
        if (mail.folder == folder)
            listing.mails.push_back(&mail);
    }
    return listing;
}

// Gathers the thread's mails from whatever folders they lie in. Its date is that of the newest of
// them, whereas threadListing() goes by the newest mail in the folder asked for.
std::optional<MailDatabase::Thread> MailDatabase::thread(const Uuid& account, const Uuid& thread)
{
    std::lock_guard lock(m_mutex);
    std::vector<MailRecord> mails = load(account, "thread", thread.toString());
    if (mails.empty())
        return std::nullopt;
    // Taken before mails is moved from.
    const int64_t date = mails.front().date;
    return Thread{thread, date, std::move(mails)};
}

// Gives the threads of threadListing() with their mails copied, for callers that want to own the
// records.
std::vector<MailDatabase::Thread> MailDatabase::threads(const Uuid& account, const MailFolder& folder)
{
    const Listing listing = threadListing(account, folder);
    std::vector<Thread> threads;
    threads.reserve(listing.threads.size());
    for (const Listing::ThreadView& view : listing.threads) {
        Thread thread{view.id, view.date, {}};
        thread.mails.reserve(view.mails.size());
        for (const MailRecord* mail : view.mails)
            thread.mails.push_back(*mail);
        threads.push_back(std::move(thread));
    }
    return threads;
}

MailDatabase::Listing MailDatabase::threadListing(const Uuid& account, const MailFolder& folder)
{
    Listing listing;
    {
        std::lock_guard lock(m_mutex);
        listing.all = loadAll(account);
    }
    // A thread is listed when one of its mails lies in the folder, and then
    // holds every mail of the thread whatever its folder: the user's sent
    // reply or saved reply draft belongs to the Inbox thread it answers.
    // Mails come newest first, so threads are made in the order of their
    // newest mail in the folder, and each thread's mails come newest first
    // (equal dates in the order read).
    struct BytesHash {
        size_t operator()(const Uuid::Bytes& bytes) const noexcept
        {
            // memcpy, as the byte array need not be aligned for a 64-bit read. Multiplying one
            // half keeps ids with two equal halves from sharing the hash 0, as they would under a
            // plain XOR.
            uint64_t a = 0;
            uint64_t b = 0;
            std::memcpy(&a, bytes.data(), 8);
            std::memcpy(&b, bytes.data() + 8, 8);
            return size_t(a ^ (b * 0x9E3779B97F4A7C15ull));
        }
    };
    std::unordered_map<Uuid::Bytes, size_t, BytesHash> positions;
    // emplace() succeeds for the first mail of a thread met in this folder, which is its newest
    // there and gives the date. An Inbox mail of date 10 with a sent reply of date 12 is dated 10
    // in the Inbox listing, though the reply heads its mails.
    for (const MailRecord& mail : *listing.all) {
        if (mail.folder != folder)
            continue;
        if (positions.emplace(mail.thread.bytes(), listing.threads.size()).second)
            listing.threads.push_back(Listing::ThreadView{mail.thread, mail.date, {}});
    }
    // A second pass is needed because a mail from another folder, like the reply of date 12, can
    // come before the one that gets its thread listed.
    for (const MailRecord& mail : *listing.all) {
        const auto it = positions.find(mail.thread.bytes());
        if (it != positions.end())
            listing.threads[it->second].mails.push_back(&mail);
    }
    for (Listing::ThreadView& thread : listing.threads)
        std::stable_sort(thread.mails.begin(), thread.mails.end(),
                         [](const MailRecord* a, const MailRecord* b) { return newerFirst(*a, *b); });
    return listing;
}

// Deletes a mail, draft or not, from this account alone; copies that send() made for others have
// their own rows and parts. An unknown id deletes nothing and throws nothing.
void MailDatabase::remove(const Uuid& account, const Uuid& id)
{
    {
        std::lock_guard lock(m_mutex);
        // The parts lie in a table of their own, so they go in the same transaction as the row;
        // otherwise a failure could leave parts without a mail.
        m_db->transaction([&] {
            m_db->prepare("DELETE FROM mail_messages WHERE account = ?1 AND id = ?2")
                .bind(1, account.toString())
                .bind(2, id.toString())
                .run();
            ContentsFile::removeAll(*m_db, kPartsTable, ownerOf(account, id));
        });
        m_db->checkpoint();
    }
    publish({account});
}

// Works in stages. It reads the draft under a short lock, asks the service about the recipients
// without it, then locks again, checks that the draft is still unsent, and writes the sender's row
// and the recipients' copies together.
void MailDatabase::send(const Uuid& account, const Uuid& id)
{
    std::optional<MailRecord> mail = this->mail(account, id);
    require(mail.has_value(), "no such mail");
    if (!mail->draft && mail->sender == account) {
        // Sent before: a retry after a time-out must not deliver twice.
        return;
    }
    require(mail->draft, "only a draft can be sent");
    require(!mail->to.empty() || !mail->cc.empty() || !mail->bcc.empty(), "the mail has no recipients");

    // Every recipient once, in the order named, with whether the service
    // knows them (asked before the mail store is locked).
    std::vector<Uuid> recipients;
    std::set<std::string> known;
    std::map<std::string, Crypto::Key> recipientKeys;
    // A user named in To and again in Bcc is asked about once and gets one copy, not two.
    for (const std::vector<MailRecord::Recipient>* list : {&mail->to, &mail->cc, &mail->bcc}) {
        for (const MailRecord::Recipient& recipient : *list) {
            if (std::find(recipients.begin(), recipients.end(), recipient.uid) != recipients.end())
                continue;
            recipients.push_back(recipient.uid);
            // A copy is sealed to its recipient: an account that has
            // published no key yet gets none.
            if (m_service->account(recipient.uid)) {
                if (const std::optional<Crypto::Key> key = m_service->publicKey(recipient.uid)) {
                    known.insert(recipient.uid.toString());
                    recipientKeys.emplace(recipient.uid.toString(), *key);
                }
            }
        }
    }
    // With A having a published key and B having none, A is marked Delivered and B Sent. The
    // marked lists go into the sender's row and into the copies alike.
    const auto mark = [&known](std::vector<MailRecord::Recipient>& list) {
        for (MailRecord::Recipient& recipient : list)
            recipient.status = known.count(recipient.uid.toString()) ? MailRecord::Delivered : MailRecord::Sent;
    };
    mark(mail->to);
    mark(mail->cc);
    mark(mail->bcc);

    std::vector<Uuid> touched{account};
    {
        std::lock_guard lock(m_mutex);
        // The lock was free while the service was asked, so another call may have sent or removed
        // the draft.
        const std::optional<MailRecord> current = loadOne(account, id);
        require(current.has_value(), "no such mail");
        if (!current->draft)
            return; // sent meanwhile
        const int64_t date = nowMicros();
        // If storing one recipient's copy fails, the mail stays a draft and no copy is handed out,
        // so it can be sent again as a whole.
        m_db->transaction([&] {
            // A sent mail lies in sent, wherever its draft was kept.
            m_db->prepare("UPDATE mail_messages SET draft = 0, unread = 0, date = ?3, to_list = ?4, cc_list = ?5, "
                          "bcc_list = ?6, folder = NULL, folder_name = NULL WHERE account = ?1 AND id = ?2")
                .bind(1, account.toString())
                .bind(2, id.toString())
                .bind(3, date)
                .bind(4, recipientsText(mail->to))
                .bind(5, recipientsText(mail->cc))
                .bind(6, recipientsText(mail->bcc))
                .run();
            for (const Uuid& recipient : recipients) {
                if (!known.count(recipient.toString()))
                    continue;
                // A blind copy recipient sees only themselves; nobody else
                // sees them.
                std::vector<MailRecord::Recipient> bcc;
                for (const MailRecord::Recipient& entry : mail->bcc)
                    if (entry.uid == recipient)
                        bcc.push_back(entry);
                // The copy has an id of its own but the sender's thread, so both sides hold the
                // conversation under one thread id.
                const Uuid copy = Uuid::random();
                // subject_form is left out and so becomes 0, which fits a subject sealed to the
                // recipient's public key; keepKeyed() rewrites it after the recipient's mailbox is
                // read. own = 0 without a folder places the copy in Inbox, even for a sender who
                // wrote to themselves.
                m_db->prepare("INSERT INTO mail_messages(account, id, thread, date, sender, to_list, cc_list, "
                              "bcc_list, subject, draft, unread, own) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, "
                              "1, 0)")
                    .bind(1, recipient.toString())
                    .bind(2, copy.toString())
                    .bind(3, mail->thread.toString())
                    .bind(4, date)
                    .bind(5, account.toString())
                    .bind(6, recipientsText(mail->to))
                    .bind(7, recipientsText(mail->cc))
                    .bind(8, recipientsText(bcc))
                    .bind(9, std::span<const uint8_t>(sealSubject(recipientKeys.at(recipient.toString()), mail->subject)))
                    .run();
                // The parts are opened with the sender's keys and sealed anew to the recipient,
                // who could not open the sender's boxes.
                ContentsFile::copyParts(*m_db, kPartsTable, ownerOf(account, id), sealerOf(account),
                                        ownerOf(recipient, copy),
                                        sealerTo(recipientKeys.at(recipient.toString())));
                touched.push_back(recipient);
            }
        });
    }
    publish(touched);
}

// Fills a folder with made-up delivered mail, in one transaction, and returns the threads in the
// order made, newest first. The limits are checked here as well, so they hold for callers other
// than the control command.
std::vector<Uuid> MailDatabase::seed(const Uuid& account, const MailFolder& folder, int64_t count,
                                     int64_t perThread, const Uuid& sender, const std::string& body,
                                     int64_t moreRecipients)
{
    require(count >= 0, "the count must not be negative");
    require(moreRecipients >= 0, "the number of recipients must not be negative");
    require(perThread >= 1, "a thread needs at least one mail");
    require(folder.tag != MailFolder::Draft && folder.tag != MailFolder::Outbox, "only delivered mail is seeded");
    std::vector<Uuid> threads;
    {
        std::lock_guard lock(m_mutex);
        if (folder.tag == MailFolder::Other)
            require(folderExists(account, folder.name), "no such folder: " + folder.name);
        const bool own = sender == account;
        // Inbox and sent are where received and own mail lie by themselves.
        const bool natural = folder.tag == (own ? MailFolder::Sent : MailFolder::Inbox);
        // Received mail is addressed to the account, own mail to a random user.
        std::vector<MailRecord::Recipient> recipients{{own ? Uuid::random() : account, MailRecord::Delivered}};
        for (int64_t i = 0; i < moreRecipients; ++i)
            recipients.push_back({Uuid::random(), MailRecord::Delivered});
        const std::string to = recipientsText(recipients);
        const std::span<const uint8_t> bodyBytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
        const ContentsFile::Sealer sealer = sealerOf(account);
        const int64_t now = nowMicros();
        m_db->transaction([&] {
            Uuid thread;
            for (int64_t i = 0; i < count; ++i) {
                // With a count of 5 and perThread 2, threads start at i = 0, 2 and 4, and the last
                // one has a single mail. i = 0 starts one for each valid perThread, so thread is
                // set before it is used.
                if (i % perThread == 0) {
                    thread = Uuid::random();
                    threads.push_back(thread);
                }
                const Uuid id = Uuid::random();
                // Dates step back 60000000 microseconds, one minute, from mail to mail, so the one
                // with i = 5 is five minutes older than the first. Of received mail, those with i
                // = 0, 3, 6 and so on are unread; own mail is read.
                SqliteStatement insert = m_db->prepare(
                    "INSERT INTO mail_messages(account, id, thread, date, sender, to_list, cc_list, bcc_list, "
                    "subject, subject_form, draft, unread, own, folder, folder_name) VALUES(?1, ?2, ?3, ?4, ?5, ?6, "
                    "'', '', ?7, 1, 0, ?8, ?9, ?10, ?11)");
                insert.bind(1, account.toString())
                    .bind(2, id.toString())
                    .bind(3, thread.toString())
                    .bind(4, now - i * 60000000)
                    .bind(5, sender.toString())
                    .bind(6, to)
                    .bind(7, std::span<const uint8_t>(keyedForOwner(account, "Mail " + std::to_string(i + 1))))
                    .bind(8, int64_t(!own && i % 3 == 0))
                    .bind(9, int64_t(own));
                // NULL is the state of mail that came or was sent through send(), whose place
                // load() derives. For another folder the place has to be stored.
                if (natural)
                    insert.bindNull(10).bindNull(11);
                else
                    insert.bind(10, int64_t(folder.tag)).bind(11, folder.name);
                insert.run();
                ContentsFile::addBody(*m_db, kPartsTable, ownerOf(account, id), "body.html", sealer, bodyBytes);
            }
        });
    }
    publish({account});
    return threads;
}

// Without a folder the mail goes back to the place load() derives from draft and own. With one,
// that place is stored and wins, for a draft as well.
void MailDatabase::setFolder(const Uuid& account, const Uuid& id, const std::optional<MailFolder>& folder)
{
    {
        std::lock_guard lock(m_mutex);
        require(loadOne(account, id).has_value(), "no such mail");
        // Mails hold just the folder's name, so an unknown one would put the mail where folders()
        // does not list it.
        if (folder && folder->tag == MailFolder::Other)
            require(folderExists(account, folder->name), "no such folder: " + folder->name);
        SqliteStatement statement
            = m_db->prepare("UPDATE mail_messages SET folder = ?3, folder_name = ?4 WHERE account = ?1 AND id = ?2");
        statement.bind(1, account.toString()).bind(2, id.toString());
        if (folder)
            statement.bind(3, int64_t(folder->tag)).bind(4, folder->name);
        else
            statement.bindNull(3).bindNull(4);
        statement.run();
    }
    publish({account});
}

void MailDatabase::setRead(const Uuid& account, const Uuid& id, bool read)
{
    {
        std::lock_guard lock(m_mutex);
        // The update alone would pass over an unknown id without a word; this makes it an error.
        require(loadOne(account, id).has_value(), "no such mail");
        m_db->prepare("UPDATE mail_messages SET unread = ?3 WHERE account = ?1 AND id = ?2")
            .bind(1, account.toString())
            .bind(2, id.toString())
            .bind(3, int64_t(read ? 0 : 1))
            .run();
    }
    publish({account});
}

// Gives access to a mail's parts, or null when the account has no such mail. check looks the mail
// up anew whenever it runs, so a draft that is sent after the file was opened refuses further
// writes.
std::shared_ptr<ContentsFile> MailDatabase::contents(const std::shared_ptr<Session>& session, const Uuid& id)
{
    const Uuid account = session->account();
    if (!mail(account, id))
        return nullptr;
    // Runs under the store's lock (the file shares it).
    auto check = [this, session, account, id](bool write) -> ContentsFile::Outcome {
        session->requireOpen();
        // loadOne() and not mail(), which would take the lock a second time.
        const std::optional<MailRecord> mail = loadOne(account, id);
        if (!mail)
            return ContentsFile::Failure{"notFound", "the mail no longer exists"};
        if (write && !mail->draft)
            return ContentsFile::Failure{"readOnly", "only a draft's contents can change"};
        return std::nullopt;
    };
    // Made under the lock because sealerOf() reads m_keys. It holds its own copy of the keys, so
    // the file can use it later.
    ContentsFile::Sealer sealer;
    {
        std::lock_guard lock(m_mutex);
        sealer = sealerOf(account);
    }
    // shared_from_this() gives the file a share in the store, which the references to the database
    // and the mutex, and the bare this in check, depend on.
    return std::make_shared<ContentsFile>(shared_from_this(), *m_db, m_mutex, kPartsTable, ownerOf(account, id),
                                          std::move(sealer), check);
}

} // namespace localcore
