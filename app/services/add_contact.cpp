/*
 * Adds a contact by alias and shows the outcome on the screen: a failure or exception becomes its
 * failure sheet and false, a success a move to the profile and true.
 */
#include "app/services/add_contact.h"

#include "api/errors/mervanta_error.h"

namespace mervanta {

QCoro::Task<bool> addContact(std::shared_ptr<AddContactView> view, const AppLocalizations& localizations,
                             ResolveAndAddContact resolve, QString alias)
{
    AddContactResult result;
    try {
        const QString screen = QStringLiteral("add_contact");
        result = co_await resolve(alias, localizations, screen);
    } catch (...) {
        view->showFailure(failureText(std::current_exception()));
        co_return false;
    }
    if (const auto* failure = result.failure()) {
        view->showFailure(failure->message);
        co_return false;
    }
    // The screen may have closed during the await; the contact is added regardless.
    if (view->isShown()) {
        view->replaceRoute(QStringLiteral("/conversations/") + result.success()->uid.toString()
                           + QStringLiteral("/profile"));
    }
    co_return true;
}

} // namespace mervanta
