/*
 * Answers calls made on a contact handle, each starting by reading the snapshot behind it. Plain
 * getters write a field of that snapshot into the call's result, so they keep giving the values of
 * the moment it was taken. Commands take only the session and uid from it and change the profile
 * through ContactBook on the stream's queue. The resulting publication makes live streams deliver
 * fresh data, while the old snapshot stays as it was. The member list is such a live stream and
 * reads the contact anew on each run.
 */
#include "contact_functions.h"

#include "call.h"
#include "command_stream.h"
#include "contact_book.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

namespace {

// The reference points into the snapshot. In the getters the shared pointer is a temporary that
// lives until the end of the full expression, so the field must be used in that same statement and
// the reference not kept.
const ContactData& dataOf(const std::shared_ptr<ContactSnapshot>& contact)
{
    return contact->data;
}


// Runs a change of the contact as a command of its session.
template <typename Change>
void contactCommand(Call& call, const std::shared_ptr<ContactSnapshot>& contact, Change change)
{
    // Captures copies of the session pointer and the uid, because the work runs after this
    // function may have returned. The call itself is not captured, so a command's arguments have
    // to be read beforehand and carried inside the change.
    CommandStream::run(call, [session = contact->session, uid = contact->data.uid, change] {
        // Checked when the work runs, not when the call arrives, so a session closed in between is
        // noticed before the change.
        session->requireOpen();
        change(*session, uid);
    });
}

} // namespace

void ContactFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Contact_aliases, &ContactFunctions::aliases},
        {fn::Contact_contactType, &ContactFunctions::contactType},
        {fn::Contact_delete, &ContactFunctions::remove},
        {fn::Contact_display, &ContactFunctions::display},
        {fn::Contact_favorite, &ContactFunctions::favorite},
        {fn::Contact_fingerprint, &ContactFunctions::fingerprint},
        {fn::Contact_mainAlias, &ContactFunctions::mainAlias},
        {fn::Contact_members, &ContactFunctions::members},
        {fn::Contact_muted, &ContactFunctions::muted},
        {fn::Contact_nickname, &ContactFunctions::nickname},
        {fn::Contact_sendMessageAllowed, &ContactFunctions::sendMessageAllowed},
        {fn::Contact_setFavorite, &ContactFunctions::setFavorite},
        {fn::Contact_setMuted, &ContactFunctions::setMuted},
        {fn::Contact_setNickname, &ContactFunctions::setNickname},
        {fn::Contact_uid, &ContactFunctions::uid},
    });
}

void ContactFunctions::aliases(Call& call)
{
    // The local pointer keeps the snapshot alive for the whole loop; the count and the texts come
    // from the same unchanging list.
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    call.result().writeListCount(contact->data.aliases.size());
    for (const std::string& alias : contact->data.aliases)
        call.result().writeText(alias);
}

void ContactFunctions::contactType(Call& call)
{
    call.result().writeEnum(dataOf(ContactObject::readState(call)).kind);
}

void ContactFunctions::remove(Call& call)
{
    // Removes the profile row only. Getters on this handle go on answering from the snapshot.
    contactCommand(call, ContactObject::readState(call), [](Session& s, const Uuid& uid) { ContactBook::remove(s, uid); });
}

void ContactFunctions::display(Call& call)
{
    call.result().writeText(dataOf(ContactObject::readState(call)).display);
}

void ContactFunctions::favorite(Call& call)
{
    call.result().writeBool(dataOf(ContactObject::readState(call)).favorite);
}

void ContactFunctions::fingerprint(Call& call)
{
    call.result().writeOptionalText(dataOf(ContactObject::readState(call)).fingerprint);
}

void ContactFunctions::mainAlias(Call& call)
{
    call.result().writeText(dataOf(ContactObject::readState(call)).mainAlias);
}

void ContactFunctions::members(Call& call)
{
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    const std::shared_ptr<Session> session = contact->session;
    const Uuid uid = contact->data.uid;
    Core& core = call.core();
    // Follows the contact's own topic in the session's feed and captures no snapshot, so a run
    // sees the members as they are then, not as they were when the handle was made.
    session->follow(call.sink(), {"contact:" + uid.toString()}, {}, [&core, session, uid](StreamSink& sink) {
        // Work still queued when the session closes ends here without posting an item.
        if (session->isClosed())
            return;
        const std::optional<ContactData> data = ContactBook::find(*session, uid);
        // A contact that can no longer be found gives an empty member list, not an error. The
        // decltype gives both branches of the conditional the same vector type.
        MembersObject::postNew(core, sink, std::make_shared<MemberList>(MemberList{data ? data->members : decltype(data->members){}}));
    });
}

void ContactFunctions::muted(Call& call)
{
    call.result().writeBool(dataOf(ContactObject::readState(call)).muted);
}

void ContactFunctions::nickname(Call& call)
{
    call.result().writeOptionalText(dataOf(ContactObject::readState(call)).nickname);
}

void ContactFunctions::sendMessageAllowed(Call& call)
{
    call.result().writeBool(dataOf(ContactObject::readState(call)).sendMessageAllowed);
}

void ContactFunctions::setFavorite(Call& call)
{
    // The handle is read before the flag, following the order of the arguments in the call;
    // swapping the two reads would misread both.
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    const bool favorite = call.args().readBool();
    contactCommand(call, contact, [favorite](Session& s, const Uuid& uid) { ContactBook::setFavorite(s, uid, favorite); });
}

void ContactFunctions::setMuted(Call& call)
{
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    const bool muted = call.args().readBool();
    contactCommand(call, contact, [muted](Session& s, const Uuid& uid) { ContactBook::setMuted(s, uid, muted); });
}

void ContactFunctions::setNickname(Call& call)
{
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    // An absent nickname is passed on as it is; ContactBook treats it like a blank one and clears
    // the stored value.
    const std::optional<std::string> nickname = call.args().readOptionalText();
    contactCommand(call, contact, [nickname](Session& s, const Uuid& uid) { ContactBook::setNickname(s, uid, nickname); });
}

void ContactFunctions::uid(Call& call)
{
    call.result().writeUuid(dataOf(ContactObject::readState(call)).uid.bytes());
}

} // namespace localcore
