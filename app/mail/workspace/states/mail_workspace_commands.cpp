// The workspace's commands on conversations: the move menu's folders,
// moving (with undo), restoring from Trash, deleting by folder, permanent
// deletion that commits when its notice closes, emptying the Trash and the
// read state; and the notice line that shows their outcome.

#include "api/async/detached_task.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/workspace/states/mail_message_list_state.h"
#include "app/mail/workspace/states/mail_workspace_state.h"

#include "app_localizations.h"

#include <QPointer>

namespace mervanta {

namespace mail_workspace_detail {

const char* folderIcon(const EmailFolder& folder);

// Tests which alternative the folder variant holds, so no folder name or id is compared.
bool isTrashFolder(const EmailFolder& folder)
{
    return std::holds_alternative<EmailFolder::Trash>(folder.value);
}

// Rows of Trash and of a deletion: the whole list, unfiltered, unsorted.
const MailListFilter kEveryRow{{}, std::nullopt, false, false};

} // namespace mail_workspace_detail

using namespace mail_workspace_detail;

// ------------------------------------------------------------- move targets

QList<EmailFolder> MailWorkspaceState::moveTargets() const
{
    // Taken once before the loop: the folder on screen is dropped from the targets by comparing
    // tags.
    const std::optional<EmailFolderTag> shown = MailFolder::tag(m_folder);
    QList<EmailFolder> targets;
    for (const EmailFolderEntry& entry : m_store.folders()) {
        const EmailFolder& folder = entry.folder;
        if (!MailFolder::movable(folder) || std::holds_alternative<EmailFolder::Sent>(folder.value))
            continue;
        if (MailFolder::tag(folder) == shown)
            continue;
        // From Trash only Archived and named folders are offered. With Inbox, Archived and a named
        // folder Bills in the store, the list shown in Trash gives Archived and Bills; the way
        // back to Inbox is the restore command.
        if (isTrashFolder(m_folder) && !std::holds_alternative<EmailFolder::Archived>(folder.value) && !folder.otherName())
            continue;
        targets.append(folder);
    }
    return targets;
}

// Walks the targets twice so that named folders form a group of their own after the built-in ones,
// each group keeping the store's order. Each value is a folder id that moveKeys turns back into a
// folder.
QVariantList MailWorkspaceState::moveMenu() const
{
    const auto entry = [](const QString& value, const QString& label, const QString& icon) {
        return QVariantMap{{QStringLiteral("value"), value},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("icon"), icon},
                           {QStringLiteral("divider"), false}};
    };
    const QVariantMap divider{{QStringLiteral("divider"), true}};
    const QList<EmailFolder> targets = moveTargets();
    QVariantList entries;
    bool named = false;
    for (const EmailFolder& folder : targets) {
        if (folder.otherName()) {
            named = true;
            continue;
        }
        entries.append(entry(MailMessageListState::folderIdOf(folder), label(folder),
                             QString::fromLatin1(folderIcon(folder))));
    }
    if (named) {
        entries.append(divider);
        for (const EmailFolder& folder : targets) {
            if (folder.otherName())
                entries.append(entry(MailMessageListState::folderIdOf(folder), *folder.otherName(),
                                     QStringLiteral("folder")));
        }
    }
    entries.append(divider);
    // This value stands for an action instead of a folder: the view has to ask for a name and call
    // moveToNewFolder.
    entries.append(entry(QStringLiteral("new-folder"), catalogue()->mailNewFolder(),
                         QStringLiteral("create_new_folder")));
    return entries;
}

// Builds the menu for one row of the shown list; a key that is no longer listed gives an empty
// menu. What is offered depends on the shown folder, while the read entry depends on the row
// itself.
QVariantList MailWorkspaceState::rowMenu(const QString& key) const
{
    const QList<MailConversation> rows = conversationsOf({key});
    if (rows.isEmpty())
        return {};
    const auto entry = [](const char* value, const QString& label) {
        return QVariantMap{{QStringLiteral("value"), QString::fromLatin1(value)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("divider"), false}};
    };
    const QVariantMap divider{{QStringLiteral("divider"), true}};
    const std::shared_ptr<const AppLocalizations> texts = catalogue();
    QVariantList entries;
    // A row without unread mails can only be marked unread, and one unread mail is enough to offer
    // marking it read instead.
    if (rows.first().unread < 1)
        entries << entry("unread", texts->mailMarkUnread());
    else
        entries << entry("read", texts->mailMarkRead());
    entries << divider << entry("reply", texts->reply()) << entry("reply-all", texts->mailReplyAll())
            << entry("forward", texts->forward()) << divider;
    if (inTrash())
        entries << entry("restore", texts->mailRestore());
    if (MailFolder::movable(m_folder) && !std::holds_alternative<EmailFolder::Archived>(m_folder.value))
        entries << entry("archive", texts->mailArchive());
    if (MailFolder::movable(m_folder))
        entries << entry("move", texts->mailMoveTo());
    // Matches remove(), which does nothing in the Outbox.
    if (!inOutbox())
        entries << entry("delete", deleteLabel());
    entries << entry("select", texts->mailSelect());
    return entries;
}

QStringList MailWorkspaceState::targetKeys() const
{
    QStringList keys;
    for (const MailConversation& row : targets())
        keys.append(row.keyText());
    return keys;
}

// Turns keys from the views back into rows by walking the shown list. The result follows the
// list's order instead of the keys' order, a repeated key gives its row once, and a key whose row
// has left the list is dropped, so a late command acts only on what is still there.
QList<MailConversation> MailWorkspaceState::conversationsOf(const QStringList& keys) const
{
    QList<MailConversation> rows;
    for (const MailConversation& row : items()) {
        if (keys.contains(row.keyText()))
            rows.append(row);
    }
    return rows;
}

// ----------------------------------------------------------------- helpers

void MailWorkspaceState::closeAnchoredSession(const MailConversation& row)
{
    if (MailComposeSession* session = MailComposeSession::anchoredTo(QVariant(row.keyText())))
        session->close(false);
}

// The open conversation, when among the rows, is no longer open.
void MailWorkspaceState::forgetOpen(const QList<MailConversation>& rows)
{
    // At most one row can be the open one, so the first match ends the search. With nothing open
    // the empty optional equals no key. The lists are not rebuilt here; callers do that
    // afterwards.
    for (const MailConversation& row : rows) {
        if (m_openKey == row.keyText()) {
            m_openKey.reset();
            m_readerShown = false;
            return;
        }
    }
}

// What failed, for a notice: the subjects of the rows.
QString MailWorkspaceState::subjectsOf(const QList<MailConversation>& rows) const
{
    QStringList subjects;
    // A subject of blanks alone counts as missing and gets the placeholder, so that no gap appears
    // between the commas.
    for (const MailConversation& row : rows)
        subjects.append(row.subject.trimmed().isEmpty() ? catalogue()->mailNoSubject() : row.subject);
    return subjects.join(QStringLiteral(", "));
}

// -------------------------------------------------------------------- move

QCoro::Task<void> MailWorkspaceState::move(QList<MailConversation> targets, EmailFolder destination,
                                           std::optional<QString> notice)
{
    // Rows that may not be moved or already lie in the destination are left out. Archiving three
    // rows of which one is archived takes two; if none remains, the selection and the open
    // conversation stay untouched and no notice appears.
    QList<MailConversation> taken;
    for (const MailConversation& row : targets) {
        if (MailFolder::movable(row.folder) && !(row.folder == destination))
            taken.append(row);
    }
    if (taken.isEmpty())
        co_return;
    // Copied before forgetOpen clears them, so that undo can open the conversation again.
    const std::optional<QString> openKey = m_openKey;
    const bool readerShown = m_readerShown;
    // Only a move to Trash closes the inline replies of the rows; after other moves a reply being
    // written stays open.
    if (isTrashFolder(destination)) {
        for (const MailConversation& row : taken)
            closeAnchoredSession(row);
    }
    // The view is brought up to date before the wait below, so it does not depend on how long the
    // store takes.
    m_selection.clear();
    forgetOpen(taken);
    rebuild();

    // The workspace may be destroyed during a wait, so self is tested after each one before a
    // member is touched. The store pointer has no such test: the store must outlive the notice and
    // its undo.
    QPointer<MailWorkspaceState> self(this);
    MailStore* store = &m_store;
    // The undo goes through the access the move used, also after the store
    // stopped.
    const std::shared_ptr<MailCoreAccess> access = m_store.coreAccess();
    std::optional<MailUndoData> undo;
    try {
        // A thrown error leaves undo without a value, which is reported as a failed move. A value
        // that is empty means there is nothing to take back, and the command then ends without a
        // notice.
        undo = co_await m_store.move(taken, destination);
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    if (!undo) {
        showNotice(catalogue()->mailMoveFailed());
        co_return;
    }
    if (undo->isEmpty())
        co_return;
    const QString text = notice.value_or(catalogue()->mailMovedTo(label(destination)));
    MailUndoData data = *undo;
    // Showing this notice closes the one before it, so a permanent deletion still waiting behind
    // that one is committed now.
    showNoticeWith(
        text,
        [self, store, access, data, openKey, readerShown] {
            // The coroutine lambda captures nothing and gets all it needs as parameters.
            // Parameters are copied into the coroutine's frame, while captures would live in the
            // lambda object, which is gone once the call has returned at its first wait.
            DetachedTask::start([](QPointer<MailWorkspaceState> self, MailStore* store,
                                   std::shared_ptr<MailCoreAccess> access, MailUndoData data,
                                   std::optional<QString> openKey, bool readerShown) -> QCoro::Task<void> {
                const MailUndoData failed = co_await store->restore(data, access);
                if (!self)
                    co_return;
                // What stayed where it was moved is reported.
                if (!failed.isEmpty()) {
                    self->showNotice(self->catalogue()->mailMoveFailed());
                    co_return;
                }
                // Another conversation opened in the meantime wins; the earlier one returns only
                // when none is open.
                if (!self->m_openKey && openKey) {
                    self->m_openKey = openKey;
                    self->m_readerShown = readerShown;
                    self->rebuild();
                }
            }(self, store, access, data, openKey, readerShown));
        },
        {});
}

// Moves to Inbox whatever folder the mails came from before Trash. It is no coroutine itself but
// hands on the task of move, with its own notice text in place of the usual one.
QCoro::Task<void> MailWorkspaceState::restoreFromTrash(QList<MailConversation> targets)
{
    return move(std::move(targets), EmailFolder{EmailFolder::Inbox{}}, catalogue()->mailRestored());
}

// ------------------------------------------------------------------ delete

void MailWorkspaceState::remove(const QList<MailConversation>& targets)
{
    if (targets.isEmpty() || inOutbox())
        return;
    // In Trash and Drafts there is no further stop, so the rows are deleted for good; elsewhere
    // they go to Trash with an undo.
    if (inTrash() || inDrafts())
        deletePermanently(targets);
    else
        DetachedTask::start(move(targets, EmailFolder{EmailFolder::Trash{}}));
}

// Deletes in two steps: the rows are hidden at once, and the store commits only when the notice
// closes without undo. Undo brings the hidden rows back instead, so for one notice either
// undoDelete or commitDelete runs, never both.
void MailWorkspaceState::deletePermanently(const QList<MailConversation>& targets)
{
    if (targets.isEmpty())
        return;
    const std::optional<QString> openKey = m_openKey;
    const bool readerShown = m_readerShown;
    for (const MailConversation& row : targets) {
        closeAnchoredSession(row);
        // A draft can be open in a composer of its own, found by the id of its latest mail,
        // besides the inline reply found by the row key. Both are closed so that neither keeps
        // editing a draft being deleted.
        if (MailFolder::isDrafts(row.folder)) {
            if (MailComposeSession* session = MailComposeSession::forEmail(row.latest().id))
                session->close(false);
        }
    }
    // Must come before rebuild, which would otherwise still find the rows in the store's list.
    m_store.hideForDelete(targets);
    m_selection.clear();
    m_openKey.reset();
    m_readerShown = false;
    rebuild();

    const int count = static_cast<int>(targets.size());
    // Only the first row decides between the two wordings, so the targets are expected to be of
    // one kind, all with an anchor or all without.
    const QString text = targets.first().anchor ? catalogue()->mailMessagesPermanentlyDeleted(count)
                                                : catalogue()->mailPermanentlyDeleted(count);
    QPointer<MailWorkspaceState> self(this);
    MailStore* store = &m_store;
    showNoticeWith(
        text,
        [self, store, targets, openKey, readerShown] {
            // Runs even when the workspace is gone, because the store still hides the rows; only
            // reopening the conversation needs self.
            store->undoDelete(targets);
            if (self && !self->m_openKey && openKey) {
                self->m_openKey = openKey;
                self->m_readerShown = readerShown;
                self->rebuild();
            }
        },
        [self, store, targets](bool undone) {
            // closeNotice calls this handler after an undo as well, and without this return the
            // rows just brought back would be deleted.
            if (undone)
                return;
            // Replaced, timed out, dismissed or removed with the workspace:
            // the deletion is made for good; what the core kept comes back
            // and is reported.
            DetachedTask::start([](QPointer<MailWorkspaceState> self, MailStore* store,
                                   QList<MailConversation> targets) -> QCoro::Task<void> {
                const QList<MailConversation> failed = co_await store->commitDelete(targets);
                if (self && !failed.isEmpty())
                    self->showNotice(self->catalogue()->errorMessage(self->subjectsOf(failed)));
            }(self, store, targets));
        });
}

// Counts with the unfiltered list, so a filter set in the view does not lower the number the user
// is asked to confirm.
int MailWorkspaceState::trashCount() const
{
    return static_cast<int>(m_store.list(EmailFolder{EmailFolder::Trash{}}, kEveryRow).size());
}

// Commits at once and offers no undo, unlike deletePermanently; the question put by askEmptyTrash
// comes first. The rows are fixed at the start, so mail reaching Trash during the wait is not
// deleted.
QCoro::Task<void> MailWorkspaceState::emptyTrash()
{
    const QList<MailConversation> rows = m_store.list(EmailFolder{EmailFolder::Trash{}}, kEveryRow);
    if (rows.isEmpty())
        co_return;
    for (const MailConversation& row : rows)
        closeAnchoredSession(row);
    m_store.hideForDelete(rows);
    forgetOpen(rows);
    // Only the deleted rows leave the selection; rows selected in another folder stay selected.
    for (const MailConversation& row : rows)
        m_selection.remove(row.keyText());
    rebuild();

    QPointer<MailWorkspaceState> self(this);
    const QList<MailConversation> failed = co_await m_store.commitDelete(rows);
    if (!self)
        co_return;
    // Only what is gone is reported as deleted.
    if (!failed.isEmpty()) {
        // If two of five rows fail, the notice names those two subjects and says nothing of the
        // three that are gone.
        showNotice(catalogue()->errorMessage(subjectsOf(failed)));
        co_return;
    }
    const int count = static_cast<int>(rows.size());
    showNotice(rows.first().anchor ? catalogue()->mailMessagesPermanentlyDeleted(count)
                                   : catalogue()->mailPermanentlyDeleted(count));
}

// -------------------------------------------------------------- read state

void MailWorkspaceState::setRead(const QList<MailConversation>& targets, bool read)
{
    // Drafts have no read state to change here, so they are left out; a choice of drafts alone
    // does nothing.
    QList<MailConversation> taken;
    for (const MailConversation& row : targets) {
        if (!MailFolder::isDrafts(row.folder))
            taken.append(row);
    }
    if (taken.isEmpty())
        return;
    // The reading pane marks its open conversation read while it is active, so leaving it open
    // would cancel the new unread mark. It is closed before the store is told.
    if (!read) {
        forgetOpen(taken);
        rebuild();
    }
    DetachedTask::start(m_store.setRead(taken, read));
}

// ------------------------------------------------------------ views' forms

void MailWorkspaceState::moveKeys(const QStringList& keys, const QString& folder)
{
    // An id that names no folder gives no destination, and nothing is moved.
    if (const std::optional<EmailFolder> destination = MailMessageListState::folderFromId(folder))
        DetachedTask::start(move(conversationsOf(keys), *destination));
}

void MailWorkspaceState::archiveKeys(const QStringList& keys)
{
    DetachedTask::start(move(conversationsOf(keys), EmailFolder{EmailFolder::Archived{}}));
}

void MailWorkspaceState::restoreKeys(const QStringList& keys)
{
    DetachedTask::start(restoreFromTrash(conversationsOf(keys)));
}

void MailWorkspaceState::deleteKeys(const QStringList& keys)
{
    remove(conversationsOf(keys));
}

void MailWorkspaceState::setReadKeys(const QStringList& keys, bool read)
{
    setRead(conversationsOf(keys), read);
}

void MailWorkspaceState::moveToNewFolder(const QStringList& keys, const QString& name)
{
    // The rows are looked up before the folder is made, because the shown list may change during
    // that wait.
    const QList<MailConversation> rows = conversationsOf(keys);
    DetachedTask::start([](QPointer<MailWorkspaceState> self, QList<MailConversation> rows,
                           QString name) -> QCoro::Task<void> {
        const bool created = co_await self->createFolder(name);
        // The rows move only once the folder exists; when creating it fails they stay where they
        // are.
        if (created && self)
            co_await self->move(rows, EmailFolder{EmailFolder::Other{name}});
    }(QPointer<MailWorkspaceState>(this), rows, name));
}

void MailWorkspaceState::askEmptyTrash()
{
    if (const int count = trashCount(); count > 0)
        emit emptyTrashAsked(count);
}

// Empties what Trash holds at the time of confirming. If five were asked about and two more have
// arrived since, all seven are deleted.
void MailWorkspaceState::confirmEmptyTrash()
{
    DetachedTask::start(emptyTrash());
}

// The index counts in the store's whole folder list, not in moveTargets, so the view must keep
// that order. The shown folder and others that take no mail refuse the drop.
bool MailWorkspaceState::acceptsDrop(int index) const
{
    const QList<EmailFolderEntry> entries = m_store.folders();
    return index >= 0 && index < entries.size() && moveTargets().contains(entries[index].folder);
}

void MailWorkspaceState::dropOn(int index, const QStringList& keys)
{
    // Checked again at the drop, since the folders may have changed while dragging; this also
    // keeps the index within the list.
    if (acceptsDrop(index))
        DetachedTask::start(move(conversationsOf(keys), m_store.folders()[index].folder));
}

// The number must be the value of a MailToolbarAction; one that matches no case does nothing. The
// chosen rows are fixed before the action starts to change the selection.
void MailWorkspaceState::runAction(int action)
{
    const QList<MailConversation> chosen = targets();
    switch (static_cast<MailToolbarAction>(action)) {
    case MailToolbarAction::emptyTrash: askEmptyTrash(); break;
    case MailToolbarAction::remove: remove(chosen); break;
    case MailToolbarAction::restore: DetachedTask::start(restoreFromTrash(chosen)); break;
    case MailToolbarAction::archive: DetachedTask::start(move(chosen, EmailFolder{EmailFolder::Archived{}})); break;
    case MailToolbarAction::markRead: setRead(chosen, true); break;
    case MailToolbarAction::markUnread: setRead(chosen, false); break;
    case MailToolbarAction::move: break; // the view opens the move menu
    }
}

// ----------------------------------------------------------------- notices

void MailWorkspaceState::showNotice(const QString& text)
{
    showNoticeWith(text, {}, {});
}

// Either function may be empty, and closeNotice tests for that before calling. Each notice gets a
// new serial, by which the view's later answers are matched to it.
void MailWorkspaceState::showNoticeWith(const QString& text, std::function<void()> undo,
                                        std::function<void(bool undone)> closed)
{
    // The notice shown is replaced: it closes first (a pending deletion
    // behind it commits).
    closeNotice(false);
    m_notice = Notice{++m_noticeSerial, text, std::move(undo), std::move(closed)};
    emit noticeChanged();
    emit notice(text);
}

void MailWorkspaceState::closeNotice(bool undone)
{
    if (!m_notice)
        return;
    // The notice is copied and cleared before its handlers run. A handler may show a notice
    // itself, as a failed undo of a move can; that one must neither close this notice a second
    // time nor be wiped afterwards.
    const Notice closing = *m_notice;
    m_notice.reset();
    emit noticeChanged();
    // Undo runs first, then the closed handler, which is told of it. Without undo only the closed
    // handler runs.
    if (undone && closing.undo)
        closing.undo();
    if (closing.closed)
        closing.closed(undone);
}

// Answers from the view can arrive late. If notice 7 has been replaced by 8, closing 7 is ignored
// and cannot commit the deletion waiting behind 8.
void MailWorkspaceState::noticeClosed(int serial)
{
    if (m_notice && m_notice->serial == serial)
        closeNotice(false);
}

// The same serial check keeps a late press on a replaced notice from undoing the newer command.
void MailWorkspaceState::noticeUndo(int serial)
{
    if (m_notice && m_notice->serial == serial)
        closeNotice(true);
}

} // namespace mervanta
