#include "conversation_functions.h"

#include "call.h"
#include "command_stream.h"
#include "conversation_objects.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

namespace {

// How many older items loadMore brings in.
constexpr int64_t kLoadMoreCount = 50;

// Runs a command on the conversation of the snapshot; an ended session
// fails it.
void command(Call& call, const std::shared_ptr<ConversationSnapshot>& conversation,
             std::function<void(ConversationStore&, const Uuid&)> work)
{
    CommandStream::run(call, [conversation, work = std::move(work)] {
        conversation->store->session().requireOpen();
        work(*conversation->store, conversation->uid);
    });
}

} // namespace

void ConversationFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {168, CallKind::Stream, "Conversation.clear", &ConversationFunctions::clear, true},
        {169, CallKind::Stream, "Conversation.editText", &ConversationFunctions::editText, true},
        {170, CallKind::Stream, "Conversation.forwardItem", &ConversationFunctions::forwardItem, true},
        {171, CallKind::Sync, "Conversation.get", &ConversationFunctions::get},
        {173, CallKind::Sync, "Conversation.length", &ConversationFunctions::length},
        {179, CallKind::Stream, "Conversation.loadMore", &ConversationFunctions::loadMore, true},
        {180, CallKind::Stream, "Conversation.reactTo", &ConversationFunctions::reactTo, true},
        {181, CallKind::Stream, "Conversation.removeItem", &ConversationFunctions::removeItem, true},
        {182, CallKind::Stream, "Conversation.removeMessage", &ConversationFunctions::removeMessage, true},
        {184, CallKind::Stream, "Conversation.sendContact", &ConversationFunctions::sendContact, true},
        {185, CallKind::Stream, "Conversation.sendText", &ConversationFunctions::sendText, true},
        {186, CallKind::Stream, "Conversation.setHidden", &ConversationFunctions::setHidden, true},
        {188, CallKind::Stream, "Conversation.setLastReadForward", &ConversationFunctions::setLastReadForward, true},
        {60020, CallKind::Sync, "test.fillConversation", &ConversationFunctions::fill},
    });
}

void ConversationFunctions::get(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const int64_t index = call.args().readI64();
    const ConversationStore::Window& window = conversation->window;
    const int64_t offset = index - window.first;
    const bool loaded = index >= 0 && offset >= 0 && offset < static_cast<int64_t>(window.items.size());
    call.result().writeOptionPresent(loaded);
    if (loaded)
        call.result().writeRaw(window.items[static_cast<size_t>(offset)]);
}

void ConversationFunctions::length(Call& call)
{
    call.result().writeI64(ConversationObject::readState(call)->window.length);
}

void ConversationFunctions::loadMore(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    command(call, conversation, [view = conversation->view](ConversationStore& store, const Uuid& uid) {
        {
            std::lock_guard lock(view->mutex);
            if (!view->fromSeq)
                return; // nothing loaded yet: the next snapshot loads the newest items
            view->fromSeq = store.olderStart(uid, view->fromSeq, kLoadMoreCount);
        }
        store.session().feed().publish("conversation:" + uid.toString());
    });
}

void ConversationFunctions::sendText(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const std::string text = call.args().readText();
    const std::optional<ConversationItemData> replyTo = ConversationItemData::readOptional(call.args());
    command(call, conversation, [text, replyTo](ConversationStore& store, const Uuid& uid) {
        store.send(uid, ItemPayload::text(text), replyTo);
    });
}

void ConversationFunctions::sendContact(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    const std::optional<ConversationItemData> replyTo = ConversationItemData::readOptional(call.args());
    command(call, conversation, [contact, replyTo](ConversationStore& store, const Uuid& uid) {
        // The card as the directory has it now: display name, user name,
        // e-mail alias and picture.
        const std::optional<ServiceAccount> account = store.session().service().account(contact->data.uid);
        if (!account)
            throw CallError::coreError("only a user's card can be shared");
        const ItemPayload card = ItemPayload::sharedContact(account->display(), account->mainAlias(), account->email,
                                                            account->picture);
        store.send(uid, card, replyTo);
    });
}

void ConversationFunctions::editText(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const ConversationItemData item = ConversationItemData::readItem(call.args());
    const std::string text = call.args().readText();
    command(call, conversation,
            [id = item.id, text](ConversationStore& store, const Uuid& uid) { store.editText(uid, id, text); });
}

void ConversationFunctions::reactTo(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const ConversationItemData item = ConversationItemData::readItem(call.args());
    const std::optional<std::string> reaction = call.args().readOptionalText();
    command(call, conversation,
            [id = item.id, reaction](ConversationStore& store, const Uuid& uid) { store.react(uid, id, reaction); });
}

void ConversationFunctions::forwardItem(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const ConversationItemData item = ConversationItemData::readItem(call.args());
    command(call, conversation, [item](ConversationStore& store, const Uuid& uid) { store.forward(uid, item); });
}

void ConversationFunctions::removeItem(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const ConversationItemData item = ConversationItemData::readItem(call.args());
    command(call, conversation,
            [id = item.id](ConversationStore& store, const Uuid& uid) { store.removeForEveryone(uid, id); });
}

void ConversationFunctions::removeMessage(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const Uuid id(call.args().readUuid());
    command(call, conversation, [id](ConversationStore& store, const Uuid& uid) { store.removeHere(uid, id); });
}

void ConversationFunctions::clear(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    command(call, conversation, [](ConversationStore& store, const Uuid& uid) { store.clear(uid); });
}

void ConversationFunctions::setHidden(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const bool hidden = call.args().readBool();
    command(call, conversation,
            [hidden](ConversationStore& store, const Uuid& uid) { store.setHidden(uid, hidden); });
}

void ConversationFunctions::setLastReadForward(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const Uuid id(call.args().readUuid());
    command(call, conversation,
            [id](ConversationStore& store, const Uuid& uid) { store.setLastReadForward(uid, id); });
}

void ConversationFunctions::fill(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const int64_t count = call.args().readI64();
    conversation->store->fill(conversation->uid, count);
    // The answer is unit: no bytes.
}

} // namespace localcore

