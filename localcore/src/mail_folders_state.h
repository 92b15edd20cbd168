#pragma once

#include "mail_database.h"
#include "session.h"

#include <memory>
#include <optional>
#include <vector>

namespace localcore {

// What an EmailFolders handle stands for: a snapshot of the folder list
// (items of the folder stream) or, without entries, the write-only store,
// whose list is read when asked.
struct MailFoldersState {
    std::shared_ptr<Session> session;
    std::optional<std::vector<MailDatabase::FolderEntry>> entries;
};

} // namespace localcore
