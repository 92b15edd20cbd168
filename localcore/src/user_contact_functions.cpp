/*
 * Answers calls on a contact object from the snapshot behind it. The readers write parts of the
 * account stored in the snapshot to the call's result, so a later change of the profile does not
 * show in them. setProfile instead acts through the snapshot's session, as a command stream, and
 * leaves the snapshot as it is.
 */
#include "user_contact_functions.h"

#include "call.h"
#include "command_stream.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

namespace {

// Returns a copy, so the callers do not depend on the snapshot staying alive.
ServiceAccount accountOf(Call& call)
{
    return UserContactObject::readState(call)->account;
}


} // namespace

void UserContactFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::UserContact_aliases, &UserContactFunctions::aliases},
        {fn::UserContact_certificate, &UserContactFunctions::certificate},
        {fn::UserContact_mainAlias, &UserContactFunctions::mainAlias},
        {fn::UserContact_profile, &UserContactFunctions::profile},
        {fn::UserContact_setProfile, &UserContactFunctions::setProfile},
        {fn::UserContact_uid, &UserContactFunctions::uid},
    });
}

void UserContactFunctions::aliases(Call& call)
{
    // Taken once, so the count written first matches the number of texts that follow.
    const std::vector<std::string> aliases = accountOf(call).aliases();
    call.result().writeListCount(aliases.size());
    for (const std::string& alias : aliases)
        call.result().writeText(alias);
}

void UserContactFunctions::certificate(Call& call)
{
    call.result().writeText(accountOf(call).fingerprint());
}

void UserContactFunctions::mainAlias(Call& call)
{
    call.result().writeText(accountOf(call).mainAlias());
}

// The order is part of the answer: display, other, the presence flag, then the picture's bytes
// only if the flag is true.
void UserContactFunctions::profile(Call& call)
{
    const ServiceAccount account = accountOf(call);
    call.result().writeOptionalText(account.profileDisplay());
    call.result().writeOptionalText(account.profileOther);
    call.result().writeOptionPresent(account.picture.has_value());
    if (account.picture)
        call.result().writeUuid(account.picture->bytes());
}

void UserContactFunctions::setProfile(Call& call)
{
    // The arguments are read here, in their fixed order, and go into the job by value, so the job
    // does not need the call's reader.
    const std::shared_ptr<UserContactSnapshot> contact = UserContactObject::readState(call);
    ByteReader& args = call.args();
    const std::optional<std::string> display = args.readOptionalText();
    const std::optional<std::string> other = args.readOptionalText();
    std::optional<Uuid> picture;
    // The bytes are there only after a true flag; reading them without it would run past the
    // argument.
    if (args.readOptionPresent())
        picture = Uuid(args.readUuid());
    CommandStream::run(call, [session = contact->session, display, other, picture] {
        // Checked inside the job, right before the change, as the session may have closed since
        // the call was read.
        session->requireOpen();
        session->service().setProfile(session->account(), display, other, picture);
    });
}

void UserContactFunctions::uid(Call& call)
{
    call.result().writeUuid(accountOf(call).uid.bytes());
}

} // namespace localcore
