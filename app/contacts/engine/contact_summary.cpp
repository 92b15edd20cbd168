/*
 * Matches contacts against a search text regardless of case: the contact's fields and the search
 * text are lower-cased beforehand, so each match is a plain substring test.
 */
#include "app/contacts/engine/contact_summary.h"

namespace mervanta {

bool contactMatchesSearch(const ContactSummary& contact, const QString& search)
{
    return search.isEmpty() || ContactSearchKey(contact).matches(ContactSearchKey::ofSearch(search));
}

ContactSearchKey::ContactSearchKey(const ContactSummary& contact) : m_display(contact.display.toLower())
{
    if (contact.nickname)
        m_nickname = contact.nickname->toLower();
    m_aliases.reserve(contact.aliases.size());
    for (const QString& alias : contact.aliases)
        m_aliases << alias.toLower();
}

// `searchKey` must already be lower-cased, as ofSearch() gives it: "Ann" would not be found in the
// stored "ann".
bool ContactSearchKey::matches(const QString& searchKey) const
{
    if (searchKey.isEmpty())
        return true;
    if (m_display.contains(searchKey))
        return true;
    if (m_nickname && m_nickname->contains(searchKey))
        return true;
    for (const QString& alias : m_aliases) {
        if (alias.contains(searchKey))
            return true;
    }
    return false;
}

} // namespace mervanta
