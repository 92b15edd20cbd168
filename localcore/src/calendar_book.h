#pragma once

#include "contents_file.h"
#include "uuid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace localcore {

class Session;

// The calendar entries of a session, kept in the profile database with each
// entry's notes in its contents file (part 0). Times are instants in
// microseconds since the Unix epoch. Every change is published on the
// session's feed as "calendar".
class CalendarBook {
public:
    static constexpr const char* kTopic = "calendar";
    static constexpr const char* kPartsTable = "calendar_parts";

    struct Entry {
        Uuid id;
        std::string title;
        std::optional<std::string> location;
        int64_t start = 0;
        int64_t end = 0;
    };

    // Stores the entry under a new id (the entry's own id is not read) with
    // empty notes. An entry that ends before it starts is refused.
    static Uuid add(Session& session, const Entry& entry);
    // Every field of the stored entry with that id; an unknown id fails.
    static void edit(Session& session, const Entry& entry);
    // Gone with its notes; an unknown id changes nothing.
    static void remove(Session& session, const Uuid& id);
    // The entries that overlap [start, end), an entry without length when it
    // lies inside; earliest first.
    static std::vector<Entry> between(Session& session, int64_t start, int64_t end);
    // The entry's contents file; null when there is no such entry.
    static std::shared_ptr<ContentsFile> contents(const std::shared_ptr<Session>& session, const Uuid& id);

private:
    static void prepare(Session& session);
    static bool exists(Session& session, const Uuid& id);
    static void requireValid(const Entry& entry);
};

} // namespace localcore
