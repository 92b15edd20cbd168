/*
 * Passes contact-list operations to the core with the list as first argument. Only length answers
 * synchronously; the other operations return streams, so a row's contact or picture arrives
 * through its Stream and not as the return value.
 */
#include "api/contacts/contact_list_calls.h"

#include "api/transport/core_calls.h"

namespace mervanta {

int64_t ContactListCalls::length(const ContactList& list)
{
    return CoreCalls::sync<int64_t>(fn::ContactList_length, list);
}

Stream<Contact> ContactListCalls::get(const ContactList& list, int64_t index)
{
    // The index is passed on unchecked, so callers keep to the snapshot's own length: with length
    // 3, rows 0, 1 and 2.
    return CoreCalls::stream<Contact>(fn::ContactList_get, list, index);
}

Stream<Contact> ContactListCalls::getByUid(const ContactList& list, const Uid& uid)
{
    return CoreCalls::stream<Contact>(fn::ContactList_getByUid, list, uid);
}

Stream<Done> ContactListCalls::addContact(const ContactList& list, const Uid& uid, const QList<QString>& aliases)
{
    return CoreCalls::stream<Done>(fn::ContactList_addContact, list, uid, aliases);
}

Stream<std::optional<Image>> ContactListCalls::thumbnailByUid(const ContactList& list, const Uid& uid, uint32_t width,
                                                              uint32_t height)
{
    return CoreCalls::stream<std::optional<Image>>(fn::ContactList_thumbnailByUid, list, uid, width, height);
}

} // namespace mervanta
