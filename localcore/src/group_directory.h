#pragma once

#include "contact_data.h"
#include "session.h"
#include "sqlite_database.h"
#include "uuid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace localcore {

class Service;

// The groups of one service, kept in the service database (tables groups
// and group_members of service.db, through a connection of their own): name,
// picture and members with their permission (0 admin, 1 user), in the order
// they joined. The creator is the group's admin. Only admins change members,
// the name and the picture; anyone may leave. Every change is published on
// the service's feed as "group:<uid>", and the contact lists of the members'
// open sessions are told (the group is a contact of each member).
class GroupDirectory {
public:
    static constexpr int32_t kAdmin = 0;
    static constexpr int32_t kUser = 1;

    // GroupResult indices.
    enum Result : int32_t { Pending = 0, Success = 1, InvalidGroup = 2, NotAMember = 3, GroupSupportDisabled = 4 };

    struct Group {
        Uuid uid;
        std::string name;
        std::optional<Uuid> picture;
        std::vector<std::pair<Uuid, int32_t>> members;
    };

    // The text of the core error that answers a command the user has no
    // right to send.
    static constexpr const char* kNoRightText = "the user lacks the right to change this group";

    static std::shared_ptr<GroupDirectory> of(const std::shared_ptr<Service>& service);
    static std::string topic(const Uuid& group) { return "group:" + group.toString(); }

    explicit GroupDirectory(std::shared_ptr<Service> service);

    // The session's contact lists follow the groups of its account.
    void attach(const std::shared_ptr<Session>& session);

    std::optional<Group> find(const Uuid& group);
    std::vector<Uuid> groupsOf(const Uuid& account);
    std::vector<Uuid> memberUids(const Uuid& group);
    // Who may put items into the group's conversation: its members, and
    // for a minute those who just left or were removed, so that the line
    // telling of their leaving still reaches the others.
    std::vector<Uuid> participants(const Uuid& group);
    // The group as a contact of the session's account; nothing when the
    // identifier names no group.
    static std::optional<ContactData> contactOf(Session& session, const Uuid& group);

    // A new group with the creator as admin and the members as given.
    Uuid create(const Uuid& creator, const std::string& name, const std::vector<std::pair<Uuid, int32_t>>& members);
    // The commands answer invalidGroup for an unknown group and notAMember
    // when the actor is none; the ones that need an admin throw a core error
    // (kNoRightText) for anyone else, and change nothing.
    Result editMembers(const Uuid& actor, const Uuid& group, const std::vector<std::pair<Uuid, int32_t>>& additions,
                       const std::vector<Uuid>& removals);
    Result leave(const Uuid& actor, const Uuid& group);
    Result rename(const Uuid& actor, const Uuid& group, const std::string& name);
    Result setPicture(const Uuid& actor, const Uuid& group, const Uuid& picture);

private:
    std::optional<Group> findLocked(const Uuid& group);
    // invalidGroup, notAMember, or success when the actor may change it
    // (throws for a member without the right).
    Result checkLocked(const std::optional<Group>& group, const Uuid& actor, bool needsAdmin);
    // Checks the actor's right, runs the work in one transaction and tells
    // the members (and whom the work adds to `told`) of the change.
    Result change(const Uuid& actor, const Uuid& group, bool needsAdmin,
                  const std::function<void(std::vector<Uuid>& told)>& work);
    void changed(const Uuid& group, std::vector<Uuid> accounts);
    // Removes a member and notes when it left.
    void removeLocked(const Uuid& group, const Uuid& member, int64_t now);

    std::shared_ptr<Service> m_service;
    std::unique_ptr<SqliteDatabase> m_db;
    std::mutex m_mutex;
    std::map<std::string, std::weak_ptr<Session>> m_sessions;
};

} // namespace localcore
