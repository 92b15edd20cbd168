#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The calendar: the session's getter 195 calendarList and the CalendarList
// operations 28 accessContents, 29 addEntry, 30 editEntry, 31 getEntries
// (live: the entries of a range now and after every change; each range its
// own stream) and 33 removeEntry.
class CalendarFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void calendarList(Call& call);
    static void accessContents(Call& call);
    static void addEntry(Call& call);
    static void editEntry(Call& call);
    static void getEntries(Call& call);
    static void removeEntry(Call& call);
};

} // namespace localcore
