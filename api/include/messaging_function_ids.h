/*
 * The functions of the core library, one row each: X(Type, Operation, Id, Kind).
 *
 * This is the one place where a function id is written. The bindings (api/)
 * call `fn::Type_Operation`, and the local core library registers its
 * handlers under the same names, so both sides take the id and the call kind
 * from this list. Kind is Sync (answered on the calling thread), Async (one
 * reply on a reply port) or Stream (items on a sink port, the sink last).
 * `Core, log` is the library's top-level log function.
 *
 * Plain C preprocessor, like the rest of the contract in messaging_abi.h.
 */
#ifndef MESSAGING_FUNCTION_IDS_H
#define MESSAGING_FUNCTION_IDS_H

/* Each user of the list passes its own X, which is expanded once per row. Operation may be a C++
   keyword, such as new, delete or export, so X should paste it into a longer name, as in
   EditMembers_new, or turn it into a string, not use it alone as an identifier. Ids rise from row
   to row but have gaps (12 is followed by 14), so an id can't be worked out from a row's position.
   Kind has to match the way the bindings call: EditMembers_new is Sync and goes through
   CoreCalls::sync, EditMembers_send is Stream and goes through CoreCalls::stream. */
#define MESSAGING_FUNCTIONS(X) \
    X(ApiEndpoint, resetPassword, 1, Stream)                \
    X(ApiEndpoint, signin, 2, Stream)                       \
    X(ApiEndpoint, signinWithToken, 3, Stream)              \
    X(ApiEndpoint, signup, 4, Stream)                       \
    X(App, aliasAvailability, 5, Sync)                      \
    X(App, clearData, 6, Sync)                              \
    X(App, extractLogs, 7, Stream)                          \
    X(App, getApiEndpoint, 8, Sync)                         \
    X(App, messaging, 9, Sync)                              \
    X(App, mutedVideoDevice, 10, Sync)                      \
    X(App, open, 11, Sync)                                  \
    X(App, signout, 12, Stream)                             \
    X(App, state, 14, Sync)                                 \
    X(App, versions, 15, Sync)                              \
    X(App, videoDevices, 16, Stream)                        \
    X(AttachmentProgressHub, observe, 18, Stream)           \
    X(AttachmentWorker, getStream, 23, Stream)              \
    X(AudioDevice, id, 25, Sync)                            \
    X(AudioDevice, kind, 26, Sync)                          \
    X(AudioDevice, name, 27, Sync)                          \
    X(CalendarList, accessContents, 28, Stream)             \
    X(CalendarList, addEntry, 29, Stream)                   \
    X(CalendarList, editEntry, 30, Stream)                  \
    X(CalendarList, getEntries, 31, Stream)                 \
    X(CalendarList, removeEntry, 33, Stream)                \
    X(ChangeName, new, 34, Sync)                            \
    X(ChangeName, send, 35, Stream)                         \
    X(ChangeProfilePicture, new, 36, Sync)                  \
    X(ChangeProfilePicture, send, 37, Stream)               \
    X(ChangeProfilePicture, setPicture, 38, Sync)           \
    X(ContactList, addContact, 39, Stream)                  \
    X(ContactList, get, 40, Stream)                         \
    X(ContactList, getByUid, 41, Stream)                    \
    X(ContactList, length, 42, Sync)                        \
    X(ContactList, thumbnailByUid, 43, Stream)              \
    X(ContactResolver, resolve, 44, Stream)                 \
    X(CreateGroup, addMember, 45, Sync)                     \
    X(CreateGroup, new, 46, Sync)                           \
    X(CreateGroup, send, 47, Stream)                        \
    X(EditMembers, addOrChange, 50, Sync)                   \
    X(EditMembers, new, 52, Sync)                           \
    X(EditMembers, remove, 53, Sync)                        \
    X(EditMembers, send, 54, Stream)                        \
    X(EmailFile, appendPart, 55, Stream)                    \
    X(EmailFile, appendPartBytes, 56, Stream)               \
    X(EmailFile, exportPart, 57, Stream)                    \
    X(EmailFile, parts, 58, Stream)                         \
    X(EmailFile, readPart, 59, Stream)                      \
    X(EmailFile, removePart, 60, Stream)                    \
    X(EmailFile, replacePart0Bytes, 61, Stream)             \
    X(EmailFolders, accessContents, 62, Stream)             \
    X(EmailFolders, addFolder, 63, Stream)                  \
    X(EmailFolders, create, 64, Stream)                     \
    X(EmailFolders, editFields, 65, Stream)                 \
    X(EmailFolders, getByIndex, 66, Sync)                   \
    X(EmailFolders, getEmailById, 67, Stream)               \
    X(EmailFolders, getEmailList, 68, Stream)               \
    X(EmailFolders, getThreadById, 69, Stream)              \
    X(EmailFolders, getThreadList, 70, Stream)              \
    X(EmailFolders, length, 71, Sync)                       \
    X(EmailFolders, remove, 72, Stream)                     \
    X(EmailFolders, removeFolder, 73, Stream)               \
    X(EmailFolders, renameFolder, 74, Stream)               \
    X(EmailFolders, sendDraft, 75, Stream)                  \
    X(EmailFolders, setFolder, 76, Stream)                  \
    X(EmailFolders, setRead, 77, Stream)                    \
    X(LeaveGroup, new, 79, Sync)                            \
    X(LeaveGroup, send, 80, Stream)                         \
    X(Members, get, 81, Sync)                               \
    X(Members, length, 83, Sync)                            \
    X(Online, getStream, 84, Stream)                        \
    X(PhoneState, answer, 86, Sync)                         \
    X(PhoneState, audioDevices, 87, Sync)                   \
    X(PhoneState, conferenceMembers, 89, Sync)              \
    X(PhoneState, currentAudioDevice, 90, Sync)             \
    X(PhoneState, hasCall, 91, Sync)                        \
    X(PhoneState, makeCall, 93, Sync)                       \
    X(PhoneState, reject, 94, Sync)                         \
    X(PhoneState, selectDevice, 95, Sync)                   \
    X(PhoneState, selectVideo, 96, Stream)                  \
    X(PhoneState, setMutedAudio, 97, Sync)                  \
    X(PhoneState, state, 98, Sync)                          \
    X(PlayerState, duration, 99, Sync)                      \
    X(PlayerState, ended, 100, Sync)                        \
    X(PlayerState, paused, 101, Sync)                       \
    X(PlayerState, position, 102, Sync)                     \
    X(PlayerState, seek, 104, Sync)                         \
    X(PlayerState, setPaused, 106, Sync)                    \
    X(Player, playAudio, 107, Stream)                       \
    X(Player, recordAudio, 108, Stream)                     \
    X(RecorderState, done, 110, Sync)                       \
    X(RecorderState, duration, 111, Sync)                   \
    X(RecorderState, finish, 112, Sync)                     \
    X(RenderWidget, size, 113, Stream)                      \
    X(RenderWidget, textureId, 114, Sync)                   \
    X(SettingsStorage, read, 115, Stream)                   \
    X(SettingsStorage, write, 117, Stream)                  \
    X(UserAliasAvailability, setAlias, 118, Sync)           \
    X(UserAliasAvailability, stream, 119, Stream)           \
    X(UserAliases, getCurrent, 120, Stream)                 \
    X(UserAliases, setEmail, 121, Stream)                   \
    X(UserAliases, setHandle, 122, Stream)                  \
    X(VideoDevice, id, 127, Sync)                           \
    X(VideoDevice, name, 128, Sync)                         \
    X(AppConfiguration, intoNative, 129, Sync)              \
    X(AttachmentList, export, 130, Stream)                  \
    X(AttachmentList, fileLength, 131, Sync)                \
    X(AttachmentList, getById, 133, Stream)                 \
    X(AttachmentList, length, 134, Async)                   \
    X(AttachmentList, readAll, 136, Stream)                 \
    X(AttachmentList, save, 138, Stream)                    \
    X(AttachmentList, saveBytes, 139, Stream)               \
    X(AttachmentList, saveImage, 140, Stream)               \
    X(AttachmentReady, setPaused, 142, Stream)              \
    X(AttachmentReady, thumbnail, 143, Stream)              \
    X(Contact, aliases, 149, Sync)                          \
    X(Contact, contactType, 151, Sync)                      \
    X(Contact, delete, 152, Stream)                         \
    X(Contact, display, 153, Sync)                          \
    X(Contact, favorite, 154, Sync)                         \
    X(Contact, fingerprint, 155, Sync)                      \
    X(Contact, mainAlias, 156, Sync)                        \
    X(Contact, members, 157, Stream)                        \
    X(Contact, muted, 158, Sync)                            \
    X(Contact, nickname, 159, Sync)                         \
    X(Contact, sendMessageAllowed, 161, Sync)               \
    X(Contact, setFavorite, 162, Stream)                    \
    X(Contact, setMuted, 163, Stream)                       \
    X(Contact, setNickname, 164, Stream)                    \
    X(Contact, uid, 166, Sync)                              \
    X(Conversation, clear, 168, Stream)                     \
    X(Conversation, editText, 169, Stream)                  \
    X(Conversation, forwardItem, 170, Stream)               \
    X(Conversation, get, 171, Sync)                         \
    X(Conversation, length, 173, Sync)                      \
    X(ConversationList, get, 174, Sync)                     \
    X(ConversationList, getByUid, 175, Stream)              \
    X(ConversationList, length, 176, Sync)                  \
    X(ConversationList, unreadTotal, 177, Sync)             \
    X(ConversationList, writeOnlyByUid, 178, Stream)        \
    X(Conversation, loadMore, 179, Stream)                  \
    X(Conversation, reactTo, 180, Stream)                   \
    X(Conversation, removeItem, 181, Stream)                \
    X(Conversation, removeMessage, 182, Stream)             \
    X(Conversation, sendAttachment, 183, Stream)            \
    X(Conversation, sendContact, 184, Stream)               \
    X(Conversation, sendText, 185, Stream)                  \
    X(Conversation, setHidden, 186, Stream)                 \
    X(Conversation, setLastReadForward, 188, Stream)        \
    X(Core, log, 192, Sync)                                 \
    X(Messaging, attachmentProgressHub, 194, Sync)          \
    X(Messaging, calendarList, 195, Sync)                   \
    X(Messaging, contactList, 196, Stream)                  \
    X(Messaging, contactResolver, 197, Sync)                \
    X(Messaging, conversationList, 198, Stream)             \
    X(Messaging, emailFolders, 200, Stream)                 \
    X(Messaging, groupManager, 202, Stream)                 \
    X(Messaging, online, 204, Sync)                         \
    X(Messaging, phone, 205, Stream)                        \
    X(Messaging, player, 206, Sync)                         \
    X(Messaging, settings, 207, Sync)                       \
    X(Messaging, startDownloadAttachmentWorker, 208, Sync)  \
    X(Messaging, startUploadAttachmentWorker, 209, Sync)    \
    X(Messaging, userAliases, 210, Sync)                    \
    X(Messaging, userContact, 211, Stream)                  \
    X(Messaging, videoCallView, 214, Stream)                \
    X(Messaging, writeOnlyAttachmentList, 215, Sync)        \
    X(Messaging, writeOnlyContactList, 216, Sync)           \
    X(Messaging, writeOnlyConversationList, 217, Sync)      \
    X(Messaging, writeOnlyEmailFolders, 218, Sync)          \
    X(Mimetype, isAudio, 221, Sync)                         \
    X(Mimetype, isImage, 222, Sync)                         \
    X(Mimetype, isVideo, 224, Sync)                         \
    X(Mimetype, main, 225, Sync)                            \
    X(Mimetype, new, 226, Sync)                             \
    X(Mimetype, sub, 227, Sync)                             \
    X(Mimetype, toString, 228, Sync)                        \
    X(SettingKey, new, 232, Sync)                           \
    X(SettingKey, withValue, 233, Sync)                     \
    X(Uid, parse, 235, Sync)                                \
    X(Uid, toString, 236, Sync)                             \
    X(UserContact, aliases, 237, Sync)                      \
    X(UserContact, certificate, 238, Sync)                  \
    X(UserContact, mainAlias, 239, Sync)                    \
    X(UserContact, profile, 240, Sync)                      \
    X(UserContact, setProfile, 241, Stream)                 \
    X(UserContact, uid, 242, Sync)                         

/*
 * Functions that only the local stand-in core library answers, for tests and
 * benchmarks: echo the arguments back, play a scripted stream, make and take
 * handles of any type, count on a stream and fill a conversation.
 */
#define MESSAGING_TEST_FUNCTIONS(X) \
    X(Test, echo, 60001, Sync)              \
    X(Test, streamScript, 60002, Stream)    \
    X(Test, asyncEcho, 60003, Async)        \
    X(Test, makeHandle, 60004, Sync)        \
    X(Test, takeHandle, 60005, Sync)        \
    X(Test, streamCounter, 60006, Stream)   \
    X(Test, fillConversation, 60020, Sync)  \
    X(Test, addDirectoryContacts, 60021, Sync)

#endif /* MESSAGING_FUNCTION_IDS_H */
