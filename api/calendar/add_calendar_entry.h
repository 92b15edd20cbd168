#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <tuple>

namespace mervanta {

// A new calendar entry, as addEntry stores it.
struct AddCalendarEntry {
    QString title;
    // Absent when there is no place.
    std::optional<QString> location;
    QDateTime start;
    QDateTime end;

    static constexpr const char* typeName = "AddCalendarEntry";
    static constexpr std::array fieldNames = {"title", "location", "start", "end"};
    auto fields() { return std::tie(title, location, start, end); }
    auto fields() const { return std::tie(title, location, start, end); }
    friend bool operator==(const AddCalendarEntry&, const AddCalendarEntry&) = default;
};

} // namespace mervanta
