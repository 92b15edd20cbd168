#include "api/contacts/contact_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Uid ContactCalls::uid(const Contact& contact)
{
    return CoreCalls::sync<Uid>(166, contact);
}

QString ContactCalls::display(const Contact& contact)
{
    return CoreCalls::sync<QString>(153, contact);
}

std::optional<QString> ContactCalls::nickname(const Contact& contact)
{
    return CoreCalls::sync<std::optional<QString>>(159, contact);
}

Stream<Done> ContactCalls::setNickname(const Contact& contact, const std::optional<QString>& nickname)
{
    return CoreCalls::stream<Done>(164, contact, nickname);
}

bool ContactCalls::favorite(const Contact& contact)
{
    return CoreCalls::sync<bool>(154, contact);
}

Stream<Done> ContactCalls::setFavorite(const Contact& contact, bool favorite)
{
    return CoreCalls::stream<Done>(162, contact, favorite);
}

bool ContactCalls::muted(const Contact& contact)
{
    return CoreCalls::sync<bool>(158, contact);
}

Stream<Done> ContactCalls::setMuted(const Contact& contact, bool muted)
{
    return CoreCalls::stream<Done>(163, contact, muted);
}

QList<QString> ContactCalls::aliases(const Contact& contact)
{
    return CoreCalls::sync<QList<QString>>(149, contact);
}

QString ContactCalls::mainAlias(const Contact& contact)
{
    return CoreCalls::sync<QString>(156, contact);
}

ContactType ContactCalls::contactType(const Contact& contact)
{
    return CoreCalls::sync<ContactType>(151, contact);
}

Stream<Members> ContactCalls::members(const Contact& contact)
{
    return CoreCalls::stream<Members>(157, contact);
}

std::optional<QString> ContactCalls::fingerprint(const Contact& contact)
{
    return CoreCalls::sync<std::optional<QString>>(155, contact);
}

bool ContactCalls::sendMessageAllowed(const Contact& contact)
{
    return CoreCalls::sync<bool>(161, contact);
}

Stream<Done> ContactCalls::remove(const Contact& contact)
{
    return CoreCalls::stream<Done>(152, contact);
}

} // namespace mervanta
