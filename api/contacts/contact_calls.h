#pragma once

#include "api/async/stream.h"
#include "api/codec/done.h"
#include "api/contacts/contact_type.h"
#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"

#include <QList>
#include <QString>

#include <optional>

namespace mervanta {

// The operations of a contact, a person or a group. The contact goes first,
// borrowed; the getters are synchronous, the commands streams of Done.
class ContactCalls {
public:
    // The contact's or group's identifier.
    static Uid uid(const Contact& contact);
    // Display name, shown where no nickname is set.
    static QString display(const Contact& contact);
    // The user's own name for the contact.
    static std::optional<QString> nickname(const Contact& contact);
    // Sets or clears that name.
    static Stream<Done> setNickname(const Contact& contact, const std::optional<QString>& nickname);
    // Marked as favourite; setFavorite changes it.
    static bool favorite(const Contact& contact);
    static Stream<Done> setFavorite(const Contact& contact, bool favorite);
    // The contact or group is muted; setMuted changes it.
    static bool muted(const Contact& contact);
    static Stream<Done> setMuted(const Contact& contact, bool muted);
    // Every user name and e-mail address; one that contains "@" is an
    // e-mail address.
    static QList<QString> aliases(const Contact& contact);
    // The primary alias.
    static QString mainAlias(const Contact& contact);
    // Person or group.
    static ContactType contactType(const Contact& contact);
    // A group's member list, then a new one at each change.
    static Stream<Members> members(const Contact& contact);
    // The contact's key fingerprint, when there is one.
    static std::optional<QString> fingerprint(const Contact& contact);
    // Whether the user may send into this conversation.
    static bool sendMessageAllowed(const Contact& contact);
    // Removes the contact (the operation "delete").
    static Stream<Done> remove(const Contact& contact);
};

} // namespace mervanta
