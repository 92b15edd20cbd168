/*
 * Answers the calls on conversation lists and opens the streams behind them. A stream call follows
 * the session's feed, and the callback it leaves there posts a new snapshot to the sink as a fresh
 * handle; later calls on that handle read the snapshot back. A list with rows of its own answers
 * from them, while a write-only list asks the store again at each call. Both ways of opening a
 * single conversation end in one helper, which pins the oldest item of the window.
 */
#include "conversation_list_functions.h"

#include "call.h"
#include "conversation_objects.h"
#include "core.h"
#include "core_objects.h"
#include "function_table.h"

namespace localcore {

namespace {

// The window of items a conversation opened for commands holds.
constexpr int64_t kWriteOnlyWindow = 50;

// The rows of the list: borrowed from its snapshot, or every conversation
// now (into `now`) for the write-only list. A snapshot's rows are never
// copied, so reading one entry does not cost the whole list.
const std::vector<ConversationStore::ListRow>& conversationRowsOf(const ConversationListSnapshot& list,
                                                      std::vector<ConversationStore::ListRow>& now)
{
    if (list.rows)
        return *list.rows;
    // The rows go into the caller's vector because a reference is returned: it stays valid only
    // while the caller's `now` lives, and a vector local to this function would leave it dangling.
    now = list.store->listRows();
    return now;
}

// A live conversation: a new snapshot now and at every change of it. The
// window starts with the newest `count` items and keeps its oldest item as
// new ones arrive.
void followConversation(Call& call, const std::shared_ptr<ConversationStore>& store, const Uuid& uid, int64_t count)
{
    const StreamSink::Ptr sink = call.sink();
    try {
        // Checked before the subscription is made, so an unknown identifier is answered by an
        // error on the stream and nothing is followed.
        store->requireConversation(uid);
    } catch (const CallError& e) {
        sink->postError(e.what());
        return;
    }
    Core& core = call.core();
    auto view = std::make_shared<ConversationView>();
    // A negative count is taken as 0, which gives a window with no items but still with the
    // conversation's length.
    view->count = std::max<int64_t>(count, 0);
    store->session().follow(sink, {"conversation:" + uid.toString()}, {}, [&core, store, uid, view](StreamSink& out) {
        if (store->session().isClosed())
            return;
        ConversationStore::Window window;
        {
            // The view is shared with each snapshot made here, so its window is read and pinned
            // under the view's own mutex.
            std::lock_guard lock(view->mutex);
            window = store->window(uid, view->fromSeq, view->count);
            // Pinned once, by the first window that has an item. Opened with count 50 over items
            // 101 to 150, it becomes 101; when 151 arrives the window still starts at 101 and
            // spans 51 items, the newest 50 encoded and 101 listed as older.
            if (!view->fromSeq)
                view->fromSeq = window.firstSeq;
        }
        ConversationObject::postNew(core, out,
                                    std::make_shared<ConversationSnapshot>(
                                        ConversationSnapshot{store, uid, view, std::move(window)}));
    });
}

} // namespace

void ConversationListFunctions::registerIn(FunctionTable& table)
{
    table.add({
        {fn::ConversationList_get, &ConversationListFunctions::get},
        {fn::ConversationList_getByUid, &ConversationListFunctions::getByUid},
        {fn::ConversationList_length, &ConversationListFunctions::length},
        {fn::ConversationList_unreadTotal, &ConversationListFunctions::unreadTotal},
        {fn::ConversationList_writeOnlyByUid, &ConversationListFunctions::writeOnlyByUid},
        {fn::Messaging_conversationList, &ConversationListFunctions::conversationList},
        {fn::Messaging_writeOnlyConversationList, &ConversationListFunctions::writeOnlyConversationList},
    });
}

void ConversationListFunctions::conversationList(Call& call)
{
    const std::shared_ptr<Session> session = MessagingObject::readState(call);
    const StreamSink::Ptr sink = call.sink();
    std::shared_ptr<ConversationStore> store;
    // A failure to get the store is reported on the stream, since the caller waits there and not
    // for a result.
    try {
        store = ConversationStore::of(session);
    } catch (const CallError& e) {
        sink->postError(e.what());
        return;
    }
    Core& core = call.core();
    session->follow(sink, {"conversations"}, {}, [&core, store](StreamSink& out) {
        if (store->session().isClosed())
            return;
        ConversationListObject::postNew(
            core, out, std::make_shared<ConversationListSnapshot>(ConversationListSnapshot{store, store->listRows()}));
    });
}

void ConversationListFunctions::writeOnlyConversationList(Call& call)
{
    const std::shared_ptr<Session> session = MessagingObject::readState(call);
    // The empty braces leave `rows` without a value, which is what marks the list as write-only
    // for conversationRowsOf; an empty vector would instead mean a list with no conversations.
    ConversationListObject::writeNew(
        call, std::make_shared<ConversationListSnapshot>(ConversationListSnapshot{ConversationStore::of(session), {}}));
}

void ConversationListFunctions::get(Call& call)
{
    const std::shared_ptr<ConversationListSnapshot> list = ConversationListObject::readState(call);
    const int64_t index = call.args().readI64();
    std::vector<ConversationStore::ListRow> now;
    const std::vector<ConversationStore::ListRow>& rows = conversationRowsOf(*list, now);
    // The sign is tested before the cast to size_t: an index of -1 would otherwise turn into a
    // huge position. With 3 rows, 0 to 2 are present, and other indexes answer with an absent
    // option instead of an error.
    const bool present = index >= 0 && index < static_cast<int64_t>(rows.size());
    if (!present) {
        call.result().writeOptionPresent(false);
        return;
    }
    // The row's answer as it stands: no copy of its item.
    call.answerWith(rows[static_cast<size_t>(index)].entry);
}

void ConversationListFunctions::getByUid(Call& call)
{
    const std::shared_ptr<ConversationListSnapshot> list = ConversationListObject::readState(call);
    const Uuid uid(call.args().readUuid());
    const int64_t count = call.args().readI64();
    followConversation(call, list->store, uid, count);
}

void ConversationListFunctions::length(Call& call)
{
    const std::shared_ptr<ConversationListSnapshot> list = ConversationListObject::readState(call);
    std::vector<ConversationStore::ListRow> now;
    call.result().writeI64(static_cast<int64_t>(conversationRowsOf(*list, now).size()));
}

void ConversationListFunctions::unreadTotal(Call& call)
{
    const std::shared_ptr<ConversationListSnapshot> list = ConversationListObject::readState(call);
    int64_t total = 0;
    std::vector<ConversationStore::ListRow> now;
    // Unread messages and missed calls are added up; the row's third count, otherUnread, is left
    // out of the total.
    for (const ConversationStore::ListRow& row : conversationRowsOf(*list, now))
        total += row.unread + row.missedCalls;
    call.result().writeI64(total);
}

void ConversationListFunctions::writeOnlyByUid(Call& call)
{
    const std::shared_ptr<ConversationListSnapshot> list = ConversationListObject::readState(call);
    const Uuid uid(call.args().readUuid());
    followConversation(call, list->store, uid, kWriteOnlyWindow);
}

} // namespace localcore
