/*
 * Connects the application's numbered conversation functions to the conversation store. Each
 * handler first reads the conversation snapshot from the call, then any further arguments in wire
 * order. The two queries answer from that snapshot, while the commands pack their decoded
 * arguments into a lambda that the command stream runs against the live store. A command therefore
 * does not alter the snapshot's window itself; its effect shows in later snapshots.
 */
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
void conversationCommand(Call& call, const std::shared_ptr<ConversationSnapshot>& conversation,
             std::function<void(ConversationStore&, const Uuid&)> work)
{
    // The lambda shares ownership of the snapshot, so the store and uid it refers to stay valid
    // however long the command waits for its turn.
    CommandStream::run(call, [conversation, work = std::move(work)] {
        // Checked inside the queued work rather than at dispatch, so a session that ends while the
        // command waits still stops it before the store is changed.
        conversation->store->session().requireOpen();
        work(*conversation->store, conversation->uid);
    });
}

} // namespace

void ConversationFunctions::registerIn(FunctionTable& table)
{
    // The third value is true exactly for the handlers that go through conversationCommand. The
    // queries get and length and the test function fill do without it, so the flag and the way a
    // handler does its work have to change together.
    table.add({
        {fn::Conversation_clear, &ConversationFunctions::clear, true},
        {fn::Conversation_editText, &ConversationFunctions::editText, true},
        {fn::Conversation_forwardItem, &ConversationFunctions::forwardItem, true},
        {fn::Conversation_get, &ConversationFunctions::get},
        {fn::Conversation_length, &ConversationFunctions::length},
        {fn::Conversation_loadMore, &ConversationFunctions::loadMore, true},
        {fn::Conversation_reactTo, &ConversationFunctions::reactTo, true},
        {fn::Conversation_removeItem, &ConversationFunctions::removeItem, true},
        {fn::Conversation_removeMessage, &ConversationFunctions::removeMessage, true},
        {fn::Conversation_sendContact, &ConversationFunctions::sendContact, true},
        {fn::Conversation_sendText, &ConversationFunctions::sendText, true},
        {fn::Conversation_setHidden, &ConversationFunctions::setHidden, true},
        {fn::Conversation_setLastReadForward, &ConversationFunctions::setLastReadForward, true},
        {fn::Test_fillConversation, &ConversationFunctions::fill},
    });
}

void ConversationFunctions::get(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const int64_t index = call.args().readI64();
    const ConversationStore::Window& window = conversation->window;
    // The window holds a stretch of the conversation starting at position first: the older items,
    // then items. With first 100, 50 older and 20 items, index 120 is older item 20, index 155
    // gives offset 55 and so items[5], and index 170 gives offset 70, which is past the end and
    // answered as absent.
    const int64_t offset = index - window.first;
    const int64_t older = static_cast<int64_t>(window.older.size());
    const bool loaded = index >= 0 && offset >= 0 && offset < older + static_cast<int64_t>(window.items.size());
    // Kept as a shared pointer because the answer below aliases it: it points at the item's bytes
    // but owns the whole item, so they outlive this handler.
    ConversationStore::SharedItem item;
    if (loaded)
        item = offset < older ? conversation->olderItem(static_cast<size_t>(offset))
                              : window.items[static_cast<size_t>(offset - older)];
    // Covers an index outside the window as well as a null pointer obtained for a loaded position.
    if (!item) {
        call.result().writeOptionPresent(false);
        return;
    }
    // The snapshot's bytes are the answer as they stand: no copy of the item.
    call.answerWith(std::shared_ptr<const std::vector<uint8_t>>(item, &item->answer));
}

void ConversationFunctions::length(Call& call)
{
    // Taken from the window's own length field, not counted from the loaded items, so get may
    // answer absent for an index below this length.
    call.result().writeI64(ConversationObject::readState(call)->window.length);
}

void ConversationFunctions::loadMore(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    // Captures the view, the mutable state that decides where the loaded stretch starts. The
    // snapshot's own window stays as it is.
    conversationCommand(call, conversation, [view = conversation->view](ConversationStore& store, const Uuid& uid) {
        {
            // Held across the test and the update, so fromSeq cannot change between them for other
            // holders of the mutex.
            std::lock_guard lock(view->mutex);
            if (!view->fromSeq)
                return; // nothing loaded yet: the next snapshot loads the newest items
            view->fromSeq = store.olderStart(uid, view->fromSeq, kLoadMoreCount);
        }
        // Published after the lock's scope has ended, so a listener that needs the view's mutex is
        // not blocked by this command. The early return above leaves the lambda, so then nothing
        // is published.
        store.session().feed().publish("conversation:" + uid.toString());
    });
}

void ConversationFunctions::sendText(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const std::string text = call.args().readText();
    // Decoded before anything is queued: malformed reply bytes throw DecodeError here and no
    // command is started.
    const std::optional<ConversationItemData> replyTo = ConversationItemData::readOptional(call.args());
    conversationCommand(call, conversation, [text, replyTo](ConversationStore& store, const Uuid& uid) {
        store.send(uid, ItemPayload::text(text), replyTo);
    });
}

void ConversationFunctions::sendContact(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    // Second in the arguments, after the conversation, so these two reads cannot be swapped.
    const std::shared_ptr<ContactSnapshot> contact = ContactObject::readState(call);
    const std::optional<ConversationItemData> replyTo = ConversationItemData::readOptional(call.args());
    // The contact snapshot supplies only the uid. The account is looked up when the command runs,
    // so changes made since the snapshot was taken reach the card.
    conversationCommand(call, conversation, [contact, replyTo](ConversationStore& store, const Uuid& uid) {
        // The card as the directory has it now: display name, user name,
        // e-mail alias and picture.
        const std::optional<ServiceAccount> account = store.session().service().account(contact->data.uid);
        // Without an account there is nothing to fill the card from; throwing here fails the
        // command before anything is sent.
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
    // The whole item is decoded although only its id is used, because the new text follows it in
    // the argument bytes.
    const ConversationItemData item = ConversationItemData::readItem(call.args());
    const std::string text = call.args().readText();
    conversationCommand(call, conversation,
            [id = item.id, text](ConversationStore& store, const Uuid& uid) { store.editText(uid, id, text); });
}

void ConversationFunctions::reactTo(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const ConversationItemData item = ConversationItemData::readItem(call.args());
    // A missing reaction stays distinct from an empty text and reaches the store as nullopt.
    const std::optional<std::string> reaction = call.args().readOptionalText();
    conversationCommand(call, conversation,
            [id = item.id, reaction](ConversationStore& store, const Uuid& uid) { store.react(uid, id, reaction); });
}

void ConversationFunctions::forwardItem(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const ConversationItemData item = ConversationItemData::readItem(call.args());
    // Captures the whole item, not just its id as editText does, because the store is given the
    // item as the application passed it.
    conversationCommand(call, conversation, [item](ConversationStore& store, const Uuid& uid) { store.forward(uid, item); });
}

void ConversationFunctions::removeItem(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const ConversationItemData item = ConversationItemData::readItem(call.args());
    conversationCommand(call, conversation,
            [id = item.id](ConversationStore& store, const Uuid& uid) { store.removeForEveryone(uid, id); });
}

void ConversationFunctions::removeMessage(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    // The argument here is a bare id, whereas removeItem is passed a full item. The store call
    // differs too: removeHere instead of removeForEveryone.
    const Uuid id(call.args().readUuid());
    conversationCommand(call, conversation, [id](ConversationStore& store, const Uuid& uid) { store.removeHere(uid, id); });
}

void ConversationFunctions::clear(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    conversationCommand(call, conversation, [](ConversationStore& store, const Uuid& uid) { store.clear(uid); });
}

void ConversationFunctions::setHidden(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const bool hidden = call.args().readBool();
    conversationCommand(call, conversation,
            [hidden](ConversationStore& store, const Uuid& uid) { store.setHidden(uid, hidden); });
}

void ConversationFunctions::setLastReadForward(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const Uuid id(call.args().readUuid());
    conversationCommand(call, conversation,
            [id](ConversationStore& store, const Uuid& uid) { store.setLastReadForward(uid, id); });
}

// Calls the store directly instead of going through the command stream, so it takes no place in
// the order of the queued commands.
void ConversationFunctions::fill(Call& call)
{
    const std::shared_ptr<ConversationSnapshot> conversation = ConversationObject::readState(call);
    const int64_t count = call.args().readI64();
    conversation->store->fill(conversation->uid, count);
    // The answer is unit: no bytes.
}

} // namespace localcore

