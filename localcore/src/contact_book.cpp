/*
 * Stores a session's contacts as database rows and merges them with what the service and the group
 * directory know when a contact is read. Reads come in two steps: rows gives the identifiers in
 * order, find builds the full data for one of them. Single-contact changes write under the
 * session's mutex, leave that scope and then publish, so that streams following the topics read
 * the new state. Removal and the three settings share one update path, which treats a uid without
 * a row as an error.
 */
#include "contact_book.h"

#include "alias_rules.h"
#include "call_error.h"
#include "group_directory.h"
#include "json_value.h"
#include "session.h"

#include <algorithm>

namespace localcore {

namespace {

std::string encodeAliases(const std::vector<std::string>& aliases)
{
    JsonValue list = JsonValue::array();
    for (const std::string& alias : aliases)
        list.push(alias);
    return list.serialize();
}

// Entries that are not strings are skipped, so ["a", 1] gives only "a".
std::vector<std::string> decodeAliases(const std::string& text)
{
    std::vector<std::string> aliases;
    try {
        const JsonValue list = JsonValue::parse(text);
        for (const JsonValue& item : list.items()) {
            if (item.isString())
                aliases.push_back(item.asString());
        }
    } catch (const std::exception&) {
        // Unreadable aliases count as none.
    }
    return aliases;
}

} // namespace

std::vector<Uuid> ContactBook::rows(Session& session, int32_t filter)
{
    std::string sql = "SELECT uid FROM contacts";
    if (filter == 1)
        sql += " WHERE favorite = 1";
    else if (filter == 3)
        sql += " WHERE kind = 0";
    else if (filter == 4)
        sql += " WHERE kind = 1";
    // SQLite's rowid normally grows with each insert, which gives the order of adding; changing a
    // row's settings or aliases does not move it.
    sql += " ORDER BY rowid";
    std::vector<Uuid> uids;
    std::lock_guard lock(session.mutex());
    SqliteStatement select = session.db().prepare(sql);
    while (select.step()) {
        // A stored uid that does not parse is left out instead of failing the whole list.
        if (const std::optional<Uuid> uid = Uuid::parse(select.text(0)))
            uids.push_back(*uid);
    }
    // The groups of the account are its contacts too, after the others.
    if (filter != 1 && filter != 3) {
        for (const Uuid& group : GroupDirectory::of(session.sharedService())->groupsOf(session.account()))
            uids.push_back(group);
    }
    return uids;
}

// Looks in three places: a group known to the directory is answered at once, then the profile row
// supplies the user's own settings, then the service account supplies the public details. A user
// with an account but no row is still returned, with isContact left false.
std::optional<ContactData> ContactBook::find(Session& session, const Uuid& uid)
{
    if (std::optional<ContactData> group = GroupDirectory::contactOf(session, uid))
        return group;
    ContactData data;
    data.uid = uid;
    std::vector<std::string> storedAliases;
    {
        // The lock covers just the profile read; it is released before the service is asked for
        // the account.
        std::lock_guard lock(session.mutex());
        SqliteStatement select =
            session.db().cached("SELECT kind, aliases, nickname, favorite, muted FROM contacts WHERE uid = ?1");
        select.bind(1, uid.toString());
        if (select.step()) {
            data.isContact = true;
            // A stored kind other than Group is read as Person, so the enum holds one of its two
            // values.
            data.kind = select.integer(0) == ContactData::Group ? ContactData::Group : ContactData::Person;
            storedAliases = decodeAliases(select.text(1));
            data.nickname = select.optionalText(2);
            data.favorite = select.integer(3) != 0;
            data.muted = select.integer(4) != 0;
        }
    }
    const std::optional<ServiceAccount> account = session.service().account(uid);
    if (!account && !data.isContact)
        return std::nullopt;
    if (account) {
        data.display = account->display();
        data.aliases = account->aliases();
        data.mainAlias = account->mainAlias();
        data.fingerprint = account->fingerprint();
        data.sendMessageAllowed = true;
    } else {
        // Without an account the stored aliases stand in. With ["ann", "annie"] both the main
        // alias and the display are "ann"; with none, the main alias is empty and the display is
        // the uid text.
        data.aliases = storedAliases;
        data.mainAlias = storedAliases.empty() ? std::string() : storedAliases.front();
        data.display = data.mainAlias.empty() ? uid.toString() : data.mainAlias;
        data.sendMessageAllowed = data.kind == ContactData::Group;
    }
    return data;
}

// Both checks run before the database is touched, so a refused uid leaves no row and publishes
// nothing. For an existing row only the aliases column is rewritten, which is why its place,
// nickname and flags survive.
void ContactBook::add(Session& session, const Uuid& uid, const std::vector<std::string>& aliases)
{
    if (uid == session.account())
        throw CallError::coreError("the own account cannot be a contact");
    if (!session.service().account(uid))
        throw CallError::coreError("no user has this identifier");
    std::vector<std::string> normalized;
    for (const std::string& alias : aliases)
        normalized.push_back(AliasRules::normalize(alias));
    {
        std::lock_guard lock(session.mutex());
        SqliteStatement select = session.db().prepare("SELECT aliases FROM contacts WHERE uid = ?1");
        select.bind(1, uid.toString());
        if (select.step()) {
            std::vector<std::string> merged = decodeAliases(select.text(0));
            for (const std::string& alias : normalized) {
                // Stored aliases keep their order and new ones go to the end: [a, b] plus [b, c]
                // gives [a, b, c]. The first one matters, since find uses it as the main alias
                // when the service has no account.
                if (std::find(merged.begin(), merged.end(), alias) == merged.end())
                    merged.push_back(alias);
            }
            session.db()
                .prepare("UPDATE contacts SET aliases = ?1 WHERE uid = ?2")
                .bind(1, encodeAliases(merged))
                .bind(2, uid.toString())
                .run();
        } else {
            session.db()
                .prepare("INSERT INTO contacts(uid, kind, aliases) VALUES (?1, 0, ?2)")
                .bind(1, uid.toString())
                .bind(2, encodeAliases(normalized))
                .run();
        }
    }
    publish(session, uid);
}

void ContactBook::remove(Session& session, const Uuid& uid)
{
    // A null assignment makes update delete the row, and the null bind leaves the uid as the only
    // value to bind.
    update(session, uid, nullptr, nullptr);
}

void ContactBook::setNickname(Session& session, const Uuid& uid, const std::optional<std::string>& nickname)
{
    // all_of is true for an empty range, so an empty nickname counts as blank just as "  " does,
    // and both are stored as NULL. A nickname with other characters is stored as given, including
    // its outer spaces.
    const bool blank = !nickname || std::all_of(nickname->begin(), nickname->end(),
                                                [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    update(session, uid, "nickname = ?1", [&](SqliteStatement& s) {
        if (blank)
            s.bindNull(1);
        else
            s.bind(1, *nickname);
    });
}

void ContactBook::setFavorite(Session& session, const Uuid& uid, bool favorite)
{
    update(session, uid, "favorite = ?1", [favorite](SqliteStatement& s) { s.bind(1, int64_t(favorite ? 1 : 0)); });
}

void ContactBook::setMuted(Session& session, const Uuid& uid, bool muted)
{
    update(session, uid, "muted = ?1", [muted](SqliteStatement& s) { s.bind(1, int64_t(muted ? 1 : 0)); });
}

// Changes one contact's row (or removes it, without an assignment); a uid
// that is no contact fails.
void ContactBook::update(Session& session, const Uuid& uid, const char* assignment,
                         const std::function<void(SqliteStatement&)>& bind)
{
    {
        std::lock_guard lock(session.mutex());
        // The uid is ?2 in both statements, so one bind serves them; ?1 belongs to the assignment.
        // The assignment is pasted into the SQL text, so it must be a fixed fragment, with the
        // value passed through bind.
        SqliteStatement statement = session.db().prepare(
            assignment ? std::string("UPDATE contacts SET ") + assignment + " WHERE uid = ?2"
                       : std::string("DELETE FROM contacts WHERE uid = ?2"));
        if (bind)
            bind(statement);
        statement.bind(2, uid.toString()).run();
        // Read under the same lock as the statement, so the count belongs to it. SQLite counts
        // matched rows even if the value stays the same, so setting a flag twice is no error. The
        // throw comes before publish.
        if (session.db().changes() == 0)
            throw CallError::coreError("not a contact");
    }
    publish(session, uid);
}

void ContactBook::addDirectoryUsers(Session& session, int64_t count)
{
    // The random part keeps the user names of separate runs apart; within a run they differ by the
    // index added below.
    const std::string prefix = "bench" + Uuid::random().toString().substr(0, 8) + "u";
    const std::vector<Uuid> uids = session.service().addDirectoryUsers(prefix, count);
    {
        std::lock_guard lock(session.mutex());
        // One transaction spares a commit per row, which would dominate the time for large counts.
        // The alias index must follow the order of the returned uids, and a uid that already has a
        // row keeps it unchanged.
        session.db().transaction([&] {
            for (size_t i = 0; i < uids.size(); ++i) {
                session.db()
                    .prepare("INSERT OR IGNORE INTO contacts(uid, kind, aliases) VALUES (?1, 0, ?2)")
                    .bind(1, uids[i].toString())
                    .bind(2, encodeAliases({prefix + std::to_string(i)}))
                    .run();
            }
        });
    }
    // One list event covers the whole batch; no "contact:" topic is published for the single
    // users.
    session.feed().publish("contacts");
}

void ContactBook::publish(Session& session, const Uuid& uid)
{
    session.feed().publish("contacts");
    session.feed().publish("contact:" + uid.toString());
}

} // namespace localcore
