// The workspace's folders and actions: the folder rows and their widths,
// switching folders, the named folders' management, the toolbar's actions
// and the more menu.

#include "api/async/detached_task.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/workspace/states/mail_message_list_state.h"
#include "app/mail/workspace/states/mail_workspace_state.h"
#include "app/widgets/pane_style.h"

#include "app_localizations.h"

#include <QFont>
#include <QHash>
#include <QPointer>

namespace mervanta {

namespace mail_workspace_detail {

using CatalogueText = QString (AppLocalizations::*)() const;

// The catalogue's texts of the keys the toolbar and the menu name.
const QHash<QByteArray, CatalogueText>& catalogueTexts()
{
    // Built once, on the first call. text() shows a key that has no entry here as the raw key, so
    // a new toolbar or menu label needs its entry added to this table.
    static const QHash<QByteArray, CatalogueText> texts{
        {"mailEmptyTrash", &AppLocalizations::mailEmptyTrash},
        {"mailDeletePermanently", &AppLocalizations::mailDeletePermanently},
        {"delete", &AppLocalizations::delete_},
        {"mailRestore", &AppLocalizations::mailRestore},
        {"mailArchive", &AppLocalizations::mailArchive},
        {"mailMove", &AppLocalizations::mailMove},
        {"mailMoveTo", &AppLocalizations::mailMoveTo},
        {"mailMarkRead", &AppLocalizations::mailMarkRead},
        {"mailMarkUnread", &AppLocalizations::mailMarkUnread},
        {"reply", &AppLocalizations::reply},
        {"mailReplyAll", &AppLocalizations::mailReplyAll},
        {"forward", &AppLocalizations::forward},
        {"mailSelectAll", &AppLocalizations::mailSelectAll},
        {"mailClearSelection", &AppLocalizations::mailClearSelection},
    };
    return texts;
}

const char* folderIcon(const EmailFolder& folder)
{
    // The cases are positions in the folder variant, in the same order as workspaceSystemFolders()
    // and label() use. Reordering the alternatives still compiles but gives folders the wrong
    // icons and names, so change all of these together.
    switch (folder.value.index()) {
    case 0: return "inbox";
    case 1: return "archive";
    case 2: return "outbox";
    case 3: return "send";
    case 4: return "edit_note";
    case 5: return "delete";
    default: return "folder";
    }
}

const QList<EmailFolder>& workspaceSystemFolders()
{
    // takenFolderNames() turns this list into labels, which is how the system folders' translated
    // names come to be counted among the taken ones.
    static const QList<EmailFolder> folders{EmailFolder{EmailFolder::Inbox{}}, EmailFolder{EmailFolder::Archived{}},
                                            EmailFolder{EmailFolder::Outbox{}}, EmailFolder{EmailFolder::Sent{}},
                                            EmailFolder{EmailFolder::Draft{}},  EmailFolder{EmailFolder::Trash{}}};
    return folders;
}

QFont paneFont(const AppTheme& theme, double size, int weight)
{
    // Goes through paneText() so that the measuring fonts take the family, size and weight that
    // the pane's style resolves to for this theme. QFont takes whole pixels, so the size is
    // rounded: 13.6 becomes 14.
    const PaneText text = paneText(theme, size, std::nullopt, std::nullopt, weight);
    QFont font(text.style.renderFamily());
    font.setPixelSize(static_cast<int>(std::lround(text.style.pixelSize)));
    font.setWeight(static_cast<QFont::Weight>(text.style.renderWeight()));
    return font;
}

} // namespace mail_workspace_detail

using namespace mail_workspace_detail;

QString MailWorkspaceState::text(const char* key) const
{
    // A key missing from the table yields a null member pointer, and the next line then falls back
    // to the key itself instead of calling through it.
    const CatalogueText member = catalogueTexts().value(QByteArray(key));
    return member ? (catalogue().get()->*member)() : QString::fromLatin1(key);
}

QString MailWorkspaceState::label(const EmailFolder& folder) const
{
    // Held in a local so that the catalogue stays alive through whichever call the switch makes.
    const std::shared_ptr<const AppLocalizations> texts = catalogue();
    switch (folder.value.index()) {
    case 0: return texts->mailFolderInbox();
    case 1: return texts->mailFolderArchive();
    case 2: return texts->mailFolderOutbox();
    case 3: return texts->mailFolderSent();
    case 4: return texts->mailFolderDrafts();
    case 5: return texts->mailFolderTrash();
    // Reached for every alternative past the six system folders. The dereference relies on
    // otherName() being non-null for them; the name is shown as it stands, untranslated.
    default: return *folder.otherName();
    }
}

MailFolderThresholds MailWorkspaceState::folderThresholds() const
{
    QList<MailFolderMeasure> measures;
    // Each measure holds what a row draws, the label and the count, so a new count, a renamed
    // folder or another language makes the list differ from the cached one.
    for (const EmailFolderEntry& entry : m_store.folders())
        measures.append({label(entry.folder), m_store.count(entry.folder), entry.folder.otherName() != nullptr});
    const QFont countFont = paneFont(m_theme, 12, 400);
    const QFont labelFont = paneFont(m_theme, 14, 600);
    // The thresholds are measured again only when an input differs from the one stored with them.
    // An input newly used by the measuring must join this comparison, or a stale result would be
    // returned.
    if (!m_folderMeasures || m_folderMeasures->folders != measures || m_folderMeasures->countFont != countFont
        || m_folderMeasures->labelFont != labelFont) {
        m_folderMeasures = FolderMeasures{measures, countFont, labelFont,
                                          mailFolderThresholds(measures, countFont, labelFont)};
    }
    return m_folderMeasures->thresholds;
}

// The index in each row is the folder's position in the store's list at this moment, and
// pickFolder(int) looks it up in that list again. Rows must therefore be rebuilt whenever the
// store's folders change.
QVariantList MailWorkspaceState::folderRows() const
{
    QVariantList rows;
    const QList<EmailFolderEntry> entries = m_store.folders();
    for (int index = 0; index < entries.size(); ++index) {
        const EmailFolder& folder = entries[index].folder;
        const QString name = label(folder);
        const qint64 count = m_store.count(folder);
        rows.append(QVariantMap{{QStringLiteral("index"), index},
                                {QStringLiteral("label"), name},
                                {QStringLiteral("icon"), QString::fromLatin1(folderIcon(folder))},
                                {QStringLiteral("count"), count},
                                {QStringLiteral("named"), folder.otherName() != nullptr},
                                {QStringLiteral("shown"), folder == m_folder},
                                {QStringLiteral("tooltip"), mailFolderTooltip(name, count)}});
    }
    return rows;
}

QString MailWorkspaceState::folderLabel() const
{
    return label(m_folder);
}

bool MailWorkspaceState::inDrafts() const
{
    return std::holds_alternative<EmailFolder::Draft>(m_folder.value);
}

bool MailWorkspaceState::inTrash() const
{
    return std::holds_alternative<EmailFolder::Trash>(m_folder.value);
}

bool MailWorkspaceState::inOutbox() const
{
    return std::holds_alternative<EmailFolder::Outbox>(m_folder.value);
}

// ----------------------------------------------------------------- targets

QList<MailConversation> MailWorkspaceState::items() const
{
    // What the list shows: a conversation its search or filters hide is
    // no target of the actions, even while it is open.
    return m_store.list(m_folder, m_list ? m_list->listFilter() : MailListFilter{});
}

void MailWorkspaceState::setListState(MailMessageListState* list)
{
    // Setting the same list again must neither reconnect nor announce a change.
    if (m_list == list)
        return;
    // Cut before the pointer is replaced, so that filter changes in the previous list no longer
    // refresh this workspace. A null list is allowed, and items() then uses a default filter.
    disconnect(m_listFilter);
    m_list = list;
    if (list)
        m_listFilter = connect(list, &MailMessageListState::filterChanged, this, &MailWorkspaceState::changed);
    emit changed();
}

std::optional<MailConversation> MailWorkspaceState::current() const
{
    // Looks in the whole folder without the list's filter, unlike items(). The open conversation
    // can therefore still be found here while a search hides its row.
    return m_store.conversation(m_folder, m_openKey);
}

// The selection takes precedence over the open conversation, and both count only among the rows
// shown. With rows A, B and C, B open and A and C selected, the result is A and C; with nothing
// selected it is B alone. Selected keys whose rows are hidden are skipped, and the result follows
// list order.
QList<MailConversation> MailWorkspaceState::targets() const
{
    const QList<MailConversation> rows = items();
    QList<MailConversation> chosen;
    for (const MailConversation& row : rows) {
        const QString key = row.keyText();
        if (m_selection.isEmpty() ? m_openKey == key : m_selection.contains(key))
            chosen.append(row);
        // Without a selection only one row can be the target, so the search ends once it is found.
        if (m_selection.isEmpty() && !chosen.isEmpty())
            break;
    }
    return chosen;
}

bool MailWorkspaceState::anyUnread(const QList<MailConversation>& rows) const
{
    return std::any_of(rows.begin(), rows.end(), [](const MailConversation& row) { return row.unread > 0; });
}

bool MailWorkspaceState::emptiable() const
{
    // Uses a filter of its own rather than the list's, so a search that hides every row does not
    // make the trash count as empty.
    return inTrash() && !m_store.list(m_folder, MailListFilter{{}, std::nullopt, false, false}).isEmpty();
}

QString MailWorkspaceState::deleteLabel() const
{
    return text(inTrash() ? "mailDeletePermanently" : "delete");
}

// ---------------------------------------------------------- toolbar, menu

QList<MailToolbarItem> MailWorkspaceState::toolbarItems() const
{
    const QList<MailConversation> chosen = targets();
    // The same targets() that the actions work on decide which buttons appear, so the toolbar and
    // its effect agree.
    return mailToolbarActions(m_folder, !chosen.isEmpty(), emptiable(), anyUnread(chosen));
}

QVariantList MailWorkspaceState::toolbarActions() const
{
    QVariantList actions;
    for (const MailToolbarItem& item : toolbarItems()) {
        actions.append(QVariantMap{{QStringLiteral("action"), static_cast<int>(item.action)},
                                   {QStringLiteral("label"), text(item.labelKey)},
                                   {QStringLiteral("icon"), QString::fromLatin1(item.icon)},
                                   {QStringLiteral("enabled"), true},
                                   {QStringLiteral("opensMenu"), item.action == MailToolbarAction::move}});
    }
    return actions;
}

// Measures the labels of the same toolbarItems() that toolbarActions() hands out. A label changed
// in one place must change in the other, or the width no longer fits what is drawn.
double MailWorkspaceState::toolbarWidth() const
{
    QStringList labels;
    for (const MailToolbarItem& item : toolbarItems())
        labels.append(text(item.labelKey));
    // The filled button's label: the controls' 14 px medium label text.
    QFont button(m_theme.fontFamily);
    button.setPixelSize(14);
    button.setWeight(QFont::Medium);
    const QString newMail = catalogue()->mailNew();
    const QFont labelFont = paneFont(m_theme, 14, 400);
    // Measured again only when a text or a font differs from the stored one, which covers changes
    // of language, theme and the set of actions.
    if (!m_toolbarMeasures || m_toolbarMeasures->newMail != newMail || m_toolbarMeasures->buttonFont != button
        || m_toolbarMeasures->labels != labels || m_toolbarMeasures->labelFont != labelFont) {
        m_toolbarMeasures =
            ToolbarMeasures{newMail, button, labels, labelFont, mailToolbarWidth(newMail, button, labels, labelFont)};
    }
    return m_toolbarMeasures->width;
}

QVariantList MailWorkspaceState::moreMenu() const
{
    const QList<MailConversation> chosen = targets();
    QVariantList entries;
    for (const MailMoreMenuEntry& entry :
         mailMoreMenu(m_folder, static_cast<int>(chosen.size()), anyUnread(chosen), !items().isEmpty(),
                      !m_selection.isEmpty())) {
        // An entry with an empty value stands for a divider. Its map carries only the divider
        // flag, so a reader must test that flag before using the other keys.
        if (entry.value.isEmpty()) {
            entries.append(QVariantMap{{QStringLiteral("divider"), true}});
            continue;
        }
        entries.append(QVariantMap{{QStringLiteral("divider"), false},
                                   {QStringLiteral("value"), entry.value},
                                   {QStringLiteral("label"), text(entry.labelKey)},
                                   {QStringLiteral("enabled"), entry.enabled}});
    }
    return entries;
}

// The strings are the values moreMenu() hands out; one that matches no branch does nothing.
void MailWorkspaceState::menuChosen(const QString& value)
{
    if (value == QLatin1String("select")) {
        // Starts from the present selection, so rows selected earlier but now hidden by a filter
        // stay selected. With A selected and hidden, and B and C shown, the result is A, B and C.
        QSet<QString> keys = m_selection;
        for (const MailConversation& row : items())
            keys.insert(row.keyText());
        setSelection(keys);
    } else if (value == QLatin1String("clear")) {
        setSelection({});
    } else if (value == QLatin1String("read") || value == QLatin1String("unread")) {
        setRead(targets(), value == QLatin1String("read"));
    } else if (value == QLatin1String("restore")) {
        // targets() is evaluated before the task starts, so the action applies to the rows chosen
        // at the click, even if the selection changes while it runs.
        DetachedTask::start(restoreFromTrash(targets()));
    } else if (value == QLatin1String("archive")) {
        DetachedTask::start(move(targets(), EmailFolder{EmailFolder::Archived{}}));
    }
}

// ----------------------------------------------------------------- folders

void MailWorkspaceState::pickFolder(int index)
{
    const QList<EmailFolderEntry> entries = m_store.folders();
    // The list may have shrunk since the row was drawn, so an index outside it is ignored.
    if (index >= 0 && index < entries.size())
        pickFolder(entries[index].folder);
}

void MailWorkspaceState::pickFolder(const EmailFolder& folder)
{
    emit closeDrawer();
    // Runs while m_folder still names the old folder, and its own rebuild() announces that state
    // once. The rebuild() at the end is what publishes the new folder, key and cleared selection
    // together.
    releasePane();
    m_folder = folder;
    m_readerShown = false;
    m_selection.clear();
    // Drafts keep the open key; elsewhere a conversation the folder does not
    // hold gives way to the folder's first.
    if (!inDrafts() && !m_store.conversation(m_folder, m_openKey)) {
        const QList<MailConversation> rows = items();
        // items() applies the list's filter, so the first row is the first one shown. With no rows
        // the key is cleared and no conversation is open.
        m_openKey = rows.isEmpty() ? std::nullopt : std::optional<QString>(rows.first().keyText());
    }
    rebuild();
}

QStringList MailWorkspaceState::takenFolderNames(const QString& except) const
{
    QStringList labels;
    for (const EmailFolder& folder : workspaceSystemFolders())
        labels.append(label(folder));
    // An empty exception is passed as no exception at all; a rename gives the folder's present
    // name here.
    const QSet<QString> taken = mailTakenFolderNames(
        labels, m_store.customFolders(), except.isEmpty() ? std::nullopt : std::optional<QString>(except));
    QStringList names(taken.begin(), taken.end());
    // A QSet has no stable order, so sorting gives the same list for the same names each time.
    names.sort();
    return names;
}

// The name is taken by value because the coroutine may outlive the caller's string across the
// suspension. The result is true only if the folder was added and the workspace still exists.
QCoro::Task<bool> MailWorkspaceState::createFolder(QString name)
{
    QPointer<MailWorkspaceState> self(this);
    bool failed = false;
    try {
        co_await m_store.addFolder(name);
    } catch (const std::exception&) {
        failed = true;
    }
    // The workspace may be destroyed while the store works. No member may be touched after the
    // await until this check has passed, which is why the catch only sets a flag and the notice
    // comes later.
    if (!self)
        co_return false;
    if (failed) {
        showNotice(catalogue()->mailFolderCreateFailed());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> MailWorkspaceState::renameFolder(QString oldName, QString newName)
{
    QPointer<MailWorkspaceState> self(this);
    // Three outcomes: empty when the store threw, false when it declined the new name, true when
    // the folder was renamed. The first two each show their own notice.
    std::optional<bool> renamed;
    try {
        renamed = co_await m_store.renameFolder(oldName, newName);
    } catch (const std::exception&) {
    }
    if (!self)
        co_return false;
    if (!renamed) {
        showNotice(catalogue()->mailFolderRenameFailed());
        co_return false;
    }
    if (!*renamed) {
        showNotice(catalogue()->mailFolderExists());
        co_return false;
    }
    // Compared after the await, since the user may have switched folders meanwhile. Only a
    // workspace still showing the old name follows the rename, and it keeps its open conversation
    // key and selection.
    if (m_folder == EmailFolder{EmailFolder::Other{oldName}}) {
        m_folder = EmailFolder{EmailFolder::Other{newName}};
        rebuild();
    }
    co_return true;
}

QCoro::Task<bool> MailWorkspaceState::removeFolder(QString name)
{
    QPointer<MailWorkspaceState> self(this);
    bool failed = false;
    try {
        co_await m_store.removeFolder(name);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self)
        co_return false;
    if (failed) {
        showNotice(catalogue()->mailRemoveFolderFailed());
        co_return false;
    }
    // The shown folder no longer exists, so the workspace moves to the inbox. Going through
    // pickFolder() also releases the compose pane and clears the selection; a workspace showing
    // another folder is left as it is.
    if (m_folder == EmailFolder{EmailFolder::Other{name}})
        pickFolder(EmailFolder{EmailFolder::Inbox{}});
    co_return true;
}

void MailWorkspaceState::createAndOpenFolder(const QString& name)
{
    // The lambda captures nothing and takes its values as parameters, because those are copied
    // into the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    DetachedTask::start([](QPointer<MailWorkspaceState> self, QString name) -> QCoro::Task<void> {
        const bool created = co_await self->createFolder(name);
        // The pointer is checked again after the await, and a failed creation, already reported by
        // createFolder(), leaves the current folder in place.
        if (created && self)
            self->pickFolder(EmailFolder{EmailFolder::Other{name}});
    }(QPointer<MailWorkspaceState>(this), name));
}

void MailWorkspaceState::renameFolderNamed(const QString& oldName, const QString& newName)
{
    // The references are copied into the coroutine's by-value parameters, so the caller's strings
    // need not outlive this call. The result is dropped, as renameFolder() shows its own notices.
    DetachedTask::start(renameFolder(oldName, newName));
}

void MailWorkspaceState::removeFolderNamed(const QString& name)
{
    DetachedTask::start(removeFolder(name));
}

} // namespace mervanta
