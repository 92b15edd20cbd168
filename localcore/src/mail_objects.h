#pragma once

#include "contents_file.h"
#include "mail_folders_state.h"
#include "session.h"
#include "state_object.h"

namespace localcore {

// The handle objects of mail, contents files and the calendar.
using EmailFoldersObject = StateObject<HandleType::EmailFolders, MailFoldersState>;
using EmailFileObject = StateObject<HandleType::EmailFile, ContentsFile>;
using CalendarListObject = StateObject<HandleType::CalendarList, Session>;

} // namespace localcore
