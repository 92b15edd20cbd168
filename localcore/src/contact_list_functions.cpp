/*
 * Serves calls made on a contact list handle: counting rows, opening a live contact by row or uid,
 * live thumbnails, and adding contacts. Row calls use the rows frozen in the list's snapshot if it
 * has them, otherwise the contacts at that moment. Live streams register with the session's feed
 * and rebuild their item from the book or the service on each run. Additions go through
 * ContactBook, whose publications in turn reach the streams that follow the topics concerned.
 */
#include "contact_list_functions.h"

#include "call.h"
#include "call_error.h"
#include "command_stream.h"
#include "contact_book.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"
#include "thumbnail.h"

namespace localcore {

namespace {


// The rows of the list: borrowed from its snapshot (never copied, so
// reading one row does not cost the whole list), or every contact now (into
// `now`) for the write-only list.
const std::vector<Uuid>& contactRowsOf(const ContactListSnapshot& list, std::vector<Uuid>& now)
{
    // The returned reference points into the list or into the caller's vector, so both must
    // outlive its use. Callers therefore declare the vector next to the list pointer.
    if (list.rows)
        return *list.rows;
    now = ContactBook::rows(*list.session, 0);
    return now;
}

// A live contact: a new handle now and at every change of the contact (in
// the profile or at the service).
void followContact(Call& call, const std::shared_ptr<Session>& session, const Uuid& uid)
{
    Core& core = call.core();
    session->follow(call.sink(), {"contact:" + uid.toString()}, {"account:" + uid.toString()},
                    [&core, session, uid](StreamSink& sink) {
                        // A closed session ends the run before any lookup, so nothing is posted
                        // for it.
                        if (session->isClosed())
                            return;
                        // Removing the contact does not by itself end in the error: find still
                        // returns a user the service knows, now with isContact false. The error is
                        // posted only when neither a group, a row nor an account exists.
                        if (std::optional<ContactData> data = ContactBook::find(*session, uid))
                            ContactObject::postNew(core, sink,
                                                   std::make_shared<ContactSnapshot>(ContactSnapshot{session, *data}));
                        else
                            sink.postError("no user has this identifier");
                    });
}

} // namespace

void ContactListFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::ContactList_addContact, &ContactListFunctions::addContact},
        {fn::ContactList_get, &ContactListFunctions::get},
        {fn::ContactList_getByUid, &ContactListFunctions::getByUid},
        {fn::ContactList_length, &ContactListFunctions::length},
        {fn::ContactList_thumbnailByUid, &ContactListFunctions::thumbnailByUid},
        {fn::Test_addDirectoryContacts, &ContactListFunctions::addDirectoryContacts},
    });
}

void ContactListFunctions::addContact(Call& call)
{
    const std::shared_ptr<ContactListSnapshot> list = ContactListObject::readState(call);
    // The arguments are read in order, uid first, then the alias count, then that many texts. All
    // are copied into the work, which runs later on the stream's queue.
    const Uuid uid(call.args().readUuid());
    const size_t count = call.args().readListCount(4);
    std::vector<std::string> aliases;
    for (size_t i = 0; i < count; ++i)
        aliases.push_back(call.args().readText());
    CommandStream::run(call, [session = list->session, uid, aliases] {
        session->requireOpen();
        ContactBook::add(*session, uid, aliases);
    });
}

void ContactListFunctions::addDirectoryContacts(Call& call)
{
    const std::shared_ptr<ContactListSnapshot> list = ContactListObject::readState(call);
    const int64_t count = call.args().readI64();
    if (count < 0)
        throw CallError::coreError("the number of contacts to add is negative");
    // Runs directly within the call instead of as a stream command, so the contacts are stored
    // before the answer goes back and a failure surfaces as an exception from this function.
    list->session->requireOpen();
    ContactBook::addDirectoryUsers(*list->session, count);
    // The answer is unit: no bytes.
}

void ContactListFunctions::get(Call& call)
{
    const std::shared_ptr<ContactListSnapshot> list = ContactListObject::readState(call);
    const int64_t index = call.args().readI64();
    std::vector<Uuid> now;
    const std::vector<Uuid>& rows = contactRowsOf(*list, now);
    // With 3 rows the valid indexes are 0 to 2; -1 and 3 both end in the error. The check for
    // negatives must come before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int64_t>(rows.size())) {
        call.sink()->postError("no contact at row " + std::to_string(index));
        return;
    }
    // The row is turned into a uid once, here. The stream then stays with that contact even if the
    // list's order or length changes later.
    followContact(call, list->session, rows[static_cast<size_t>(index)]);
}

void ContactListFunctions::getByUid(Call& call)
{
    const std::shared_ptr<ContactListSnapshot> list = ContactListObject::readState(call);
    followContact(call, list->session, Uuid(call.args().readUuid()));
}

void ContactListFunctions::length(Call& call)
{
    const std::shared_ptr<ContactListSnapshot> list = ContactListObject::readState(call);
    list->session->requireOpen();
    std::vector<Uuid> now;
    // Counts through the same helper as get, so for a list with frozen rows the length and the
    // valid indexes agree.
    call.result().writeI64(static_cast<int64_t>(contactRowsOf(*list, now).size()));
}

void ContactListFunctions::thumbnailByUid(Call& call)
{
    const std::shared_ptr<ContactListSnapshot> list = ContactListObject::readState(call);
    const Uuid uid(call.args().readUuid());
    const uint32_t width = call.args().readU32();
    const uint32_t height = call.args().readU32();
    const std::shared_ptr<Session> session = list->session;
    // Only the account topic is followed, since the picture comes from the service; a new nickname
    // or favourite flag does not cause a new thumbnail.
    session->follow(call.sink(), {}, {"account:" + uid.toString()}, [session, uid, width, height](StreamSink& sink) {
        if (session->isClosed())
            return;
        std::optional<RgbaImage> picture;
        // The account only refers to its picture, so the image takes a second lookup. A missing
        // account, reference or image all leave the optional empty.
        if (const std::optional<ServiceAccount> account = session->service().account(uid); account && account->picture)
            picture = session->service().picture(*account->picture);
        const RgbaImage thumbnail = picture ? Thumbnail::fit(*picture, width, height) : RgbaImage{};
        ByteWriter item = StreamSink::item();
        // Presence depends on the final thumbnail and not on the source picture, so a fit that
        // gives an invalid image is also sent as absent. The item is posted in either case, which
        // lets the receiver drop an old picture.
        item.writeOptionPresent(thumbnail.isValid());
        if (thumbnail.isValid()) {
            // The order pixels, width, height is part of the item's layout and must match what the
            // receiver reads. The dimensions are those of the fitted image, not the requested
            // ones.
            item.writeBytes(thumbnail.pixels);
            item.writeU32(thumbnail.width);
            item.writeU32(thumbnail.height);
        }
        sink.postItem(item);
    });
}

} // namespace localcore
