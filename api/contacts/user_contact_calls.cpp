#include "api/contacts/user_contact_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Uid UserContactCalls::uid(const UserContact& contact)
{
    return CoreCalls::sync<Uid>(242, contact);
}

Profile UserContactCalls::profile(const UserContact& contact)
{
    return CoreCalls::sync<Profile>(240, contact);
}

Stream<Done> UserContactCalls::setProfile(const UserContact& contact, const Profile& profile)
{
    return CoreCalls::stream<Done>(241, contact, profile);
}

QList<QString> UserContactCalls::aliases(const UserContact& contact)
{
    return CoreCalls::sync<QList<QString>>(237, contact);
}

QString UserContactCalls::mainAlias(const UserContact& contact)
{
    return CoreCalls::sync<QString>(239, contact);
}

QString UserContactCalls::certificate(const UserContact& contact)
{
    return CoreCalls::sync<QString>(238, contact);
}

} // namespace mervanta
