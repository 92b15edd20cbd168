/*
 * Drives the mail list of the chosen folder and feeds its rows and marks to a
 * MailMessageListModel. Changes to the folder, search or filter go through relist, which asks the
 * store for the rows again; selection, expansion and the open conversation go through updateMarks,
 * which leaves the rows alone. Store changes are gathered into a relist queued on the event loop,
 * while the user's own filter changes relist at once. Drafts go to a compose session instead of
 * the reader, loaded from the store when no session has them yet.
 */
#include "app/mail/workspace/states/mail_message_list_state.h"

#include "api/async/detached_task.h"
#include "app/l10n/localization_scope.h"
#include "app/mail/compose/engine/mail_compose_session.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_formatters.h"
#include "app/mail/engine/mail_store.h"
#include "app/mail/workspace/states/mail_contact_card_state.h"
#include "app/utils/icu_date_format.h"

#include "app_localizations.h"

#include <QQmlEngine>
#include <QTimer>

#include <chrono>

namespace mervanta {

namespace mail_list_state_detail {

// Milliseconds since the epoch times 1000: 1500 ms becomes 1500000 microseconds.
MicrosecondTime microsecondsOf(const QDateTime& date)
{
    return MicrosecondTime(std::chrono::microseconds(date.toMSecsSinceEpoch() * 1000));
}

// Marks the id of a named folder, so a folder called Bills has the id "folder:Bills" and its name
// cannot be mistaken for a system folder's id.
const char* const folderPrefix = "folder:";

} // namespace mail_list_state_detail

MailMessageListState::MailMessageListState(QObject* parent)
    : QObject(parent)
    , m_model(new MailMessageListModel(this))
{
    setStore(&MailStore::instance());
}

MailMessageListState::~MailMessageListState() = default;

// The old connections are cut first, so only the store set last can queue a relist. The store must
// not be null, as it is used at once.
void MailMessageListState::setStore(MailStore* store)
{
    QObject::disconnect(m_storeConnection);
    QObject::disconnect(m_contentConnection);
    m_store = store;
    m_storeConnection = connect(store, &MailStore::changed, this, &MailMessageListState::scheduleRelist);
    m_contentConnection = connect(store, &MailStore::contentRead, this, &MailMessageListState::contentRead);
    // The callbacks read m_store when they are called, but the directory pointer is bound to this
    // very store, so the source is built anew for each store.
    MailMessageListModel::Source source;
    source.directory = &store->directory();
    source.content = [this](const QUuid& id) { return m_store->content(id); };
    source.hasAttachments = [this](const MailConversation& row) { return m_store->hasAttachments(row); };
    source.hasDraft = [this](const MailConversation& row) { return m_store->hasDraft(row); };
    source.time = [this](const QDateTime& date) {
        const AppLocalizations* texts = catalogue();
        return texts ? mailShortTime(*texts, mail_list_state_detail::microsecondsOf(date)) : QString();
    };
    m_model->setSource(std::move(source));
    // Queued, not run at once: the constructor comes through here too, before a QML engine is
    // attached from which the catalogue could be found.
    scheduleRelist();
}

void MailMessageListState::setCatalogue(std::shared_ptr<const AppLocalizations> catalogue)
{
    m_catalogue = std::move(catalogue);
    scheduleRelist();
}

const AppLocalizations* MailMessageListState::catalogue() const
{
    // Only a catalogue that was found is kept. A call made before the engine or its scope is there
    // returns null and the next call looks again.
    if (!m_catalogue) {
        if (LocalizationScope* scope = LocalizationScope::ofEngine(qmlEngine(this)))
            m_catalogue = scope->sharedCatalogue();
    }
    return m_catalogue.get();
}

MailStore& MailMessageListState::store() const
{
    return *m_store;
}

QVariant MailMessageListState::avatarContact(const QString& address) const
{
    return mailAvatarContactFor(store().directory(), address);
}

// A system folder's id is its variant name, picked by the index of the alternative it holds.
QString MailMessageListState::folderIdOf(const EmailFolder& folder)
{
    if (const QString* name = folder.otherName())
        return QString::fromLatin1(mail_list_state_detail::folderPrefix) + *name;
    return QString::fromLatin1(EmailFolder::variantNames[folder.value.index()]);
}

// Reverses folderIdOf: "folder:Bills" loses its 7-character prefix and gives the other folder
// named Bills. An id that fits nothing gives no folder, and setFolderId then keeps the present
// one.
std::optional<EmailFolder> MailMessageListState::folderFromId(const QString& id)
{
    const QLatin1String prefix(mail_list_state_detail::folderPrefix);
    if (id.startsWith(prefix))
        return EmailFolder{EmailFolder::Other{id.mid(prefix.size())}};
    static const std::array<EmailFolder, 6> system = {
        EmailFolder{EmailFolder::Inbox{}}, EmailFolder{EmailFolder::Archived{}}, EmailFolder{EmailFolder::Outbox{}},
        EmailFolder{EmailFolder::Sent{}},  EmailFolder{EmailFolder::Draft{}},    EmailFolder{EmailFolder::Trash{}}};
    for (const EmailFolder& folder : system) {
        if (id == QLatin1String(EmailFolder::variantNames[folder.value.index()]))
            return folder;
    }
    return std::nullopt;
}

void MailMessageListState::setFolderId(const QString& id)
{
    if (std::optional<EmailFolder> folder = folderFromId(id))
        setFolder(*folder);
}

void MailMessageListState::setFolder(const EmailFolder& folder)
{
    if (folder == m_folder)
        return;
    // What belongs to the old folder's rows is dropped before a signal goes out, so handlers
    // already see the new state. The search text is not reset: the new folder is listed under the
    // same query. filterChanged is emitted because the attachment filter and the date range are
    // cleared.
    m_folder = folder;
    m_selection.clear();
    m_expanded.clear();
    m_openKey.reset();
    m_focused.reset();
    m_scrollTarget.reset();
    m_readerShown = false;
    m_attachmentsOnly = false;
    m_range.reset();
    emit paneReleaseRequested();
    emit folderChanged();
    emit filterChanged();
    // The emptied marks reach the model before the new rows do, so these are not shown with the
    // old folder's selection.
    updateMarks();
    relist();
}

// Empty for a named folder, whose own name comes from folderName instead; for a system folder
// folderName is the empty one.
QString MailMessageListState::folderLabelKey() const
{
    if (m_folder.otherName())
        return {};
    return QString::fromLatin1(MailFolder::labelKey(m_folder));
}

QString MailMessageListState::folderName() const
{
    const QString* name = m_folder.otherName();
    return name ? *name : QString();
}

bool MailMessageListState::outbox() const
{
    return std::holds_alternative<EmailFolder::Outbox>(m_folder.value);
}

bool MailMessageListState::trash() const
{
    return std::holds_alternative<EmailFolder::Trash>(m_folder.value);
}

bool MailMessageListState::archivable() const
{
    return movable() && !std::holds_alternative<EmailFolder::Archived>(m_folder.value);
}

void MailMessageListState::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit filterChanged();
    relist();
}

void MailMessageListState::setAttachmentsOnly(bool on)
{
    if (on == m_attachmentsOnly)
        return;
    m_attachmentsOnly = on;
    emit filterChanged();
    relist();
}

QString MailMessageListState::dateRangeLabelKey() const
{
    // With no range chosen, the label of sorting by date stands in.
    return QString::fromLatin1(m_range ? MailDateRangeExtension::labelKey(*m_range)
                                       : MailSortExtension::labelKey(MailSort::date));
}

void MailMessageListState::chooseRange(int range)
{
    // The number is checked before the cast, since a value outside the enum has no label or
    // meaning here. Choosing the range already in force clears it: day1 chosen twice ends with no
    // range.
    if (range < int(MailDateRange::day1) || range > int(MailDateRange::year1))
        return;
    const auto chosen = MailDateRange(range);
    if (m_range == chosen)
        m_range.reset();
    else
        m_range = chosen;
    emit filterChanged();
    relist();
}

int MailMessageListState::sortKey() const
{
    return int(store().sort());
}

bool MailMessageListState::sortAscending() const
{
    return store().ascending();
}

void MailMessageListState::chooseSort(int key)
{
    if (key < int(MailSort::date) || key > int(MailSort::attachments))
        return;
    // The sort is held by the store and not by this object, so whoever uses the same store reads
    // the same key and direction.
    store().setSort(MailSort(key));
    emit sortChanged();
}

void MailMessageListState::chooseAscending(bool ascending)
{
    store().setSortAscending(ascending);
    emit sortChanged();
}

QString MailMessageListState::sortLabelKey(int key) const
{
    if (key < int(MailSort::date) || key > int(MailSort::attachments))
        return {};
    return QString::fromLatin1(MailSortExtension::labelKey(MailSort(key)));
}

QString MailMessageListState::orderLabelKey(int key, bool ascending) const
{
    if (key < int(MailSort::date) || key > int(MailSort::attachments))
        return {};
    return QString::fromLatin1(MailSortExtension::orderLabelKey(MailSort(key), ascending));
}

QString MailMessageListState::rangeLabelKey(int range) const
{
    if (range < int(MailDateRange::day1) || range > int(MailDateRange::year1))
        return {};
    return QString::fromLatin1(MailDateRangeExtension::labelKey(MailDateRange(range)));
}

// Goes by the selected rows that are still listed, and is false when there are none.
bool MailMessageListState::selectionUnread() const
{
    const QList<MailConversation> rows = selectedConversations();
    return std::any_of(rows.cbegin(), rows.cend(), [](const MailConversation& row) { return row.unread > 0; });
}

// Moves only the open mark; unlike open, it leaves the focused mail, the scroll target and the
// reader as they are. An empty key means that nothing is open.
void MailMessageListState::setOpenKey(const QString& key)
{
    const std::optional<QString> value = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    if (value == m_openKey)
        return;
    m_openKey = value;
    updateMarks();
}

QString MailMessageListState::focusedMessage() const
{
    return m_focused ? m_focused->toString(QUuid::WithoutBraces) : QString();
}

QString MailMessageListState::scrollTarget() const
{
    return m_scrollTarget ? m_scrollTarget->toString(QUuid::WithoutBraces) : QString();
}

void MailMessageListState::setScrollTarget(const QString& id)
{
    // Text that is not a UUID parses to a null one and counts as no target. The target is not
    // among the model's marks, so the signal is enough and updateMarks is not run.
    const QUuid value(id);
    const std::optional<QUuid> target = value.isNull() ? std::nullopt : std::optional<QUuid>(value);
    if (target == m_scrollTarget)
        return;
    m_scrollTarget = target;
    emit marksChanged();
}

void MailMessageListState::setReaderShown(bool shown)
{
    if (shown == m_readerShown)
        return;
    m_readerShown = shown;
    emit marksChanged();
}

void MailMessageListState::setHighlight(bool on)
{
    if (on == m_highlight)
        return;
    m_highlight = on;
    updateMarks();
}

bool MailMessageListState::loading() const
{
    // Both must hold: a folder that the store has loaded but that has no rows is empty, not
    // loading.
    return empty() && !store().loaded(m_folder);
}

// Walks the rows and not the selection, so the result is in list order whatever order the rows
// were selected in. A selected key whose row is not listed is left out, though it stays in
// m_selection.
QList<MailConversation> MailMessageListState::selectedConversations() const
{
    QList<MailConversation> rows;
    for (const MailConversation& row : m_model->conversations()) {
        if (m_selection.contains(row.keyText()))
            rows.append(row);
    }
    return rows;
}

// Gives a copy of the row, which stays usable after a relist replaces the rows.
std::optional<MailConversation> MailMessageListState::listed(const QString& key) const
{
    for (const MailConversation& row : m_model->conversations()) {
        if (row.keyText() == key)
            return row;
    }
    return std::nullopt;
}

void MailMessageListState::tap(int row)
{
    const MailConversation* conversation = m_model->conversationAt(row);
    if (!conversation)
        return;
    // The selection comes first: while something is selected, a tap toggles the row's
    // conversation, in drafts too. Only without a selection does a tap open anything.
    if (!m_selection.isEmpty()) {
        toggleSelected(conversation->keyText());
        return;
    }
    if (drafts()) {
        openDraft(*conversation);
        return;
    }
    const MailMessage* mail = m_model->mailAt(row);
    // On a mail's own row its id goes along and becomes the focused mail; on a conversation's row
    // the id is empty and nothing is focused.
    open(conversation->keyText(), mail ? mail->id.toString(QUuid::WithoutBraces) : QString());
}

// Selects a conversation's row in drafts or when a selection has already begun, and returns true.
// A mail's own row returns true with nothing selected; a conversation's row in any other case, or
// a row without a conversation, returns false.
bool MailMessageListState::press(int row)
{
    const MailConversation* conversation = m_model->conversationAt(row);
    if (!conversation || m_model->mailAt(row))
        return conversation != nullptr;
    if (drafts() || !m_selection.isEmpty()) {
        select(conversation->keyText());
        return true;
    }
    return false;
}

void MailMessageListState::toggleSelected(const QString& key)
{
    // removeOne returns false when the key was not there, and only then is it added, so a key is
    // not held twice. toggleExpanded works the same way.
    if (!m_selection.removeOne(key))
        m_selection.append(key);
    updateMarks();
}

void MailMessageListState::select(const QString& key)
{
    if (m_selection.contains(key))
        return;
    m_selection.append(key);
    updateMarks();
}

void MailMessageListState::selectAllNone()
{
    // Compares sizes: with 3 of 5 rows selected the other 2 are added, with 5 of 5 the selection
    // is cleared.
    if (m_selection.size() == m_model->conversations().size()) {
        clearSelection();
        return;
    }
    selectAll();
}

void MailMessageListState::selectAll()
{
    for (const MailConversation& row : m_model->conversations()) {
        if (!m_selection.contains(row.keyText()))
            m_selection.append(row.keyText());
    }
    updateMarks();
}

void MailMessageListState::clearSelection()
{
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    updateMarks();
}

void MailMessageListState::toggleExpanded(const QString& key)
{
    if (!m_expanded.removeOne(key))
        m_expanded.append(key);
    updateMarks();
}

// In drafts the mail id is ignored and the row goes to the composer; a key that is not listed does
// nothing there. Elsewhere the pane is asked to release before the open state changes, and the
// scroll target starts at the focused mail, or at none when the id is empty.
void MailMessageListState::open(const QString& key, const QString& mailId)
{
    if (drafts()) {
        if (std::optional<MailConversation> row = listed(key))
            openDraft(*row);
        return;
    }
    emit paneReleaseRequested();
    m_openKey = key;
    const QUuid mail(mailId);
    m_focused = mail.isNull() ? std::nullopt : std::optional<QUuid>(mail);
    m_scrollTarget = m_focused;
    m_readerShown = true;
    updateMarks();
}

void MailMessageListState::closeOpen()
{
    m_openKey.reset();
    m_focused.reset();
    m_scrollTarget.reset();
    m_readerShown = false;
    updateMarks();
}

// A selected row drags the whole selection, an unselected one only itself, and the selection does
// not change. With A and C selected, dragging B gives B, while dragging C gives A and C.
QStringList MailMessageListState::dragKeys(int row) const
{
    const MailConversation* conversation = m_model->conversationAt(row);
    if (!conversation || !canDrag())
        return {};
    const QString key = conversation->keyText();
    if (!m_selection.contains(key))
        return {key};
    QStringList keys;
    for (const MailConversation& selected : selectedConversations())
        keys.append(selected.keyText());
    return keys;
}

QString MailMessageListState::dragText(const QStringList& keys) const
{
    const AppLocalizations* texts = catalogue();
    if (!texts || keys.isEmpty())
        return {};
    // Several keys give only their count. A single key gives its subject, and the no-subject text
    // also covers a row that is not listed.
    if (keys.size() > 1)
        return texts->mailMessageCount(int(keys.size()));
    const std::optional<MailConversation> row = listed(keys.first());
    const QString subject = row ? row->subject : QString();
    return subject.isEmpty() ? texts->mailNoSubject() : subject;
}

// However many changes arrive before the timer fires, one relist follows. The flag is tested again
// in the timer because a direct relist in between clears it, and the queued one then has nothing
// left to do.
void MailMessageListState::scheduleRelist()
{
    if (m_relistQueued)
        return;
    m_relistQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_relistQueued)
            relist();
    });
}

void MailMessageListState::contentRead(const QUuid& id)
{
    // Under a search, the attachment filter or the attachment sort, a content just read can change
    // which rows belong in the list or their order, so the whole list is made again. Otherwise
    // refreshing that mail's rows is enough.
    if (!m_search.trimmed().isEmpty() || m_attachmentsOnly || store().sort() == MailSort::attachments) {
        scheduleRelist();
        return;
    }
    // Contents read in one turn of the event loop refresh their rows once.
    const bool queued = !m_readContents.isEmpty();
    m_readContents.insert(id);
    if (queued)
        return;
    QTimer::singleShot(0, this, [this] {
        // The set is emptied before the refresh, so an id that arrives later finds it empty and
        // starts a new timer.
        const QSet<QUuid> ids = std::exchange(m_readContents, {});
        // A queued relist brings all rows up to date anyway, so the refresh is left out.
        if (!m_relistQueued)
            m_model->refreshMails(ids);
    });
}

MailListFilter MailMessageListState::listFilter() const
{
    MailListFilter filter;
    filter.query = m_search;
    filter.range = m_range;
    filter.attachmentsOnly = m_attachmentsOnly;
    return filter;
}

void MailMessageListState::relist()
{
    // This run covers the queued work, so both records are cleared first. They are cleared even
    // when no catalogue is found and the rows stay untouched; otherwise a flag left set would
    // block each later scheduleRelist.
    m_relistQueued = false;
    m_readContents.clear();
    const AppLocalizations* texts = catalogue();
    if (!texts)
        return;
    MailListTexts rowTexts{texts->you(), texts->mailUndisclosedRecipients()};
    m_model->setTexts(rowTexts);
    m_model->setRows(store().list(m_folder, listFilter()), drafts());
    if (loading()) {
        // The rows' time formatters (today's and another day's) are made
        // while the folder's list is read, not for the first rows shown.
        const MicrosecondTime now = IcuDateFormat::now();
        mailShortTime(*texts, now, now);
        // 48 hours back falls on another calendar day whatever the hour is now.
        mailShortTime(*texts, now - std::chrono::hours(48), now);
    }
    emit listed();
    emit marksChanged();
}

// Builds the full set of marks from the fields on each call, so a caller has only to change its
// field and call this. The lists become sets here, as the model needs membership and not the order
// of selection. marksChanged goes out even if nothing differs, so setters compare first.
void MailMessageListState::updateMarks()
{
    MailMessageListModel::Marks marks;
    marks.selection = QSet<QString>(m_selection.cbegin(), m_selection.cend());
    marks.expanded = QSet<QString>(m_expanded.cbegin(), m_expanded.cend());
    marks.openKey = m_openKey;
    marks.focused = m_focused;
    marks.highlight = m_highlight;
    m_model->setMarks(std::move(marks));
    emit marksChanged();
}

void MailMessageListState::openDraft(const MailConversation& row)
{
    const QUuid id = row.latest().id;
    // A session that already holds this draft is shown again; loading a second copy would give two
    // sessions for one draft.
    if (MailComposeSession* session = MailComposeSession::forEmail(id)) {
        emit paneSessionRequested(session);
        return;
    }
    DetachedTask::start(loadDraftForPane(id));
}

// Each load takes the next request number and only the latest may open the pane. If draft A gets 1
// and draft B then gets 2, A's result finds m_draftRequest at 2 and is dropped, whichever finishes
// first.
QCoro::Task<void> MailMessageListState::loadDraftForPane(QUuid id)
{
    QPointer<MailMessageListState> self(this);
    const int request = ++m_draftRequest;
    std::optional<MailDraft> draft;
    try {
        draft = co_await store().loadDraft(id);
    } catch (...) {
        // A failed load is treated like a draft that does not exist: both end in the notice below,
        // which is emitted only if a catalogue can word it.
        draft.reset();
    }
    // The object may be gone after the wait, so the pointer is tested before the member is read.
    if (!self || request != m_draftRequest)
        co_return;
    if (!draft) {
        if (const AppLocalizations* texts = catalogue())
            emit notice(texts->mailMessageUnavailable());
        co_return;
    }
    // A session may have taken the draft meanwhile.
    MailComposeSession* session = MailComposeSession::forEmail(id);
    if (!session)
        session = new MailComposeSession(std::make_shared<MailDraft>(std::move(*draft)));
    emit paneSessionRequested(session);
}

} // namespace mervanta

#include "moc_mail_message_list_state.cpp"
