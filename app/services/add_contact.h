#pragma once

#include "app/services/add_contact_view.h"

#include "app/services/add_contact_result.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace mervanta {

class AppLocalizations;

// Resolves an alias and adds its user as a contact (the contact service's
// resolveAndAddContact): alias, catalogue for failure texts, screen name.
using ResolveAndAddContact =
    std::function<QCoro::Task<AddContactResult>(QString alias, const AppLocalizations& localizations, QString screen)>;

// Adds the contact named by `alias` from the add-contact screen: on success
// the screen, when still shown, moves on to the contact's profile and the
// answer is true; a failure or an exception shows the failure sheet with its
// text and answers false.
QCoro::Task<bool> addContact(std::shared_ptr<AddContactView> view, const AppLocalizations& localizations,
                             ResolveAndAddContact resolve, QString alias);

} // namespace mervanta
