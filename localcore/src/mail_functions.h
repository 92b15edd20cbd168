#pragma once

namespace localcore {

class Call;
class FunctionTable;

// The mail store: the session's getters 200 emailFolders (a live stream of
// folder list snapshots) and 218 writeOnlyEmailFolders, and the EmailFolders
// operations 62-77. A snapshot answers length and getByIndex from the moment
// it was made; the write-only store reads the list when asked.
class MailFunctions {
public:
    static void registerIn(FunctionTable& table);

private:
    static void emailFolders(Call& call);
    static void writeOnlyEmailFolders(Call& call);
    static void accessContents(Call& call);
    static void addFolder(Call& call);
    static void create(Call& call);
    static void editFields(Call& call);
    static void getByIndex(Call& call);
    static void getEmailById(Call& call);
    static void getEmailList(Call& call);
    static void getThreadById(Call& call);
    static void getThreadList(Call& call);
    static void length(Call& call);
    static void remove(Call& call);
    static void removeFolder(Call& call);
    static void renameFolder(Call& call);
    static void sendDraft(Call& call);
    static void setFolder(Call& call);
    static void setRead(Call& call);
};

} // namespace localcore
