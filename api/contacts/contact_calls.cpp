/*
 * Forwards each contact operation to the core library through CoreCalls: an fn constant selects
 * the operation, the contact goes first and the other arguments follow in signature order. Getters
 * use sync and return the decoded value itself, while setters, members and remove use stream and
 * hand the Stream to the caller. Nothing is cached here, so every getter call asks the core again.
 */
#include "api/contacts/contact_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

Uid ContactCalls::uid(const Contact& contact)
{
    return CoreCalls::sync<Uid>(fn::Contact_uid, contact);
}

QString ContactCalls::display(const Contact& contact)
{
    return CoreCalls::sync<QString>(fn::Contact_display, contact);
}

std::optional<QString> ContactCalls::nickname(const Contact& contact)
{
    return CoreCalls::sync<std::optional<QString>>(fn::Contact_nickname, contact);
}

Stream<Done> ContactCalls::setNickname(const Contact& contact, const std::optional<QString>& nickname)
{
    // An absent nickname is passed on as absent, which clears it; an empty string stays a present
    // value, since nothing here converts one into the other.
    return CoreCalls::stream<Done>(fn::Contact_setNickname, contact, nickname);
}

bool ContactCalls::favorite(const Contact& contact)
{
    return CoreCalls::sync<bool>(fn::Contact_favorite, contact);
}

Stream<Done> ContactCalls::setFavorite(const Contact& contact, bool favorite)
{
    return CoreCalls::stream<Done>(fn::Contact_setFavorite, contact, favorite);
}

bool ContactCalls::muted(const Contact& contact)
{
    return CoreCalls::sync<bool>(fn::Contact_muted, contact);
}

Stream<Done> ContactCalls::setMuted(const Contact& contact, bool muted)
{
    return CoreCalls::stream<Done>(fn::Contact_setMuted, contact, muted);
}

QList<QString> ContactCalls::aliases(const Contact& contact)
{
    return CoreCalls::sync<QList<QString>>(fn::Contact_aliases, contact);
}

QString ContactCalls::mainAlias(const Contact& contact)
{
    return CoreCalls::sync<QString>(fn::Contact_mainAlias, contact);
}

ContactType ContactCalls::contactType(const Contact& contact)
{
    return CoreCalls::sync<ContactType>(fn::Contact_contactType, contact);
}

Stream<Members> ContactCalls::members(const Contact& contact)
{
    // The one stream here that doesn't carry Done: each Members it delivers is a snapshot to read
    // with MembersCalls.
    return CoreCalls::stream<Members>(fn::Contact_members, contact);
}

std::optional<QString> ContactCalls::fingerprint(const Contact& contact)
{
    return CoreCalls::sync<std::optional<QString>>(fn::Contact_fingerprint, contact);
}

bool ContactCalls::sendMessageAllowed(const Contact& contact)
{
    return CoreCalls::sync<bool>(fn::Contact_sendMessageAllowed, contact);
}

Stream<Done> ContactCalls::remove(const Contact& contact)
{
    // `delete` is a C++ keyword and can't name a method, so only the constant keeps the core's
    // word.
    return CoreCalls::stream<Done>(fn::Contact_delete, contact);
}

} // namespace mervanta
