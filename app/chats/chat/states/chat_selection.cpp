/*
 * Keeps which messages of a chat are selected and carries out the action chosen for them. Gestures
 * look up the item through a hook and end in select or deselect, which update the ordered id list,
 * the item map and the attachment watches together, all keyed by the item's id text. Several
 * methods dereference a map lookup for an id of the ordered list unchecked, so those two must
 * change in step. Actions run as coroutines: after a wait the object or its selection may be gone,
 * so they work on copies and test a guarded pointer before touching members again.
 */
#include "app/chats/chat/states/chat_selection.h"

#include "api/async/detached_task.h"
#include "api/attachments/attachment_list_calls.h"
#include "api/conversations/conversation_calls.h"
#include "app/chats/chat/models/chat_row.h"
#include "app/chats/chat/engine/message_forward_service.h"
#include "app/chats/files/engine/attachment_sources.h"
#include "app/core/attachment_drag_selection.h"
#include "app/core/log_service.h"
#include "app/routing/app_router.h"
#include "app/services/attachment_actions.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app/widgets/show_action_results.h"
#include "app_localizations.h"

namespace mervanta {

namespace {

const ConversationPayload::Attachment* attachmentOf(const ConversationItem& item)
{
    // The pointer leads into the item's own payload, so it must not outlive the item. It is null
    // for any other kind of message.
    return std::get_if<ConversationPayload::Attachment>(&item.payload.value);
}

bool isDeleted(const ConversationItem& item)
{
    return std::holds_alternative<ConversationPayload::Deleted>(item.payload.value);
}

// Key notices and group events cannot be selected.
bool selectable(const ConversationItem& item)
{
    return !std::holds_alternative<ConversationPayload::KeyChangedNotification>(item.payload.value)
        && !std::holds_alternative<ConversationPayload::GroupEvent>(item.payload.value);
}

ChatSelection::MailFlow& installedMailFlow()
{
    // A function-local static is built at the first call, so the flow can be set or read at any
    // point of start-up. It is one holder for the whole program; mailAttachments reads the hook of
    // its own instance instead.
    static ChatSelection::MailFlow flow;
    return flow;
}

} // namespace

void ChatSelection::setMailFlow(MailFlow flow)
{
    installedMailFlow() = std::move(flow);
}

const ChatSelection::MailFlow& ChatSelection::mailFlow()
{
    return installedMailFlow();
}

ChatSelection::ChatSelection(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {}

ChatSelection::~ChatSelection()
{
    // The watches end first, so no attachment state is handled while the members go. The dragged
    // ids are kept outside this object and would outlast it, so they are emptied too.
    m_watches.clear();
    AttachmentDragSelection::setSelectedIds({});
}

void ChatSelection::log(const QString& event, const OrderedJsonMap& details)
{
    // Logging runs in the middle of actions. A standard exception from it becomes a warning here,
    // as it would otherwise end the action before its work is done.
    try {
        LogService::instance().logEvent(event, LogCategory::messageEvent, QStringLiteral("chat"), details);
    } catch (const std::exception& e) {
        qWarning("chat: the event %s was not logged: %s", qUtf8Printable(event), e.what());
    }
}

std::optional<ChatSelection::Mark> ChatSelection::markOf(const QString& id) const
{
    const auto found = m_items.constFind(id);
    // No value means the id is not selected, which differs from a selected message that has no
    // attachment.
    return found == m_items.constEnd() ? std::nullopt : std::optional<Mark>(found->mark);
}

bool ChatSelection::containsDeleted() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const Selected& s) { return isDeleted(s.item); });
}

bool ChatSelection::canForward() const
{
    return count() > 0 && !containsDeleted();
}

bool ChatSelection::canExport() const
{
    // The count is tested because all_of is true for an empty selection. Two ready files allow
    // export; adding a text message, marked notAttachment, or a file still pending turns it off.
    return count() > 0
        && std::all_of(m_items.begin(), m_items.end(), [](const Selected& s) { return s.mark == Mark::readyAttachment; });
}

bool ChatSelection::canCopy() const
{
    // Deleted messages and attachments rule copying out. Other kinds without text pass this test,
    // and copy simply adds nothing for them.
    return count() > 0 && !containsDeleted()
        && std::none_of(m_items.begin(), m_items.end(), [](const Selected& s) { return attachmentOf(s.item); });
}

std::optional<ConversationItem> ChatSelection::editableSelection() const
{
    if (count() != 1)
        return std::nullopt;
    // A count of 1 makes first() valid, and an id in the order list has its entry in the map, so
    // the lookup is not checked against the end.
    const ConversationItem& item = m_items.constFind(m_order.first())->item;
    // Just the user's own text messages qualify, and a forwarded one does not, even though it is
    // outgoing.
    if (item.direction != ConversationDirection::outgoing || item.forwarded
        || !std::holds_alternative<ConversationPayload::Text>(item.payload.value))
        return std::nullopt;
    return item;
}

std::optional<ConversationItem> ChatSelection::replyableSelection() const
{
    if (count() != 1)
        return std::nullopt;
    const ConversationItem& item = m_items.constFind(m_order.first())->item;
    return ChatRow::canReplyTo(item) ? std::optional<ConversationItem>(item) : std::nullopt;
}

void ChatSelection::longPress(const QString& id)
{
    // The mode starts even when the item is not found or cannot be selected, so it can be active
    // with a count of 0. Later taps then add messages.
    m_active = true;
    const std::optional<ConversationItem> item = m_hooks.find ? m_hooks.find(id) : std::nullopt;
    if (item && selectable(*item))
        select(*item);
    emit changed();
}

bool ChatSelection::tap(const QString& id)
{
    if (!m_active)
        return false;
    const std::optional<ConversationItem> item = m_hooks.find ? m_hooks.find(id) : std::nullopt;
    // The tap counts as handled although nothing changes: in selection mode a row that cannot be
    // selected must not fall back to the caller's ordinary tap handling.
    if (!item || !selectable(*item))
        return true;
    // Deselecting the last message leaves the mode active with nothing selected; clear is what
    // switches it off.
    if (isSelected(id))
        deselect(id);
    else
        select(*item);
    emit changed();
    return true;
}

void ChatSelection::setChecked(const QString& id, bool checked)
{
    if (checked) {
        // The wanted state is given, so repeating a call does not toggle. Checking a selected row
        // again refreshes its stored item, and an id that is not found selects nothing.
        if (const std::optional<ConversationItem> item = m_hooks.find ? m_hooks.find(id) : std::nullopt)
            select(*item);
    } else {
        deselect(id);
    }
    emit changed();
}

void ChatSelection::select(const ConversationItem& item)
{
    const QString id = item.id.toString(QUuid::WithoutBraces);
    const ConversationPayload::Attachment* attachment = attachmentOf(item);
    // Selecting again keeps the first place in the order: A, B and then A once more stays A, B,
    // with A's stored item replaced.
    if (!m_items.contains(id))
        m_order << id;
    // An attachment starts as pending, even when it was ready before, until its watch reports. The
    // entry must exist before watch is called, because the listener drops states for ids that are
    // not in the map.
    m_items.insert(id, {item, attachment ? Mark::pendingAttachment : Mark::notAttachment});
    if (attachment)
        watch(id, attachment->id);
    syncDragSelection();
}

void ChatSelection::deselect(const QString& id)
{
    // Removing an id that is not selected has no effect. Neither this method nor select emits
    // changed; the gesture that calls them does so once afterwards.
    m_items.remove(id);
    m_order.removeAll(id);
    m_watches.erase(id);
    syncDragSelection();
}

void ChatSelection::clear()
{
    m_watches.clear();
    m_items.clear();
    m_order.clear();
    m_active = false;
    // The members are already empty here, so whoever reads the properties on this signal sees an
    // inactive selection with a count of 0. The dragged ids follow from the empty order list.
    emit changed();
    syncDragSelection();
}

void ChatSelection::watch(const QString& id, const QUuid& attachmentId)
{
    // Any earlier subscription for this message ends before a new one is made. If there are no
    // sources now, the mark stays pending and export stays off.
    m_watches.erase(id);
    const std::optional<AttachmentSources> sources = AttachmentSources::current();
    if (!sources)
        return;
    // The listener can be called after this object is destroyed or the message is deselected. The
    // guarded pointer and the lookup by id cover both, and the lookup also keeps operator[] from
    // adding an empty entry.
    QPointer<ChatSelection> self(this);
    m_watches.insert_or_assign(id, AttachmentListCalls::getById(sources->attachments, attachmentId)
                             .listen(
                                 [self, id](Attachment state) {
                                     if (!self || !self->m_items.contains(id))
                                         return;
                                     // Each state sets the mark afresh, so a ready file becomes
                                     // pending again if a later state is not complete. A stream
                                     // error is ignored and leaves the last mark.
                                     const Attachment::Stored* stored = state.stored();
                                     self->m_items[id].mark = stored && stored->completion.isCompleted()
                                         ? Mark::readyAttachment
                                         : Mark::pendingAttachment;
                                     emit self->changed();
                                 },
                                 [](std::exception_ptr) {}));
}

void ChatSelection::syncDragSelection()
{
    // The whole list is rebuilt on each change, in selection order. Selecting a text, an image and
    // a PDF gives two ids, the image's first.
    QList<QUuid> ids;
    for (const QString& id : m_order) {
        if (const ConversationPayload::Attachment* attachment = attachmentOf(m_items.constFind(id)->item))
            ids << attachment->id;
    }
    AttachmentDragSelection::setSelectedIds(std::move(ids));
}

void ChatSelection::act(int action)
{
    // The task is detached, so the caller gets control back without waiting for the action to
    // finish.
    DetachedTask::start(run(action));
}

void ChatSelection::deleteWithScope(int scope)
{
    // Any number other than ForEveryone, such as 2, falls back to the narrower ForMe.
    DetachedTask::start(remove(scope == ForEveryone ? ForEveryone : ForMe));
}

QCoro::Task<void> ChatSelection::run(int action)
{
    switch (action) {
    case DeleteAction: {
        if (count() == 0)
            co_return;
        // The scope matters only if at least one message is outgoing and not yet deleted. One own
        // text among two received ones asks with a count of 3, and the selection stays for
        // deleteWithScope to use. Otherwise the removal goes straight to ForMe.
        const bool ownUndeleted = std::any_of(m_items.begin(), m_items.end(), [](const Selected& s) {
            return s.item.direction == ConversationDirection::outgoing && !isDeleted(s.item);
        });
        if (ownUndeleted) {
            emit deleteScopeRequested(count());
            co_return;
        }
        co_await remove(ForMe);
        co_return;
    }
    case ForwardAction:
        co_await forward();
        co_return;
    case ExportAction:
    case ShareAction: {
        // The ids are copied out because the export or share runs detached while the selection is
        // cleared at once below.
        QList<QUuid> ids;
        for (const QString& id : m_order) {
            if (const ConversationPayload::Attachment* attachment = attachmentOf(m_items.constFind(id)->item))
                ids << attachment->id;
        }
        if (!ids.isEmpty()) {
            log(action == ExportAction ? QStringLiteral("message_export") : QStringLiteral("message_share"),
                {{QStringLiteral("count"), qint64(ids.size())}});
            DetachedTask::start(action == ExportAction ? AttachmentActions::exportMany(ids)
                                                       : AttachmentActions::shareMany(ids));
        }
        clear();
        co_return;
    }
    case CopyAction:
        co_await copy();
        co_return;
    case EditAction: {
        // This is a copy of the item, so it stays valid whatever the hook does to the selection.
        // With no editable message the action stops and keeps the selection.
        const std::optional<ConversationItem> item = editableSelection();
        if (!item)
            co_return;
        log(QStringLiteral("message_edit_started"));
        if (m_hooks.edit)
            m_hooks.edit(*item);
        clear();
        co_return;
    }
    case ReplyAction: {
        const std::optional<ConversationItem> item = replyableSelection();
        if (!item)
            co_return;
        log(QStringLiteral("message_reply_started"));
        if (m_hooks.reply)
            m_hooks.reply(*item);
        clear();
        co_return;
    }
    case MailAction:
        co_await mailAttachments();
        co_return;
    default:
        // ClearAction arrives here, as does any number that is not an action.
        clear();
        co_return;
    }
}

QCoro::Task<void> ChatSelection::remove(Scope scope)
{
    QPointer<ChatSelection> self(this);
    // The ids are copied because the selection can change during each wait. Messages deselected
    // meanwhile are skipped, and if this object goes, the remaining ids are passed over without a
    // command.
    const QStringList ids = m_order;
    log(QStringLiteral("message_deleted"), {{QStringLiteral("count"), qint64(ids.size())},
                                            {QStringLiteral("scope"), scope == ForMe ? QStringLiteral("forMe")
                                                                                     : QStringLiteral("forEveryone")}});
    for (const QString& id : ids) {
        if (!self || !self->m_items.contains(id))
            continue;
        // The item is copied since its map entry may vanish during the wait. The conversation is
        // asked for anew for each message, so a command goes to the latest snapshot; without one
        // the action ends and the selection stays.
        const ConversationItem item = self->m_items.constFind(id)->item;
        const std::optional<Conversation> conversation = self->m_hooks.current ? self->m_hooks.current() : std::nullopt;
        if (!conversation)
            co_return;
        // A failure ends the action here and keeps the selection.
        if (scope == ForEveryone && item.direction == ConversationDirection::outgoing && !isDeleted(item)) {
            // ForEveryone reaches just the user's own undeleted messages. With one own and one
            // received text selected, the first goes through removeItem and the second through
            // removeMessage.
            Stream<Done> command = ConversationCalls::removeItem(*conversation, item);
            co_await command.first();
        } else {
            Stream<Done> command = ConversationCalls::removeMessage(*conversation, item.id);
            co_await command.first();
        }
    }
    if (self)
        self->clear();
}

QCoro::Task<void> ChatSelection::forward()
{
    if (count() == 0 || containsDeleted())
        co_return;
    QPointer<ChatSelection> self(this);
    log(QStringLiteral("message_forward"), {{QStringLiteral("count"), qint64(count())}});
    // The items are fixed before the picker opens, in selection order, so changes to the selection
    // while it is open do not alter what is forwarded.
    QList<ConversationItem> items;
    for (const QString& id : m_order)
        items << m_items.constFind(id)->item;
    const std::optional<ConversationList> conversations =
        m_hooks.conversations ? m_hooks.conversations() : std::nullopt;
    // The router is held by a guarded pointer because it may be destroyed while the picker is open
    // or the messages are being sent.
    QPointer<AppRouter> router = m_hooks.router ? m_hooks.router() : nullptr;
    if (!conversations || (m_hooks.pageShown && !m_hooks.pageShown())) {
        clear();
        co_return;
    }
    // Leaving the picker without confirming forwards nothing.
    std::optional<ContactShareView::Selection> picked;
    if (m_hooks.pickTargets)
        picked = co_await m_hooks.pickTargets(QPointer<QObject>(router.data()));
    if (!self)
        co_return;
    // The page may have closed while the picker was open, so it is asked again. Without a
    // pageShown hook the page counts as present, and without a pickTargets hook nothing is picked
    // and the selection just ends.
    if (!picked || picked->uids.isEmpty() || (self->m_hooks.pageShown && !self->m_hooks.pageShown())) {
        self->clear();
        co_return;
    }
    // The number of targets later decides the route: one target opens that conversation, two or
    // more lead to the conversation list.
    const QList<Uid> targets = picked->uids;
    const bool forwarded = co_await MessageForwardService::forwardMessages(*conversations, items, targets);
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(self);
    // The result is announced before the guarded pointer is tested, so it is reported even if the
    // selection went during the sending.
    showActionResults(forwarded ? texts->messagesForwarded() : texts->messageForwardFailed(),
                      forwarded ? ActionResultState::success : ActionResultState::failure);
    if (!self)
        co_return;
    if (!forwarded || (self->m_hooks.pageShown && !self->m_hooks.pageShown())) {
        self->clear();
        co_return;
    }
    // The chat page goes: its selection goes with it.
    if (router)
        router->go(targets.size() == 1 ? QStringLiteral("/conversations/") + targets.first().toString()
                                       : QStringLiteral("/conversations"));
}

QCoro::Task<void> ChatSelection::mailAttachments()
{
    QList<QUuid> ids;
    for (const QString& id : m_order) {
        if (const ConversationPayload::Attachment* attachment = attachmentOf(m_items.constFind(id)->item))
            ids << attachment->id;
    }
    // The selection may go while the mail is prepared (the flow leaves the
    // chat): nothing of it is used after this point.
    const MailFlow flow = m_hooks.mailAttachments;
    const QPointer<AppRouter> router = m_hooks.router ? m_hooks.router() : nullptr;
    // The flow, router and ids are local by now, so clearing loses nothing. With no attachments
    // the action ends here, having only cleared.
    clear();
    if (ids.isEmpty())
        co_return;
    // The count is logged first because the ids are moved into the flow below.
    log(QStringLiteral("message_mail"), {{QStringLiteral("count"), qint64(ids.size())}});
    if (flow)
        co_await flow(std::move(ids), router);
}

QCoro::Task<void> ChatSelection::copy()
{
    if (containsDeleted())
        co_return;
    // Each part ends with a line break, the last one too: a text "Hi" and a contact with the alias
    // "Desk" give "Hi", a break, "Desk" and a break.
    QString text;
    for (const QString& id : m_order) {
        const ConversationItem& item = m_items[id].item;
        if (const auto* body = std::get_if<ConversationPayload::Text>(&item.payload.value))
            text += body->contents + QLatin1Char('\n');
        else if (const auto* card = std::get_if<ConversationPayload::SharedContact>(&item.payload.value))
            text += card->alias + QLatin1Char('\n');
    }
    // With nothing to copy the clipboard keeps its content, yet the selection still ends. The
    // logged count covers all selected messages, also those that added no text, and must be read
    // before clear sets it to 0.
    if (!text.isEmpty()) {
        log(QStringLiteral("message_copy"), {{QStringLiteral("count"), qint64(count())}});
        if (m_hooks.setClipboard)
            m_hooks.setClipboard(text);
    }
    clear();
    co_return;
}

} // namespace mervanta

#include "moc_chat_selection.cpp"
