#pragma once

namespace localcore {

class Call;
class FunctionTable;

// A contact list (a snapshot of one filter, or the session's write-only
// list): 39 addContact, 40 get (live contact of a row), 41 getByUid (live,
// contacts and directory users alike), 42 length, 43 thumbnailByUid (live).
class ContactListFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void addContact(Call& call);
    static void get(Call& call);
    static void getByUid(Call& call);
    static void length(Call& call);
    static void thumbnailByUid(Call& call);
    // Test function: adds a number of new directory users as contacts.
    static void addDirectoryContacts(Call& call);
};

} // namespace localcore
