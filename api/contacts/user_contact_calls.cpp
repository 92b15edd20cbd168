/*
 * Forwards the operations of the user's own contact to the core. Reads are synchronous and return
 * values; setProfile alone returns a stream.
 */
#include "api/contacts/user_contact_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Uid UserContactCalls::uid(const UserContact& contact)
{
    return CoreCalls::sync<Uid>(fn::UserContact_uid, contact);
}

Profile UserContactCalls::profile(const UserContact& contact)
{
    return CoreCalls::sync<Profile>(fn::UserContact_profile, contact);
}

Stream<Done> UserContactCalls::setProfile(const UserContact& contact, const Profile& profile)
{
    // All fields travel together, so a caller changing one starts from profile(): sending a
    // Profile with only display set would send the picture as absent.
    return CoreCalls::stream<Done>(fn::UserContact_setProfile, contact, profile);
}

QList<QString> UserContactCalls::aliases(const UserContact& contact)
{
    return CoreCalls::sync<QList<QString>>(fn::UserContact_aliases, contact);
}

QString UserContactCalls::mainAlias(const UserContact& contact)
{
    return CoreCalls::sync<QString>(fn::UserContact_mainAlias, contact);
}

QString UserContactCalls::certificate(const UserContact& contact)
{
    return CoreCalls::sync<QString>(fn::UserContact_certificate, contact);
}

} // namespace mervanta
