#pragma once

#include "contact_data.h"
#include "sqlite_statement.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace localcore {

class Session;

// The contacts of a session, kept in the profile database in the order they
// were added. What a person shows (display name, aliases, fingerprint) comes
// from the service directory at the time the snapshot is made; what the user
// decides (nickname, favourite, muted) from the profile. Every change is
// published on the session's feed as "contacts" and "contact:<uid>".
class ContactBook {
public:
    // Filter indices: 1 favourites, 3 persons, 4 groups; 0 and 2 every contact.
    static constexpr int32_t kFilterCount = 5;

    static std::vector<Uuid> rows(Session& session, int32_t filter);
    // The contact, or the directory's user when it is no contact; nothing
    // when neither exists.
    static std::optional<ContactData> find(Session& session, const Uuid& uid);

    // Adds a user of the directory (again: keeps its place and settings and
    // remembers the aliases). Fails for the user's own identifier and for
    // identifiers the directory does not know.
    static void add(Session& session, const Uuid& uid, const std::vector<std::string>& aliases);
    // Benchmarks: `count` new directory users, added as contacts under their
    // user names in one transaction.
    static void addDirectoryUsers(Session& session, int64_t count);
    static void remove(Session& session, const Uuid& uid);
    // An empty or blank nickname clears it.
    static void setNickname(Session& session, const Uuid& uid, const std::optional<std::string>& nickname);
    static void setFavorite(Session& session, const Uuid& uid, bool favorite);
    static void setMuted(Session& session, const Uuid& uid, bool muted);

private:
    static void update(Session& session, const Uuid& uid, const char* assignment,
                       const std::function<void(SqliteStatement&)>& bind);
    static void publish(Session& session, const Uuid& uid);
};

} // namespace localcore
