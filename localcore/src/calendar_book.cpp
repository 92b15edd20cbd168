/*
 * Keeps a session's calendar entries in its database, with title and location sealed under the
 * profile key and the notes in a separate ContentsFile table under the entry's id. Adding,
 * editing, removing, listing and opening notes each take the session's mutex and then call
 * prepare, before touching a row. Changes are published on the session's feed after the locked
 * block has ended. Start and end stay plain integers, so that SQL can filter and sort by them.
 */
#include "calendar_book.h"

#include "byte_reader.h"
#include "call_error.h"
#include "session.h"

#include <mutex>

namespace localcore {

namespace {
constexpr const char* kCalendarSchema = R"(
CREATE TABLE IF NOT EXISTS calendar_entries(
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    id TEXT NOT NULL UNIQUE,
    title BLOB NOT NULL,
    location BLOB,
    start INTEGER NOT NULL,
    end_time INTEGER NOT NULL);
)";
// Titles and locations are kept sealed with the profile key.
std::vector<uint8_t> sealText(Session& session, const std::string& text)
{
    return Crypto::seal(session.key(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// An absent text is stored as NULL, which keeps it distinct from an empty one, since that is
// sealed like any other.
void bindSealed(SqliteStatement& statement, int index, Session& session, const std::optional<std::string>& text)
{
    if (text)
        statement.bind(index, std::span<const uint8_t>(sealText(session, *text)));
    else
        statement.bindNull(index);
}

// Gives nullopt only for a NULL column. A text that cannot be opened with the key, or is not valid
// UTF-8 once opened, comes back empty, so a single such row does not end a listing.
std::optional<std::string> openCalendarText(Session& session, const SqliteStatement& row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    const std::optional<std::vector<uint8_t>> plain = Crypto::open(session.key(), row.blob(column));
    if (!plain)
        return std::string();
    std::string text(plain->begin(), plain->end());
    return ByteReader::isValidUtf8(text) ? text : std::string();
}
// Notes are sealed with the profile key too.
ContentsFile::Sealer notesSealer(Session& session)
{
    // The key is copied into both closures, so they do not rely on the Session reference after
    // this function returns.
    const Crypto::Key key = session.key();
    return {[key](std::span<const uint8_t> plain) { return Crypto::seal(key, plain); },
            [key](std::span<const uint8_t> box) { return Crypto::open(key, box); }, Crypto::kSealOverhead};
}
} // namespace

// Runs at the start of each locked block, since the statements that follow need an open session
// and existing tables. IF NOT EXISTS lets the calendar schema be executed repeatedly.
void CalendarBook::prepare(Session& session)
{
    session.requireOpen();
    session.db().exec(kCalendarSchema);
    ContentsFile::createTable(session.db(), kPartsTable);
}

// Call it with the session's mutex held and after prepare, because the query needs the table.
bool CalendarBook::exists(Session& session, const Uuid& id)
{
    SqliteStatement statement = session.db().prepare("SELECT 1 FROM calendar_entries WHERE id = ?1");
    statement.bind(1, id.toString());
    return statement.step();
}

void CalendarBook::requireValid(const Entry& entry)
{
    // Equal times pass, so an entry may have no length; between has a condition for that case.
    if (entry.end < entry.start)
        throw CallError::coreError("a calendar entry cannot end before it starts");
}

// The id in the given entry is ignored: a random one is drawn, stored and returned.
Uuid CalendarBook::add(Session& session, const Entry& entry)
{
    requireValid(entry);
    const Uuid id = Uuid::random();
    {
        std::lock_guard lock(session.mutex());
        prepare(session);
        // The row and its notes body are created in one transaction, so neither is left without
        // the other if a step throws.
        session.db().transaction([&] {
            SqliteStatement insert = session.db().prepare(
                "INSERT INTO calendar_entries(id, title, location, start, end_time) VALUES(?1, ?2, ?3, ?4, ?5)");
            insert.bind(1, id.toString());
            bindSealed(insert, 2, session, entry.title);
            bindSealed(insert, 3, session, entry.location);
            insert.bind(4, entry.start).bind(5, entry.end).run();
            ContentsFile::addBody(session.db(), kPartsTable, id.toString(), "notes.html", notesSealer(session));
        });
    }
    // By now the lock is released and the row committed, so a follower that reads the entries
    // again finds the new one.
    session.feed().publish(kTopic);
    return id;
}

void CalendarBook::edit(Session& session, const Entry& entry)
{
    requireValid(entry);
    {
        std::lock_guard lock(session.mutex());
        prepare(session);
        // An UPDATE that matches no row succeeds silently, so a missing entry has to be detected
        // first. The notes are not touched by an edit.
        if (!exists(session, entry.id))
            throw CallError::coreError("no such calendar entry");
        SqliteStatement update = session.db().prepare(
            "UPDATE calendar_entries SET title = ?2, location = ?3, start = ?4, end_time = ?5 WHERE id = ?1");
        update.bind(1, entry.id.toString());
        bindSealed(update, 2, session, entry.title);
        bindSealed(update, 3, session, entry.location);
        update.bind(4, entry.start).bind(5, entry.end).run();
    }
    session.feed().publish(kTopic);
}

// An id without an entry raises no error here: the DELETE matches nothing and the topic is still
// published.
void CalendarBook::remove(Session& session, const Uuid& id)
{
    {
        std::lock_guard lock(session.mutex());
        prepare(session);
        session.db().transaction([&] {
            session.db().prepare("DELETE FROM calendar_entries WHERE id = ?1").bind(1, id.toString()).run();
            ContentsFile::removeAll(session.db(), kPartsTable, id.toString());
        });
    }
    session.feed().publish(kTopic);
}

std::vector<CalendarBook::Entry> CalendarBook::between(Session& session, int64_t start, int64_t end)
{
    std::lock_guard lock(session.mutex());
    prepare(session);
    // Picks the entries that overlap the range, with end excluded. For 100 to 200, an entry from
    // 150 to 250 is in, while 50 to 100 and 200 to 250 are out. The second condition keeps a
    // zero-length entry at exactly 100, which end_time > ?1 alone would drop. Entries with equal
    // starts come in the order they were added.
    SqliteStatement statement = session.db().prepare(
        "SELECT id, title, location, start, end_time FROM calendar_entries WHERE start < ?2 AND "
        "(end_time > ?1 OR (end_time = start AND start >= ?1)) ORDER BY start, seq");
    statement.bind(1, start).bind(2, end);
    std::vector<Entry> entries;
    while (statement.step()) {
        entries.push_back({Uuid::parse(statement.text(0)).value_or(Uuid()),
                           openCalendarText(session, statement, 1).value_or(std::string()), openCalendarText(session, statement, 2),
                           statement.integer(3), statement.integer(4)});
    }
    return entries;
}

// Returns nullptr for an unknown id. Otherwise the file works on the session's own database and
// mutex, and the check it is given holds the shared pointer, which keeps the session alive.
std::shared_ptr<ContentsFile> CalendarBook::contents(const std::shared_ptr<Session>& session, const Uuid& id)
{
    {
        std::lock_guard lock(session->mutex());
        prepare(*session);
        if (!exists(*session, id))
            return nullptr;
    }
    // Runs under the session's lock (the file shares it).
    auto check = [session, id](bool) -> ContentsFile::Outcome {
        // The session may be closed or the entry removed after the file was handed out, so both
        // are tested again here; nullopt means there is no failure.
        session->requireOpen();
        if (!exists(*session, id))
            return ContentsFile::Failure{"notFound", "the calendar entry no longer exists"};
        return std::nullopt;
    };
    return std::make_shared<ContentsFile>(session, session->db(), session->mutex(), kPartsTable, id.toString(),
                                          notesSealer(*session), check);
}

} // namespace localcore
