#include "contact_functions.h"

#include "call.h"
#include "command_stream.h"
#include "contact_book.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

namespace {

const ContactData& dataOf(const std::shared_ptr<ContactSnapshot>& contact)
{
    return contact->data;
}


// Runs a change of the contact as a command of its session.
template <typename Change>
void command(Call& call, const std::shared_ptr<ContactSnapshot>& contact, Change change)
{
    CommandStream::run(call, [session = contact->session, uid = contact->data.uid, change] {
        session->requireOpen();
        change(*session, uid);
    });
}

} // namespace

void ContactFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {149, CallKind::Sync, "Contact.aliases", &ContactFunctions::aliases},
        {151, CallKind::Sync, "Contact.contactType", &ContactFunctions::contactType},
        {152, CallKind::Stream, "Contact.delete", &ContactFunctions::remove},
        {153, CallKind::Sync, "Contact.display", &ContactFunctions::display},
        {154, CallKind::Sync, "Contact.favorite", &ContactFunctions::favorite},
        {155, CallKind::Sync, "Contact.fingerprint", &ContactFunctions::fingerprint},
        {156, CallKind::Sync, "Contact.mainAlias", &ContactFunctions::mainAlias},
        {157, CallKind::Stream, "Contact.members", &ContactFunctions::members},
        {158, CallKind::Sync, "Contact.muted", &ContactFunctions::muted},
        {159, CallKind::Sync, "Contact.nickname", &ContactFunctions::nickname},
        {161, CallKind::Sync, "Contact.sendMessageAllowed", &ContactFunctions::sendMessageAllowed},
        {162, CallKind::Stream, "Contact.setFavorite", &ContactFunctions::setFavorite},
        {163, CallKind::Stream, "Contact.setMuted", &ContactFunctions::setMuted},
        {164, CallKind::Stream, "Contact.setNickname", &ContactFunctions::setNickname},
        {166, CallKind::Sync, "Contact.uid", &ContactFunctions::uid},
    });
}

void ContactFunctions::aliases(Call& call)
{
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
    command(call, ContactObject::readState(call), [](Session& s, const Uuid& uid) { ContactBook::remove(s, uid); });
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
    session->follow(call.sink(), {"contact:" + uid.toString()}, {}, [&core, session, uid](StreamSink& sink) {
        if (session->isClosed())
            return;
        const std::optional<ContactData> data = ContactBook::find(*session, uid);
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
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    const bool favorite = call.args().readBool();
    command(call, contact, [favorite](Session& s, const Uuid& uid) { ContactBook::setFavorite(s, uid, favorite); });
}

void ContactFunctions::setMuted(Call& call)
{
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    const bool muted = call.args().readBool();
    command(call, contact, [muted](Session& s, const Uuid& uid) { ContactBook::setMuted(s, uid, muted); });
}

void ContactFunctions::setNickname(Call& call)
{
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    const std::optional<std::string> nickname = call.args().readOptionalText();
    command(call, contact, [nickname](Session& s, const Uuid& uid) { ContactBook::setNickname(s, uid, nickname); });
}

void ContactFunctions::uid(Call& call)
{
    call.result().writeUuid(dataOf(ContactObject::readState(call)).uid.bytes());
}

} // namespace localcore
