/*
 * Resolves aliases into contacts to add, and sends contacts into conversations chosen in a view,
 * working through ServiceCore. Adding goes from the resolver's first final answer through the
 * checks on the uid to a search of the present contacts, and calls addContact only when that
 * search finds nothing. Expected refusals come back as localized failures in the result, while
 * errors of the core's streams are thrown to the caller.
 */
#include "app/services/contact_service.h"

#include "api/errors/state_error.h"
#include "app/core/log_service.h"
#include "api/async/stream_first.h"
#include "app_localizations.h"

namespace mervanta {

namespace {

// Walks one snapshot of the contacts and compares the text forms of the uids, stopping at the
// first match. The cost grows with the number of contacts, as each is fetched through its own
// stream.
QCoro::Task<bool> existingContact(std::shared_ptr<ServiceCore> core, Uid uid)
{
    const ContactList snapshot = co_await core->contacts().first();
    const QString wanted = core->text(uid);
    for (int64_t index = 0; index < core->length(snapshot); ++index) {
        try {
            const Contact contact = co_await core->contactAt(snapshot, index).first();
            if (core->text(core->uid(contact)) == wanted)
                co_return true;
        } catch (...) {
            // A contact that cannot be read is skipped.
        }
    }
    co_return false;
}

void logContactAdded(const QString& screen, const QString& alias)
{
    LogService::instance().logEvent(QStringLiteral("contact_added"), LogCategory::contact, screen,
                                    {{QStringLiteral("alias"), alias}});
}

AddContactResult failure(QString message)
{
    return {AddContactResult::AddContactFailure{std::move(message)}};
}

} // namespace

ContactService::ContactService(std::shared_ptr<ServiceCore> core) : m_core(std::move(core)) {}

QCoro::Task<bool> ContactService::isExistingContact(Uid uid)
{
    return existingContact(m_core, uid);
}

QCoro::Task<AddContactResult> ContactService::resolveAndAddContact(QString alias, const AppLocalizations& localizations,
                                                                   QString screen, std::optional<Uid> expected)
{
    // This copy lives in the coroutine's frame, so the steps after a suspension do not reach
    // through `this`.
    const std::shared_ptr<ServiceCore> core = m_core;
    alias = alias.trimmed();
    if (alias.isEmpty())
        co_return failure(localizations.contactNotFound());

    // Pending items are passed over; the first item of another kind settles the outcome.
    const std::optional<ResolveResult> answer = co_await StreamFirst<ResolveResult>::matching(
        core->resolve(alias), [](const ResolveResult& item) { return !std::holds_alternative<ResolveResult::Pending>(item.value); });
    if (!answer)
        throw StateError(QStringLiteral("No element"));

    if (const auto* found = std::get_if<ResolveResult::Found>(&answer->value)) {
        // Comes before the comparison with `expected`, so the user's own alias gets its own
        // message even when a card names another uid.
        if (found->uid == core->userUid())
            co_return failure(localizations.youCannotAddYourself());
        if (expected && found->uid != *expected)
            co_return failure(localizations.contactNotFound());
        // Awaited outside the condition: g++ 12 mishandles a co_await inside
        // one (the awaited task's frame leaks, or resuming it crashes).
        const bool known = co_await existingContact(core, found->uid);
        // A known contact skips the log entry and addContact but still counts as success, so
        // adding the same alias twice gives the same result.
        if (!known) {
            logContactAdded(screen, alias);
            const QList<QString> aliases{alias};
            co_await core->addContact(found->uid, aliases).first();
        }
        co_return AddContactResult{AddContactResult::AddContactSuccess{found->uid}};
    }

    // Tested before the kinds of failure: while not online, NotFound does not prove that the alias
    // is unknown, so the offline text takes precedence.
    if (core->onlineState() != OnlineState::online)
        co_return failure(localizations.contactAddOffline());
    if (std::holds_alternative<ResolveResult::NotFound>(answer->value))
        co_return failure(localizations.contactNotFound());
    if (std::holds_alternative<ResolveResult::AuthError>(answer->value))
        co_return failure(localizations.authError());
    co_return failure(localizations.unknownState());
}

QCoro::Task<void> ContactService::shareContacts(std::shared_ptr<ContactShareView> view, QList<Contact> contacts)
{
    const std::shared_ptr<ServiceCore> core = m_core;
    if (contacts.isEmpty())
        co_return;
    OrderedJsonMap details;
    // One contact is logged by its display name, several by number: three contacts give count 3.
    if (contacts.size() == 1)
        details.insert(QStringLiteral("contactName"), core->display(contacts.first()));
    else
        details.insert(QStringLiteral("count"), contacts.size());
    LogService::instance().logEvent(QStringLiteral("contact_shared"), LogCategory::contact, QStringLiteral("contact"),
                                    details);

    if (!view->isShown())
        co_return;
    const std::optional<ContactShareView::Selection> selection = co_await view->selectParticipants();
    // Confirming an unchanged or empty selection ends here just as cancelling does.
    if (!selection || !selection->changed || selection->uids.isEmpty())
        co_return;
    // Each send is awaited before the next, so two conversations and three contacts make six sends
    // in order. An exception ends the loop, and what was sent before it stays sent.
    for (const Uid& uid : selection->uids) {
        const Conversation conversation = co_await core->conversationByUid(uid).first();
        for (const Contact& contact : std::as_const(contacts))
            co_await core->sendContact(conversation, contact).first();
    }
    // The screen may have closed during the awaits above, so it is asked again before navigating.
    if (selection->uids.size() == 1 && view->isShown())
        view->go(QStringLiteral("/conversations/") + core->text(selection->uids.first()));
}

QCoro::Task<void> ContactService::shareContact(std::shared_ptr<ContactShareView> view, Contact contact)
{
    return shareContacts(std::move(view), {std::move(contact)});
}

} // namespace mervanta
