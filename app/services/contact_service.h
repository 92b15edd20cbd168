#pragma once

#include "app/services/add_contact_result.h"
#include "app/services/contact_share_view.h"
#include "app/services/service_core.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace mervanta {

class AppLocalizations;

// Adding contacts by alias and sharing contacts into conversations. Holds no
// state of its own; screens make one where they need it.
class ContactService {
public:
    explicit ContactService(std::shared_ptr<ServiceCore> core);

    // Resolves the trimmed alias and adds the user it names, unless that is
    // the user or already a contact. Texts of failures come from
    // `localizations`, which must outlive the call; `screen` is logged. A
    // resolver that ends without an answer fails with "No element".
    // With `expected` (the uid a scanned contact card names), the alias must
    // resolve to that uid: a card can carry anyone's alias, so another answer
    // adds nothing and fails as not found.
    QCoro::Task<AddContactResult> resolveAndAddContact(QString alias, const AppLocalizations& localizations,
                                                       QString screen, std::optional<Uid> expected = std::nullopt);
    // Whether a contact (not a group) of the user has this identifier.
    QCoro::Task<bool> isExistingContact(Uid uid);
    // Asks, in `view`'s picker, for the conversations to share the contacts
    // into and sends every contact into each, conversation by conversation;
    // with a single conversation the view goes to it afterwards.
    QCoro::Task<void> shareContacts(std::shared_ptr<ContactShareView> view, QList<Contact> contacts);
    QCoro::Task<void> shareContact(std::shared_ptr<ContactShareView> view, Contact contact);

private:
    std::shared_ptr<ServiceCore> m_core;
};

} // namespace mervanta
