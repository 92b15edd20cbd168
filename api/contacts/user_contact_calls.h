#pragma once

#include "api/async/stream.h"
#include "api/codec/done.h"
#include "api/contacts/profile.h"
#include "api/contacts/uid.h"
#include "api/handles/handle_types.h"

#include <QList>
#include <QString>

namespace mervanta {

// The operations of the signed-in user's own contact. The contact goes
// first, borrowed.
class UserContactCalls {
public:
    // The signed-in user's identifier.
    static Uid uid(const UserContact& contact);
    // The own display name and picture.
    static Profile profile(const UserContact& contact);
    // Replaces the whole profile.
    static Stream<Done> setProfile(const UserContact& contact, const Profile& profile);
    // The user's own user names and e-mail addresses.
    static QList<QString> aliases(const UserContact& contact);
    // The primary alias, shown as name where the profile has none.
    static QString mainAlias(const UserContact& contact);
    // Shown as the user's own key fingerprint.
    static QString certificate(const UserContact& contact);
};

} // namespace mervanta
