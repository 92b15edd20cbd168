#pragma once

#include "api/async/stream.h"
#include "api/attachments/image.h"
#include "api/codec/done.h"
#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace mervanta {

// The operations of a contact-list snapshot, or of the session's write-only
// list. The list goes first, borrowed.
class ContactListCalls {
public:
    // Number of contacts in the snapshot: rows 0 to length - 1.
    static int64_t length(const ContactList& list);
    // The contact at a row, then a new one at each change of it.
    static Stream<Contact> get(const ContactList& list, int64_t index);
    // The live contact of an identifier.
    static Stream<Contact> getByUid(const ContactList& list, const Uid& uid);
    // Adds the contact known by these aliases.
    static Stream<Done> addContact(const ContactList& list, const Uid& uid, const QList<QString>& aliases);
    // The contact's picture for a box of width x height, then a new one at
    // each change; absent for no picture.
    static Stream<std::optional<Image>> thumbnailByUid(const ContactList& list, const Uid& uid, uint32_t width,
                                                       uint32_t height);
};

} // namespace mervanta
