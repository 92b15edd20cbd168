/*
 * Turns a session handle into the objects and streams reached from it. The plain getters pass the
 * session through openSession() and write a new handle as the result, while contactList and
 * userContact register a callback with Session::follow() that posts a fresh snapshot each time it
 * runs. The session's phone getter is registered by PhoneFunctions instead.
 */
#include "messaging_functions.h"

#include "call.h"
#include "contact_book.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

namespace {
// Runs as an argument of writeNew(), so for an ended session the failure comes before writeNew()
// starts on the result.
std::shared_ptr<Session> openSession(Call& call)
{
    std::shared_ptr<Session> session = MessagingObject::readState(call);
    session->requireOpen();
    return session;
}
} // namespace

void MessagingFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::Messaging_contactList, &MessagingFunctions::contactList},
        {fn::Messaging_contactResolver, &MessagingFunctions::contactResolver},
        {fn::Messaging_online, &MessagingFunctions::online},
        {fn::Messaging_settings, &MessagingFunctions::settings},
        {fn::Messaging_userAliases, &MessagingFunctions::userAliases},
        {fn::Messaging_userContact, &MessagingFunctions::userContact},
        {fn::Messaging_writeOnlyContactList, &MessagingFunctions::writeOnlyContactList},
    });
}

void MessagingFunctions::contactList(Call& call)
{
    std::shared_ptr<Session> session = MessagingObject::readState(call);
    // Read now and captured by value, because the callback can run again after this call has
    // returned.
    const int32_t filter = call.args().readEnum(ContactBook::kFilterCount);
    Core& core = call.core();
    // The captured shared_ptr keeps the session alive for as long as the callback exists; the rows
    // are queried anew at each run, so no item reuses an older list.
    session->follow(call.sink(), {"contacts"}, {}, [&core, session, filter](StreamSink& sink) {
        ContactListObject::postNew(core, sink,
                                   std::make_shared<ContactListSnapshot>(
                                       ContactListSnapshot{session, ContactBook::rows(*session, filter)}));
    });
}

void MessagingFunctions::contactResolver(Call& call)
{
    ContactResolverObject::writeNew(call, openSession(call));
}

void MessagingFunctions::online(Call& call)
{
    OnlineObject::writeNew(call, openSession(call));
}

void MessagingFunctions::settings(Call& call)
{
    SettingsStorageObject::writeNew(call, openSession(call));
}

void MessagingFunctions::userAliases(Call& call)
{
    UserAliasesObject::writeNew(call, openSession(call));
}

void MessagingFunctions::userContact(Call& call)
{
    std::shared_ptr<Session> session = MessagingObject::readState(call);
    Core& core = call.core();
    session->follow(call.sink(), {}, {"account:" + session->account().toString()},
                    [&core, session](StreamSink& sink) {
                        // The account is looked up at each run, so the item carries its present
                        // data; when the service does not find it, that run posts nothing.
                        if (std::optional<ServiceAccount> account = session->service().account(session->account()))
                            UserContactObject::postNew(
                                core, sink, std::make_shared<UserContactSnapshot>(UserContactSnapshot{session, *account}));
                    });
}

void MessagingFunctions::writeOnlyContactList(Call& call)
{
    // The rows are left empty on purpose: this handle carries the session but lists no contacts.
    ContactListObject::writeNew(call, std::make_shared<ContactListSnapshot>(ContactListSnapshot{openSession(call), {}}));
}

} // namespace localcore
