#include "app/contacts/engine/contact_summary.h"

namespace mervanta {

bool contactMatchesSearch(const ContactSummary& contact, const QString& search)
{
    if (search.isEmpty())
        return true;
    const QString wanted = search.toLower();
    if (contact.display.toLower().contains(wanted))
        return true;
    if (contact.nickname && contact.nickname->toLower().contains(wanted))
        return true;
    for (const QString& alias : contact.aliases) {
        if (alias.toLower().contains(wanted))
            return true;
    }
    return false;
}

} // namespace mervanta
