/*
 * Stores a service's groups, members and departures in SQLite and tells the sessions concerned
 * after each change. Commands on an existing group go through change, which checks the actor and
 * writes in one transaction under m_mutex, then calls changed once the mutex is free. m_mutex
 * guards the connection and m_sessions and is not recursive: methods ending in Locked expect it
 * held, while find, memberUids and changed take it themselves and must be called without it.
 */
#include "group_directory.h"

#include "call_error.h"
#include "core_paths.h"
#include "service.h"
#include "wall_clock.h"

#include <algorithm>
#include <chrono>

namespace localcore {

namespace {

// IF NOT EXISTS keeps the tables of an earlier run. group_members allows one row per group and
// member, which the conflict clauses in create and editMembers rely on; group_departures has no
// key, so leaving twice gives two rows.
constexpr const char* kGroupSchema = R"(
CREATE TABLE IF NOT EXISTS groups(
    uid TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    picture_id TEXT,
    created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS group_members(
    group_uid TEXT NOT NULL REFERENCES groups(uid),
    member_uid TEXT NOT NULL,
    permission INTEGER NOT NULL,
    joined INTEGER NOT NULL,
    PRIMARY KEY(group_uid, member_uid));
CREATE TABLE IF NOT EXISTS group_departures(
    group_uid TEXT NOT NULL,
    member_uid TEXT NOT NULL,
    left_at INTEGER NOT NULL);
)";

// How long one who left may still be the sender of the group's items.
constexpr int64_t kDepartureGraceMicros = 60'000'000;

std::mutex s_directoriesMutex;
// Services live as long as the process, and so do their directories: never
// freed, since the workers use them until the library's exit handler stops
// them, after the destructors of this file's statics would have run.
auto* s_directories = new std::map<const Service*, std::shared_ptr<GroupDirectory>>;

} // namespace

// The lock is held while a new directory opens its database, so two threads asking at once get the
// same one. If the constructor throws, the slot stays empty and the next call tries again. The
// directory owns a reference to its service, so the pointer used as key stays valid.
std::shared_ptr<GroupDirectory> GroupDirectory::of(const std::shared_ptr<Service>& service)
{
    std::lock_guard lock(s_directoriesMutex);
    std::shared_ptr<GroupDirectory>& slot = (*s_directories)[service.get()];
    if (!slot)
        slot = std::make_shared<GroupDirectory>(service);
    return slot;
}

GroupDirectory::GroupDirectory(std::shared_ptr<Service> service) : m_service(std::move(service))
{
    m_db = SqliteDatabase::open(CorePaths::serviceRootDir() / m_service->address().folderName() / "service.db", true);
    m_db->exec(kGroupSchema);
}

// Keeps one session per account, a later one replacing the earlier. The pointer is weak, so being
// attached does not keep a session alive; changed skips those that are gone or closed.
void GroupDirectory::attach(const std::shared_ptr<Session>& session)
{
    std::lock_guard lock(m_mutex);
    m_sessions[session->account().toString()] = session;
}

std::optional<GroupDirectory::Group> GroupDirectory::find(const Uuid& group)
{
    std::lock_guard lock(m_mutex);
    return findLocked(group);
}

// Needs m_mutex held. A stored picture or member id that does not parse is left out instead of
// failing the whole read.
std::optional<GroupDirectory::Group> GroupDirectory::findLocked(const Uuid& uid)
{
    SqliteStatement select = m_db->cached("SELECT name, picture_id FROM groups WHERE uid = ?1");
    select.bind(1, uid.toString());
    if (!select.step())
        return std::nullopt;
    Group group;
    group.uid = uid;
    group.name = select.text(0);
    if (const std::optional<std::string> picture = select.optionalText(1))
        group.picture = Uuid::parse(*picture);
    // Members added by one command share the same joined time, so rowid settles their order.
    SqliteStatement members = m_db->cached(
        "SELECT member_uid, permission FROM group_members WHERE group_uid = ?1 ORDER BY joined, rowid");
    members.bind(1, uid.toString());
    while (members.step()) {
        if (const std::optional<Uuid> member = Uuid::parse(members.text(0)))
            group.members.emplace_back(*member, static_cast<int32_t>(members.integer(1)));
    }
    return group;
}

std::vector<Uuid> GroupDirectory::groupsOf(const Uuid& account)
{
    std::lock_guard lock(m_mutex);
    std::vector<Uuid> groups;
    SqliteStatement select = m_db->prepare(
        "SELECT group_uid FROM group_members WHERE member_uid = ?1 ORDER BY joined, rowid");
    select.bind(1, account.toString());
    while (select.step()) {
        if (const std::optional<Uuid> group = Uuid::parse(select.text(0)))
            groups.push_back(*group);
    }
    return groups;
}

std::vector<Uuid> GroupDirectory::memberUids(const Uuid& group)
{
    std::vector<Uuid> uids;
    if (const std::optional<Group> found = find(group)) {
        for (const auto& [uid, permission] : found->members)
            uids.push_back(uid);
    }
    return uids;
}

std::vector<Uuid> GroupDirectory::participants(const Uuid& group)
{
    // memberUids locks m_mutex itself, so it has to run before the lock below is taken.
    std::vector<Uuid> uids = memberUids(group);
    std::lock_guard lock(m_mutex);
    SqliteStatement select =
        m_db->prepare("SELECT member_uid FROM group_departures WHERE group_uid = ?1 AND left_at >= ?2");
    // One who left at 100,000,000 is still included at 160,000,000, as 160,000,000 - 60,000,000 =
    // 100,000,000, but not a microsecond later. One who left and rejoined within that time is
    // listed twice.
    select.bind(1, group.toString()).bind(2, nowMicros() - kDepartureGraceMicros);
    while (select.step()) {
        if (const std::optional<Uuid> member = Uuid::parse(select.text(0)))
            uids.push_back(*member);
    }
    return uids;
}

// Answers for any existing group, even when the account is not in it; isContact and
// sendMessageAllowed are then false.
std::optional<ContactData> GroupDirectory::contactOf(Session& session, const Uuid& uid)
{
    const std::optional<Group> group = of(session.sharedService())->find(uid);
    if (!group)
        return std::nullopt;
    ContactData data;
    data.uid = uid;
    data.kind = ContactData::Group;
    data.display = group->name;
    data.mainAlias = group->name;
    data.members = group->members;
    data.isContact = std::any_of(group->members.begin(), group->members.end(),
                                 [&session](const auto& member) { return member.first == session.account(); });
    data.sendMessageAllowed = data.isContact;
    return data;
}

Uuid GroupDirectory::create(const Uuid& creator, const std::string& name,
                            const std::vector<std::pair<Uuid, int32_t>>& members)
{
    const Uuid uid = Uuid::random();
    std::vector<Uuid> accounts{creator};
    {
        // This block releases the mutex before changed locks it again.
        std::lock_guard lock(m_mutex);
        m_db->transaction([&] {
            const int64_t now = nowMicros();
            m_db->prepare("INSERT INTO groups(uid, name, created_at) VALUES (?1, ?2, ?3)")
                .bind(1, uid.toString())
                .bind(2, name)
                .bind(3, now)
                .run();
            const auto add = [&](const Uuid& member, int32_t permission) {
                m_db->prepare("INSERT OR IGNORE INTO group_members(group_uid, member_uid, permission, joined) "
                              "VALUES (?1, ?2, ?3, ?4)")
                    .bind(1, uid.toString())
                    .bind(2, member.toString())
                    .bind(3, int64_t(permission))
                    .bind(4, now)
                    .run();
            };
            // The creator goes in first because INSERT OR IGNORE keeps the first row: a creator
            // also listed in members as user (1) stays admin (0), and a member listed twice keeps
            // the first permission.
            add(creator, kAdmin);
            for (const auto& [member, permission] : members) {
                add(member, permission);
                accounts.push_back(member);
            }
        });
    }
    changed(uid, accounts);
    return uid;
}

// Tests in order: unknown group, actor not a member, actor without the admin right. The last is
// thrown, not returned, so change is left before any write.
GroupDirectory::Result GroupDirectory::checkLocked(const std::optional<Group>& group, const Uuid& actor,
                                                   bool needsAdmin)
{
    if (!group)
        return InvalidGroup;
    const auto member = std::find_if(group->members.begin(), group->members.end(),
                                     [&actor](const auto& entry) { return entry.first == actor; });
    if (member == group->members.end())
        return NotAMember;
    if (needsAdmin && member->second != kAdmin)
        throw CallError::coreError(kNoRightText);
    return Success;
}

// Check and write share one lock, so no other command on this directory can alter the group
// between them. If the work throws, the exception passes through and nobody is told.
GroupDirectory::Result GroupDirectory::change(const Uuid& actor, const Uuid& uid, bool needsAdmin,
                                              const std::function<void(std::vector<Uuid>& told)>& work)
{
    std::vector<Uuid> told;
    {
        std::lock_guard lock(m_mutex);
        const std::optional<Group> group = findLocked(uid);
        if (const Result result = checkLocked(group, actor, needsAdmin); result != Success)
            return result;
        // Collected before the work runs, so members it removes are told as well.
        for (const auto& [member, permission] : group->members)
            told.push_back(member);
        m_db->transaction([&] { work(told); });
    }
    changed(uid, told);
    return Success;
}

GroupDirectory::Result GroupDirectory::editMembers(const Uuid& actor, const Uuid& uid,
                                                   const std::vector<std::pair<Uuid, int32_t>>& additions,
                                                   const std::vector<Uuid>& removals)
{
    return change(actor, uid, true, [&](std::vector<Uuid>& told) {
        const int64_t now = nowMicros();
        // An existing member only gets the new permission and keeps its joined time, hence its
        // place in the order. For a member listed twice the last permission counts.
        for (const auto& [member, permission] : additions) {
            m_db->prepare("INSERT INTO group_members(group_uid, member_uid, permission, joined) "
                          "VALUES (?1, ?2, ?3, ?4) ON CONFLICT(group_uid, member_uid) "
                          "DO UPDATE SET permission = excluded.permission")
                .bind(1, uid.toString())
                .bind(2, member.toString())
                .bind(3, int64_t(permission))
                .bind(4, now)
                .run();
            told.push_back(member);
        }
        // Removals come after additions, so a member in both lists ends up outside the group.
        for (const Uuid& member : removals)
            removeLocked(uid, member, now);
    });
}

void GroupDirectory::removeLocked(const Uuid& group, const Uuid& member, int64_t now)
{
    m_db->prepare("DELETE FROM group_members WHERE group_uid = ?1 AND member_uid = ?2")
        .bind(1, group.toString())
        .bind(2, member.toString())
        .run();
    // Without a deleted row there is no departure to note; otherwise removing a stranger would let
    // participants count them for the grace time.
    if (m_db->changes() == 0)
        return;
    m_db->prepare("INSERT INTO group_departures(group_uid, member_uid, left_at) VALUES (?1, ?2, ?3)")
        .bind(1, group.toString())
        .bind(2, member.toString())
        .bind(3, now)
        .run();
}

GroupDirectory::Result GroupDirectory::leave(const Uuid& actor, const Uuid& uid)
{
    return change(actor, uid, false, [&](std::vector<Uuid>&) { removeLocked(uid, actor, nowMicros()); });
}

GroupDirectory::Result GroupDirectory::rename(const Uuid& actor, const Uuid& uid, const std::string& name)
{
    return change(actor, uid, true, [&](std::vector<Uuid>&) {
        m_db->prepare("UPDATE groups SET name = ?1 WHERE uid = ?2").bind(1, name).bind(2, uid.toString()).run();
    });
}

GroupDirectory::Result GroupDirectory::setPicture(const Uuid& actor, const Uuid& uid, const Uuid& picture)
{
    return change(actor, uid, true, [&](std::vector<Uuid>&) {
        m_db->prepare("UPDATE groups SET picture_id = ?1 WHERE uid = ?2")
            .bind(1, picture.toString())
            .bind(2, uid.toString())
            .run();
    });
}

// Picks the open sessions under the mutex but publishes after releasing it, so no feed is called
// with the directory locked. Accounts without an attached session are skipped.
void GroupDirectory::changed(const Uuid& group, std::vector<Uuid> accounts)
{
    std::vector<std::shared_ptr<Session>> sessions;
    {
        std::lock_guard lock(m_mutex);
        for (const Uuid& account : accounts) {
            const auto found = m_sessions.find(account.toString());
            if (found == m_sessions.end())
                continue;
            if (std::shared_ptr<Session> session = found->second.lock(); session && !session->isClosed())
                sessions.push_back(std::move(session));
        }
    }
    m_service->feed().publish(topic(group));
    for (const std::shared_ptr<Session>& session : sessions) {
        session->feed().publish("contacts");
        session->feed().publish("contact:" + group.toString());
    }
}

} // namespace localcore
