#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <tuple>

namespace mervanta {

// A stored calendar entry; its notes are part 0 of its contents file.
// `start` and `end` are instants: written whatever zone they carry, read
// back in UTC.
struct CalendarEntry {
    QUuid id;
    QString title;
    // Absent when there is no place.
    std::optional<QString> location;
    QDateTime start;
    QDateTime end;

    static constexpr const char* typeName = "CalendarEntry";
    static constexpr std::array fieldNames = {"id", "title", "location", "start", "end"};
    auto fields() { return std::tie(id, title, location, start, end); }
    auto fields() const { return std::tie(id, title, location, start, end); }
    friend bool operator==(const CalendarEntry&, const CalendarEntry&) = default;
};

} // namespace mervanta
