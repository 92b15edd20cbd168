/*
 * Decodes the mail calls that arrive over the wire, runs each on the MailDatabase of the caller's
 * session and encodes the result. A handler reads its arguments first, in wire order, and copies
 * them into the work it hands on, since that work runs without the Call. From there an answer
 * takes one of three paths: straight into the call's result, through a stream that gives one item
 * or one Done, or through a live list that is written anew after each change to the account's
 * mail. The handle's MailFoldersState links the calls: it carries the session and, for a snapshot,
 * the folder list as it stood.
 */
#include "mail_functions.h"
#include "mail_database.h"

#include "call.h"
#include "command_stream.h"
#include "contents_file_functions.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"
#include "mail_objects.h"
#include "one_item_stream.h"

namespace localcore {

namespace {

// An EmailFolderTag names where setFolder moves a mail.
enum TagVariant : int32_t { TagArchived = 0, TagTrash = 1, TagOther = 2, kTagVariants = 3 };
// A Uid or UUID on the wire: a count and 16 bytes at least.
constexpr size_t kUuidSize = 20;
// About what a mail with one recipient and a short subject takes on the
// wire, to make room for a list at once.
constexpr size_t kMailWireEstimate = 160;

// What one piece of work needs, gathered when it starts. The shared pointers hold the session and
// the store for as long as the work runs.
struct Target {
    std::shared_ptr<Session> session;
    std::shared_ptr<MailDatabase> store;
    Uuid account;
};

// The store behind an EmailFolders handle, for work on the stream's queue.
Target open(const std::shared_ptr<MailFoldersState>& state)
{
    // Tested when the work runs, not when the call came in: the session may have been closed in
    // between.
    state->session->requireOpen();
    return {state->session, MailDatabase::of(*state->session), state->session->account()};
}

// A snapshot's entries are returned before the session is looked at, so length and getByIndex on
// one snapshot agree with each other. Without entries each call reads the store again, so a folder
// added between length and getByIndex shows up in the second.
std::vector<MailDatabase::FolderEntry> entriesOf(const MailFoldersState& state)
{
    if (state.entries)
        return *state.entries;
    state.session->requireOpen();
    return MailDatabase::of(*state.session)->folders(state.session->account());
}

std::vector<Uuid> readUids(ByteReader& args)
{
    // kUuidSize is the least one entry takes: 16 bytes and the count before them, so three uids
    // fill at least 60 bytes. An empty list gives an empty vector; order and duplicates are passed
    // on as they came.
    const size_t count = args.readListCount(kUuidSize);
    std::vector<Uuid> uids;
    for (size_t i = 0; i < count; ++i)
        uids.emplace_back(args.readUuid());
    return uids;
}

// Id, date, number of mails, then the mails in the order given. The overload for ThreadView writes
// the same layout, so a change to one belongs in the other as well.
void writeThread(ByteWriter& item, const MailDatabase::Thread& thread)
{
    item.writeUuid(thread.id.bytes());
    item.writeDateTime(thread.date);
    item.writeListCount(thread.mails.size());
    for (const MailRecord& mail : thread.mails)
        mail.write(item);
}

// The mails are pointers into the Listing's `all`, so the caller has to keep the Listing until
// this returns.
void writeThread(ByteWriter& item, const MailDatabase::Listing::ThreadView& thread)
{
    item.writeUuid(thread.id.bytes());
    item.writeDateTime(thread.date);
    item.writeListCount(thread.mails.size());
    for (const MailRecord* mail : thread.mails)
        mail->write(item);
}

// A live list of a folder: emitted now and after every change of the
// account's mail.
void followFolder(Call& call, std::function<void(MailDatabase&, const Uuid&, const MailFolder&, ByteWriter&)> write)
{
    // Read once, here, because the callback below runs again for later changes, when the call's
    // arguments are no longer at hand. Only the session is taken from the state: the list comes
    // from the store even when the handle is a snapshot.
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const MailFolder folder = MailFolder::read(call.args());
    const std::shared_ptr<Session> session = state->session;
    session->follow(call.sink(), {}, {MailDatabase::topic(session->account())},
                    [session, folder, write](StreamSink& sink) {
                        // A change can still arrive after the session was closed; that run posts
                        // neither an item nor an error.
                        if (session->isClosed())
                            return;
                        // Built apart from the sink and posted only when complete. If the store
                        // throws halfway, the part written so far is dropped and the error goes
                        // out in its place.
                        ByteWriter item = StreamSink::item();
                        try {
                            write(*MailDatabase::of(*session), session->account(), folder, item);
                        } catch (const std::exception& e) {
                            sink.postError(e.what());
                            return;
                        }
                        sink.postItem(item);
                    });
}

// A command on the store that answers one Done.
void mailCommand(Call& call, const std::shared_ptr<MailFoldersState>& state, std::function<void(const Target&)> work)
{
    // The store is opened inside the work, so a closed session fails there and not in the handler
    // that queued it.
    CommandStream::run(call, [state, work = std::move(work)] { work(open(state)); });
}

// A one-item answer from the store.
void answer(Call& call, const std::shared_ptr<MailFoldersState>& state,
            std::function<void(const Target&, ByteWriter&)> work)
{
    // open() finishes before the work gets the item, so a closed session fails with nothing
    // written.
    OneItemStream::run(call, [state, work = std::move(work)](ByteWriter& item) { work(open(state), item); });
}

} // namespace

// Ties each function id to its handler. The handlers are private, so their addresses have to be
// taken in a member such as this one.
void MailFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Messaging_emailFolders, &MailFunctions::emailFolders},
        {fn::Messaging_writeOnlyEmailFolders, &MailFunctions::writeOnlyEmailFolders},
        {fn::EmailFolders_accessContents, &MailFunctions::accessContents},
        {fn::EmailFolders_addFolder, &MailFunctions::addFolder},
        {fn::EmailFolders_create, &MailFunctions::create},
        {fn::EmailFolders_editFields, &MailFunctions::editFields},
        {fn::EmailFolders_getByIndex, &MailFunctions::getByIndex},
        {fn::EmailFolders_getEmailById, &MailFunctions::getEmailById},
        {fn::EmailFolders_getEmailList, &MailFunctions::getEmailList},
        {fn::EmailFolders_getThreadById, &MailFunctions::getThreadById},
        {fn::EmailFolders_getThreadList, &MailFunctions::getThreadList},
        {fn::EmailFolders_length, &MailFunctions::length},
        {fn::EmailFolders_remove, &MailFunctions::remove},
        {fn::EmailFolders_removeFolder, &MailFunctions::removeFolder},
        {fn::EmailFolders_renameFolder, &MailFunctions::renameFolder},
        {fn::EmailFolders_sendDraft, &MailFunctions::sendDraft},
        {fn::EmailFolders_setFolder, &MailFunctions::setFolder},
        {fn::EmailFolders_setRead, &MailFunctions::setRead},
    });
}

// Each change makes a new state and a new handle, and handles given out earlier keep the list they
// were made with. The callback holds the core by reference, so the core has to outlive it.
void MailFunctions::emailFolders(Call& call)
{
    const std::shared_ptr<Session> session = MessagingObject::readState(call);
    Core& core = call.core();
    session->follow(call.sink(), {}, {MailDatabase::topic(session->account())}, [&core, session](StreamSink& sink) {
        if (session->isClosed())
            return;
        auto snapshot = std::make_shared<MailFoldersState>(MailFoldersState{session, std::nullopt});
        try {
            // On failure the handle must not be posted: with its entries still unset it would act
            // as the write-only store instead of a snapshot.
            snapshot->entries = MailDatabase::of(*session)->folders(session->account());
        } catch (const std::exception& e) {
            sink.postError(e.what());
            return;
        }
        EmailFoldersObject::postNew(core, sink, snapshot);
    });
}

void MailFunctions::writeOnlyEmailFolders(Call& call)
{
    const std::shared_ptr<Session> session = MessagingObject::readState(call);
    // No queued work follows that would test this, so it is done before the handle is made.
    session->requireOpen();
    EmailFoldersObject::writeNew(call, std::make_shared<MailFoldersState>(MailFoldersState{session, std::nullopt}));
}

void MailFunctions::accessContents(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const Uuid id(call.args().readUuid());
    // The lookup takes the session where the other operations take the account. An id the account
    // does not have gives null, which is passed on as the answer.
    ContentsFileFunctions::answerContents(call, [state, id] {
        const Target target = open(state);
        return target.store->contents(target.session, id);
    });
}

void MailFunctions::addFolder(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const std::string name = call.args().readText();
    mailCommand(call, state, [name](const Target& t) { t.store->addFolder(t.account, name); });
}

void MailFunctions::create(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    std::optional<Uuid> thread;
    // The thread's id follows only when the flag says so; reading it regardless would eat into the
    // subject.
    if (call.args().readOptionPresent())
        thread = Uuid(call.args().readUuid());
    const std::string subject = call.args().readText();
    answer(call, state, [thread, subject](const Target& t, ByteWriter& item) {
        item.writeUuid(t.store->create(t.account, thread, subject).bytes());
    });
}

void MailFunctions::editFields(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const Uuid id(call.args().readUuid());
    MailDatabase::Fields fields;
    fields.sender = Uuid(call.args().readUuid());
    // The three lists look alike on the wire, and only their order tells them apart. Swapping two
    // would still decode, but could show blind copy recipients to everyone.
    fields.to = readUids(call.args());
    fields.cc = readUids(call.args());
    fields.bcc = readUids(call.args());
    fields.subject = call.args().readText();
    mailCommand(call, state, [id, fields](const Target& t) { t.store->editFields(t.account, id, fields); });
}

void MailFunctions::getByIndex(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const int64_t index = call.args().readI64();
    const std::vector<MailDatabase::FolderEntry> entries = entriesOf(*state);
    // With six entries, 0 to 5 are present, while 6 and -1 answer an absent option and no error.
    const bool present = index >= 0 && static_cast<uint64_t>(index) < entries.size();
    call.result().writeOptionPresent(present);
    if (!present)
        return;
    const MailDatabase::FolderEntry& entry = entries[static_cast<size_t>(index)];
    entry.folder.write(call.result());
    // Unread first, then the total. Both are plain 64-bit numbers, so a swap would go unnoticed in
    // decoding.
    call.result().writeU64(entry.count);
    call.result().writeU64(entry.secondCount);
}

void MailFunctions::getEmailById(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const Uuid id(call.args().readUuid());
    answer(call, state, [id](const Target& t, ByteWriter& item) {
        const std::optional<MailRecord> mail = t.store->mail(t.account, id);
        // An unknown id is an ordinary answer here, an absent option, unlike getThreadById, which
        // fails.
        item.writeOptionPresent(mail.has_value());
        if (mail)
            mail->write(item);
    });
}

void MailFunctions::getEmailList(Call& call)
{
    followFolder(call, [](MailDatabase& store, const Uuid& account, const MailFolder& folder, ByteWriter& item) {
        const MailDatabase::Listing listing = store.mailListing(account, folder);
        // Room only, not a limit: 100 mails reserve 16000 bytes, and longer ones still fit by
        // growing the buffer.
        item.reserveMore(listing.mails.size() * kMailWireEstimate);
        item.writeListCount(listing.mails.size());
        for (const MailRecord* mail : listing.mails)
            mail->write(item);
    });
}

void MailFunctions::getThreadById(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const Uuid id(call.args().readUuid());
    answer(call, state, [id](const Target& t, ByteWriter& item) {
        const std::optional<MailDatabase::Thread> thread = t.store->thread(t.account, id);
        // The answer has no presence flag, so a missing thread can only be told as an error. It is
        // thrown before anything is written.
        if (!thread)
            throw CallError::coreError("no such thread");
        writeThread(item, *thread);
    });
}

void MailFunctions::getThreadList(Call& call)
{
    followFolder(call, [](MailDatabase& store, const Uuid& account, const MailFolder& folder, ByteWriter& item) {
        const MailDatabase::Listing listing = store.threadListing(account, folder);
        size_t mails = 0;
        for (const MailDatabase::Listing::ThreadView& thread : listing.threads)
            mails += thread.mails.size();
        // 32 bytes for each thread's own fields plus the estimate for each mail: 10 threads of 3
        // mails reserve 320 + 4800 = 5120 bytes.
        item.reserveMore(listing.threads.size() * 32 + mails * kMailWireEstimate);
        item.writeListCount(listing.threads.size());
        for (const MailDatabase::Listing::ThreadView& thread : listing.threads)
            writeThread(item, thread);
    });
}

// Signed like the index of getByIndex, whose valid values run from 0 to one less than this.
void MailFunctions::length(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    call.result().writeI64(static_cast<int64_t>(entriesOf(*state).size()));
}

void MailFunctions::remove(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const Uuid id(call.args().readUuid());
    mailCommand(call, state, [id](const Target& t) { t.store->remove(t.account, id); });
}

void MailFunctions::removeFolder(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const std::string name = call.args().readText();
    mailCommand(call, state, [name](const Target& t) { t.store->removeFolder(t.account, name); });
}

void MailFunctions::renameFolder(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const std::string oldName = call.args().readText();
    const std::string newName = call.args().readText();
    // Answers an item instead of a bare Done because the caller has to learn of a false, which
    // means the new name is taken.
    answer(call, state, [oldName, newName](const Target& t, ByteWriter& item) {
        item.writeBool(t.store->renameFolder(t.account, oldName, newName));
    });
}

void MailFunctions::sendDraft(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const Uuid id(call.args().readUuid());
    mailCommand(call, state, [id](const Target& t) { t.store->send(t.account, id); });
}

void MailFunctions::setFolder(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const Uuid id(call.args().readUuid());
    // Left empty when the caller names no folder, which sends the mail back to its natural one.
    std::optional<MailFolder> folder;
    if (call.args().readOptionPresent()) {
        // These tags are not those of MailFolder: 1 means trash here but Archived there, so the
        // value is translated case by case and never copied across.
        switch (call.args().readUnionTag(kTagVariants)) {
        case TagArchived:
            folder = MailFolder{MailFolder::Archived, {}};
            break;
        case TagTrash:
            folder = MailFolder{MailFolder::Trash, {}};
            break;
        // TagOther, the one variant followed by a name. A variant added later would land here too
        // and have a name read for it, unless it gets a case of its own.
        default:
            folder = MailFolder{MailFolder::Other, call.args().readText()};
            break;
        }
    }
    mailCommand(call, state, [id, folder](const Target& t) { t.store->setFolder(t.account, id, folder); });
}

void MailFunctions::setRead(Call& call)
{
    const std::shared_ptr<MailFoldersState> state = EmailFoldersObject::readState(call);
    const Uuid id(call.args().readUuid());
    // The wanted state itself, not a toggle, so repeating the call asks for the same result.
    const bool read = call.args().readBool();
    mailCommand(call, state, [id, read](const Target& t) { t.store->setRead(t.account, id, read); });
}

} // namespace localcore
