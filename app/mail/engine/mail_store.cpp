/*
 * Keeps the signed-in user's mail in memory and turns the core library's streams into rows,
 * contents and draft operations for the screens. Asking for a folder's rows subscribes to it; a
 * list that arrives waits in m_pending until load() has resolved its addresses, then replaces the
 * folder's rows, and notify() follows. Contents are read on first demand and announced by
 * contentRead. Operations that write a draft go through enqueue(), which runs them one after
 * another for that draft. Coroutines can outlast the session they began in, so m_generation is
 * raised when a session starts or ends and compared after waits before session state is written.
 */
#include "app/mail/engine/mail_store.h"

#include "api/async/completer.h"
#include "api/async/detached_task.h"
#include "api/errors/mervanta_error.h"
#include "api/mail/email_file_calls.h"
#include "app/core/clock.h"
#include "app/core/core_service.h"
#include "app/mail/engine/mail_body_html.h"
#include "app/mail/engine/mail_first_within.h"
#include "app/mail/engine/mail_html_reader.h"
#include "app/mail/engine/mail_typography.h"
#include "app/platform/free_memory.h"
#include "app/services/attachment_staging.h"

#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace mervanta {

namespace mail_store_detail {

// The built-in folders, in the order in which folders() gives them until the core has sent its
// first folder list.
const QList<EmailFolder>& systemFolders()
{
    static const QList<EmailFolder> folders{
        EmailFolder{EmailFolder::Inbox{}}, EmailFolder{EmailFolder::Archived{}}, EmailFolder{EmailFolder::Outbox{}},
        EmailFolder{EmailFolder::Sent{}},  EmailFolder{EmailFolder::Draft{}},    EmailFolder{EmailFolder::Trash{}}};
    return folders;
}

bool isOutbox(const EmailFolder& folder)
{
    return std::holds_alternative<EmailFolder::Outbox>(folder.value);
}

// Senders and recipients of the mails that are not hidden, each once, in
// order; of each list of a mail only the addresses it shows, so that a mail
// naming thousands does not hold its folder's rows back for as many
// look-ups.
QList<Uid> participantsOf(const EmailRecords& mails)
{
    QList<Uid> uids;
    // The set answers whether an address was met before, the list keeps the order of first
    // meeting: sender A, to B and A, cc B gives A, B.
    QSet<Uid> seen;
    const auto add = [&](const Uid& uid) {
        if (!seen.contains(uid)) {
            seen.insert(uid);
            uids.append(uid);
        }
    };
    for (qsizetype i = 0; i < mails.size(); ++i) {
        const EmailHead mail = mails.head(i);
        if (mail.hidden)
            continue;
        add(mail.sender);
        for (const EmailRecipientsView* list : {&mail.to, &mail.cc, &mail.bcc})
            list->visit([&](const EmailRecipient& recipient) { add(recipient.uid); }, mailShownAddressLimit);
    }
    return uids;
}

// Part 0 of a stored mail is its body, so attachments begin at part 1. The index kept is the
// part's number in the file, which reading, exporting and removing pass back to the core: body,
// a.pdf, b.png gives a.pdf with 1 and b.png with 2. A file with no part beyond the body, or no
// part at all, gives an empty list.
QList<MailAttachment> attachmentsOf(const QUuid& mail, const QList<EmailPart>& parts)
{
    QList<MailAttachment> attachments;
    for (int index = 1; index < parts.size(); ++index) {
        const EmailPart& part = parts[index];
        attachments.append(MailAttachment{part.name, part.mimeType, mail, index, part.size});
    }
    return attachments;
}

// A part call can report failure as a value instead of throwing. Turning that value into an
// exception lets callers handle both kinds of failure in one place.
void requireOk(const PartResult& result)
{
    if (!result.isOk())
        throw MailSendException(MailSendError::failed);
}

} // namespace mail_store_detail

using namespace mail_store_detail;

MailStore& MailStore::instance()
{
    // Made on the first call and never deleted here, so the store is not destroyed along with
    // other static objects when the program ends.
    static MailStore* store = new MailStore;
    return *store;
}

// Opens no session: access() calls the factory when the core is first needed, and the chat file
// reader runs when a chat file is attached. Both are functions so that they can be replaced before
// use.
MailStore::MailStore(QObject* parent)
    : QObject(parent), m_accessFactory([] { return MailCoreAccess::signedInSession(); }),
      m_chatFileReader([](MailChatFile file) {
          return AttachmentStaging::getAttachmentPayload(CoreService::instance().getAttachmentList(), file.attachment);
      }),
      m_directory(new MailDirectory(this))
{
    // Sign-out, the kill code and a forced sign-out all tear the services
    // down: the next account must find nothing of this one's mail.
    connect(&CoreService::instance(), &CoreService::servicesReadyChanged, this, [this] {
        if (!CoreService::instance().servicesReady())
            teardown();
    });
}

MailStore::~MailStore()
{
    // Raised before the clearing, so that a callback reached meanwhile finds its generation
    // outdated and returns.
    ++m_generation;
    clearState();
}

void MailStore::setCoreAccessFactory(std::function<std::unique_ptr<MailCoreAccess>()> factory)
{
    // Dropping the present access makes the next access() call use the new factory. Subscriptions
    // already made are not moved over.
    m_accessFactory = std::move(factory);
    m_access.reset();
}

// Takes no ownership: the caller keeps the given directory alive while the store uses it. The one
// made in the constructor stays a child of the store and goes with it.
void MailStore::setDirectory(MailDirectory* directory)
{
    m_directory = directory;
}

// Whoever holds the result keeps this access alive after clearState() has dropped the store's own
// pointer. restore() accepts such a handle, so a move can be undone after a stop.
std::shared_ptr<MailCoreAccess> MailStore::coreAccess()
{
    access();
    return m_access;
}

void MailStore::setChatFileReader(std::function<QCoro::Task<std::optional<QByteArray>>(MailChatFile)> reader)
{
    m_chatFileReader = std::move(reader);
}

QCoro::Task<bool> MailStore::waitReady(std::chrono::milliseconds limit)
{
    if (m_ready)
        co_return true;
    auto completer = Completer<bool>::create();
    // The connection is bound to this object, which lives in the coroutine's frame, so it ends
    // with the wait whatever the outcome.
    auto context = std::make_unique<QObject>();
    connect(this, &MailStore::readyChanged, context.get(), [this, completer] {
        // start() emits the same signal when it turns readiness off, so the flag is tested before
        // the wait is answered.
        if (m_ready)
            completer->complete(true);
    });
    Clock& clock = Clock::instance();
    const Clock::TimerId timer = clock.singleShot(limit, context.get(), [completer] { completer->complete(false); });
    const bool ready = co_await completer->wait();
    clock.cancel(timer);
    co_return ready;
}

// Makes the access on demand; after clearState() the next call makes a new one. The factory can
// throw when there is no session. The reference holds only until m_access is next reset, so
// callers fetch it anew for each command instead of keeping it over a wait.
MailCoreAccess& MailStore::access()
{
    if (!m_access)
        m_access = m_accessFactory();
    return *m_access;
}

// ---------------------------------------------------------------- lifecycle

void MailStore::start()
{
    // Starts are counted: with two start() calls the first one subscribes and the second only adds
    // to the count, and it takes two stop() calls to clear the state.
    if (m_startCount++ > 0)
        return;
    Preferences& theme = CoreService::instance().preferences();
    m_foldersVisible = theme.emailShowFolderList();
    m_groupByThread = theme.getEmailGroupByThread();
    // clearState() disconnects this again, so repeated starts and stops do not pile up
    // connections.
    m_groupingListener = connect(&theme, &Preferences::emailGroupByThreadChanged, this,
                                 [this] { setGroupByThread(CoreService::instance().preferences().getEmailGroupByThread()); });
    // stop() leaves m_ready as it was, so a later start can find it still set. It is turned off
    // here so that waitReady() waits for the new session's own contact.
    if (m_ready) {
        m_ready = false;
        emit readyChanged();
    }
    // Raised before subscribing: what is left over from an earlier session sees a different number
    // from the one handed to subscribe().
    ++m_generation;
    DetachedTask::start(subscribe(m_generation));
}

void MailStore::stop()
{
    // A teardown() sets the count to 0 whoever had started the store, so stops that arrive after
    // it end here.
    if (m_startCount == 0)
        return;
    if (--m_startCount > 0)
        return;
    // What the user deleted and did not take back is removed for good; the
    // core removals go on after the stop.
    const QList<MailConversation> hidden = m_hiddenForDelete.values();
    // This has to come before the generation is raised and the state cleared. commitDelete()
    // accepts only rows it still finds in m_hiddenForDelete, and it notes the generation before
    // its first wait; as that number is outdated a moment later, its remaining work leaves the
    // cleared state alone.
    if (!hidden.isEmpty())
        DetachedTask::start(commitDelete(hidden));
    ++m_generation;
    clearState();
    m_directory->clear();
    // Listeners are told from the event loop, after stop() has returned, and not in the middle of
    // the caller's own closing.
    QTimer::singleShot(0, this, [this] { notify(); });
}

// Unlike stop(), this ends the session however many starts are counted, and it does not carry out
// the deletions still open to undo: those mails are not removed from the core.
void MailStore::teardown()
{
    ++m_generation;
    ++m_teardowns;
    m_startCount = 0;
    clearState();
    m_directory->clear();
    // The draft handed over and the ids of unanswered sends belong to the account. stop() keeps
    // both, so a send in doubt is still recognised after a stop and a new start.
    m_requested.reset();
    m_sendUnconfirmed.clear();
    QTimer::singleShot(0, this, [this] { notify(); });
}

// Drops what belongs to one session. The callers raise m_generation first, so that coroutines
// still waiting do not write into the emptied maps. m_chains is not touched, because draft
// operations under way still need their place in the order.
void MailStore::clearState()
{
    QObject::disconnect(m_groupingListener);
    // Cancelled after leaving the maps: a cancellation must not find them
    // half-changed.
    const auto globals = std::exchange(m_globalSubscriptions, {});
    for (const auto& subscription : globals)
        subscription->cancel();
    const auto watched = std::exchange(m_watched, {});
    for (const auto& subscription : watched)
        subscription->cancel();
    m_pending.clear();
    m_readPending.clear();
    m_moving.clear();
    m_gone.clear();
    m_hiddenForDelete.clear();
    m_access.reset();
    m_folderEntries.reset();
    m_rows.clear();
    // A load() from the ended session returns without removing its own mark. If the mark stayed,
    // receive() would take that load for a running one and would not start another for the folder.
    // The marks in m_fetching are cleared for the same reason.
    m_loading.clear();
    m_loaded.clear();
    m_cache.clear();
    m_heads.clear();
    m_fetching.clear();
    m_failed.clear();
    m_resolutionTried.clear();
}

QCoro::Task<void> MailStore::subscribe(int generation)
{
    // Detached: the answer may come after the store is gone.
    const QPointer<MailStore> alive(this);
    try {
        // The own contact is asked for first and awaited before anything else is subscribed, so
        // the directory can tell the user's own address when the first rows are built.
        Stream<MailDirectoryMe> own = access().ownContact();
        const MailDirectoryMe me = co_await firstWithin(std::move(own), kMailCommandWait);
        if (alive && generation == m_generation)
            m_directory->registerMe(me);
    } catch (...) {
        // The user stays the placeholder until a later start succeeds.
    }
    if (!alive || generation != m_generation)
        co_return;
    // Ready means that the question for the own contact has ended, with an answer or without one.
    // A failed look-up therefore does not hold the mail back.
    if (!m_ready) {
        m_ready = true;
        emit readyChanged();
    }
    // Contacts and groups come as two separate lists; the flag also tells registerContacts() under
    // which kind to enter them.
    for (const bool groups : {false, true}) {
        auto subscription = std::make_shared<StreamSubscription>(
            access()
                .contactList(groups ? ContactFilter::group : ContactFilter::contact)
                .listen([this, generation, groups](MailContactSnapshot snapshot) {
                    DetachedTask::start(registerContacts(std::move(snapshot), generation, groups));
                },
                        [](std::exception_ptr) {}));
        m_globalSubscriptions.append(subscription);
    }
    // If this stream fails before its first list, folders() goes on giving the built-in folders
    // with zero counts.
    auto folders = std::make_shared<StreamSubscription>(access().folders().listen(
        [this, generation](QList<EmailFolderEntry> entries) { updateFolders(entries, generation); },
        [](std::exception_ptr) {}));
    m_globalSubscriptions.append(folders);
}

QCoro::Task<void> MailStore::registerContacts(MailContactSnapshot snapshot, int generation, bool groups)
{
    const QPointer<MailStore> alive(this);
    // The items are fetched one after another. One that fails or takes too long is left out and
    // the rest of the snapshot still counts.
    for (int64_t index = 0; index < snapshot.length; ++index) {
        std::optional<MailDirectoryContact> contact;
        try {
            Stream<MailDirectoryContact> item = snapshot.get(index);
            contact = co_await firstWithin(std::move(item), kMailCommandWait);
        } catch (...) {
        }
        // The store is tested before its generation is read, because the wait may have outlasted
        // the store itself.
        if (!alive || generation != m_generation)
            co_return;
        if (!contact)
            continue;
        if (groups)
            m_directory->registerGroup(*contact);
        else
            m_directory->registerContact(*contact);
    }
    // No wait lies between the last check in the loop and this line, so the store still exists.
    // One notify() serves the whole snapshot, instead of one for each contact.
    if (generation == m_generation)
        notify();
}

void MailStore::updateFolders(const QList<EmailFolderEntry>& entries, int generation)
{
    // A list sent for an ended session would bring back that session's folders.
    if (generation != m_generation)
        return;
    m_folderEntries = entries;
    QList<EmailFolder> removed;
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it) {
        // Only folders with a name of their own can vanish from the core's list; the built-in ones
        // stay watched.
        if (!it.key().otherName())
            continue;
        const bool listed = std::any_of(entries.begin(), entries.end(),
                                        [&](const EmailFolderEntry& entry) { return entry.folder == it.key(); });
        if (!listed)
            removed.append(it.key());
    }
    // The folders are collected first because unwatch() takes entries out of m_watched, which must
    // not happen while the loop above walks through it.
    for (const EmailFolder& folder : removed)
        unwatch(folder);
    notify();
}

// ------------------------------------------------------------------ folders

QList<EmailFolderEntry> MailStore::folders() const
{
    // An empty list sent by the core is an answer and is returned as it is; the built-in folders
    // stand in only while there has been none.
    if (m_folderEntries)
        return *m_folderEntries;
    QList<EmailFolderEntry> entries;
    for (const EmailFolder& folder : systemFolders())
        entries.append(EmailFolderEntry{folder, 0, 0});
    return entries;
}

QStringList MailStore::customFolders() const
{
    QStringList names;
    for (const EmailFolderEntry& entry : folders()) {
        if (const QString* name = entry.folder.otherName())
            names.append(*name);
    }
    return names;
}

int64_t MailStore::count(const EmailFolder& folder) const
{
    for (const EmailFolderEntry& entry : folders()) {
        if (entry.folder == folder)
            return entry.signedCount();
    }
    return 0;
}

bool MailStore::grouped(const EmailFolder& folder) const
{
    return MailFolder::grouped(folder, m_groupByThread);
}

QCoro::Task<void> MailStore::addFolder(QString name)
{
    // Nothing is added to m_folderEntries here. The new folder shows when the folder stream sends
    // its next list, and an exception from the call goes to the caller. Removing and renaming work
    // the same way.
    Stream<Done> answer = access().addFolder(name);
    co_await firstWithin(std::move(answer), kMailCommandWait);
}

QCoro::Task<void> MailStore::removeFolder(QString name)
{
    Stream<Done> answer = access().removeFolder(name);
    co_await firstWithin(std::move(answer), kMailCommandWait);
}

QCoro::Task<bool> MailStore::renameFolder(QString oldName, QString newName)
{
    Stream<bool> answer = access().renameFolder(oldName, newName);
    co_return co_await firstWithin(std::move(answer), kMailCommandWait);
}

void MailStore::setFoldersVisible(bool visible)
{
    // The screens follow the new value at once, while the preference is stored in the background.
    m_foldersVisible = visible;
    DetachedTask::start(CoreService::instance().preferences().setEmailShowFolderList(visible));
    notify();
}

void MailStore::setGroupByThread(bool group)
{
    // Without this test a repeated value would drop and reload every grouped folder for nothing.
    if (group == m_groupByThread)
        return;
    m_groupByThread = group;
    // Drafts and Outbox are never grouped: their lists stay.
    QList<EmailFolder> regrouped;
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it) {
        if (MailFolder::movable(it.key()))
            regrouped.append(it.key());
    }
    // The folders are not watched again here. After notify() the screens ask for their rows
    // through list(), and its watch() subscribes with the new grouping.
    for (const EmailFolder& folder : regrouped)
        unwatch(folder);
    notify();
}

void MailStore::unwatch(const EmailFolder& folder)
{
    // take() gives null for a folder that is not watched, so unwatching twice does no harm.
    if (const std::shared_ptr<StreamSubscription> subscription = m_watched.take(folder))
        subscription->cancel();
    // m_loading is left as it is: a load() still waiting for addresses sees that the folder's
    // subscription has changed, discards its list and then removes the mark itself.
    m_pending.remove(folder);
    m_rows.remove(folder);
    m_loaded.remove(folder);
}

// Called whenever rows are asked for, so it has to be cheap to repeat: a folder already watched
// returns at once, and so does a call while the store is not started.
void MailStore::watch(const EmailFolder& folder)
{
    if (m_startCount == 0 || m_watched.contains(folder))
        return;
    const int generation = m_generation;
    auto subscription = std::make_shared<StreamSubscription>();
    // Entered before listening begins, so that a list delivered during listen() already matches
    // the map when receive() compares the two.
    m_watched.insert(folder, subscription);
    // The callbacks are held through the subscription. A shared pointer in them would make it keep
    // itself alive, so they hold a weak one and do nothing once the subscription is gone.
    std::weak_ptr<StreamSubscription> weak = subscription;
    const auto failed = [this, folder, weak, generation](std::exception_ptr) {
        const std::shared_ptr<StreamSubscription> held = weak.lock();
        // A failure counts only for the subscription now in the map; one replaced after a
        // regrouping must not mark its successor as loaded. Being marked loaded ends the folder's
        // loading state although no rows came.
        if (held && generation == m_generation && m_watched.value(folder) == held) {
            m_loaded.insert(folder);
            notify();
        }
    };
    try {
        if (grouped(folder)) {
            *subscription = access().threadList(folder).listen(
                [this, folder, weak, generation](EmailThreadRecords threads) {
                    const std::shared_ptr<StreamSubscription> held = weak.lock();
                    if (!held)
                        return;
                    // The addresses are collected before the list is moved into the build function
                    // below; after the move it could no longer be read. The rows themselves are
                    // built later, in load(), when the directory knows the addresses.
                    Pending pending{held, participantsOf(threads.mails()), {}};
                    pending.build = [this, folder, threads = std::move(threads)] {
                        return mailThreadRows(folder, threads, *m_directory);
                    };
                    receive(folder, held, generation, std::move(pending));
                },
                failed);
        } else {
            *subscription = access().emailList(folder).listen(
                [this, folder, weak, generation](EmailRecords list) {
                    const std::shared_ptr<StreamSubscription> held = weak.lock();
                    if (!held)
                        return;
                    Pending pending{held, participantsOf(list), {}};
                    pending.build = [this, folder, list = std::move(list)] {
                        return mailSingleRows(folder, list, *m_directory);
                    };
                    receive(folder, held, generation, std::move(pending));
                },
                failed);
        }
    } catch (...) {
        // No session: the folder counts as loaded and stays watched (empty)
        // until it is unwatched, like a list whose stream failed.
        m_loaded.insert(folder);
    }
}

void MailStore::receive(const EmailFolder& folder, const std::shared_ptr<StreamSubscription>& subscription,
                        int generation, Pending pending)
{
    // Drops lists from an ended session and from a subscription that was replaced, for example
    // after a change of grouping.
    if (generation != m_generation || m_watched.value(folder) != subscription)
        return;
    // Replaces a list still waiting. If B and C arrive while the addresses of A are being looked
    // up, C takes the place of B, and B is never built.
    m_pending.insert(folder, std::move(pending));
    // One load() runs for each folder at a time and takes the next waiting list itself, so an
    // older list cannot finish last and overwrite a newer one.
    if (!m_loading.contains(folder)) {
        m_loading.insert(folder);
        DetachedTask::start(load(folder, generation));
    }
}

QCoro::Task<void> MailStore::load(EmailFolder folder, int generation)
{
    const QPointer<MailStore> alive(this);
    // Looks again after each round, as another list may have arrived during the look-ups. The mark
    // in m_loading is removed when none is waiting.
    while (m_pending.contains(folder)) {
        const Pending pending = m_pending.take(folder);
        co_await resolve(pending.participants, generation);
        if (!alive || generation != m_generation)
            co_return;
        // The folder can be unwatched, or watched anew, while the addresses are looked up. Its
        // waiting list may then belong to the new subscription, so the loop goes on instead of
        // ending.
        if (m_watched.value(folder) != pending.subscription)
            continue;
        QList<MailConversation> rows;
        // A list that cannot be built leaves the folder empty but loaded, and the load stays alive
        // for the lists that follow.
        try {
            rows = pending.build();
        } catch (...) {
            rows.clear();
        }
        m_rows.insert(folder, rows);
        // Rows in m_gone are hidden because the folder's old list still named them. The new list
        // has just taken its place, so the marks for this folder have done their work; those of
        // other folders stay until their own lists arrive.
        for (auto it = m_gone.begin(); it != m_gone.end();) {
            if (it->folder == folder)
                it = m_gone.erase(it);
            else
                ++it;
        }
        m_loaded.insert(folder);
        notify();
    }
    // After a session change the mark may already belong to a newer load for the same folder, so
    // an outdated one leaves it alone.
    if (generation == m_generation)
        m_loading.remove(folder);
}

QCoro::Task<void> MailStore::resolve(QList<Uid> participants, int generation)
{
    const QPointer<MailStore> alive(this);
    for (const Uid& uid : participants) {
        if (m_directory->knowsUid(uid) || m_resolutionTried.contains(uid))
            continue;
        // Marked before the wait, so that two folders loading at the same time do not ask for the
        // same address twice. The mark stays after a failure as well: an address that could not be
        // found is not asked for again until the state is cleared, and does not delay each new
        // list.
        m_resolutionTried.insert(uid);
        try {
            Stream<MailDirectoryContact> lookup = access().contactByUid(uid);
            const MailDirectoryContact contact = co_await firstWithin(std::move(lookup), kMailCommandWait);
            if (!alive || generation != m_generation)
                co_return;
            m_directory->registerContact(contact);
        } catch (...) {
            // The loop reads m_directory for the next address, so a failed look-up must also check
            // that the store is still there.
            if (!alive || generation != m_generation)
                co_return;
        }
    }
}

// ------------------------------------------------------------------ listing

bool MailStore::isHidden(const MailConversation& row) const
{
    // Most lists hide nothing: the row's key text is not made for them.
    if (m_hiddenForDelete.isEmpty() && m_moving.isEmpty() && m_gone.isEmpty())
        return false;
    // A deleted row passes through the three in turn: m_hiddenForDelete while it can be undone,
    // m_moving while its mails are removed, and m_gone until the folder's next list arrives. A
    // moved row takes the last two steps.
    const MailRowKey key = keyOf(row);
    return m_hiddenForDelete.contains(key) || m_moving.contains(key) || m_gone.contains(key);
}

QList<MailConversation> MailStore::list(const EmailFolder& folder, const MailListFilter& filter)
{
    // The first call for a folder usually finds no rows: it subscribes, and the notify() after
    // loading brings the screens back for them.
    watch(folder);
    MailListContext context;
    context.directory = m_directory;
    context.sort = m_sort;
    context.ascending = m_ascending;
    context.now = Clock::instance().now();
    context.hidden = [this](const MailConversation& row) { return isHidden(row); };
    context.hasAttachments = [this](const MailConversation& row) { return hasAttachments(row); };
    // Looks only into the cache, so a search finds body text just in mails whose contents are held
    // at the time; calling content() here would start a read for each mail searched.
    context.cachedBodies = [this](const MailConversation& row) {
        QStringList bodies;
        for (const MailMessage& message : row.messages) {
            if (const MailContent* cached = m_cache.peek(message.id))
                bodies.append(mailBodyText(cached->body));
        }
        return bodies;
    };
    return mailList(m_rows.value(folder), filter, context);
}

std::optional<MailConversation> MailStore::conversation(const EmailFolder& folder,
                                                        const std::optional<QString>& key)
{
    // Without a key no folder is watched either, so that nothing is loaded for a screen with no
    // mail chosen.
    if (!key)
        return std::nullopt;
    // Lets a mail be opened by its key before its folder was listed. Until the folder has loaded,
    // the answer is that there is no such row.
    watch(folder);
    return mailFindRow(m_rows.value(folder), *key, [this](const MailConversation& row) { return isHidden(row); });
}

bool MailStore::hasAttachments(const MailConversation& row)
{
    // The loop does not stop at the first find, because content() also starts the read of a mail
    // not yet cached. With one mail known to have attachments and a second one unread by the
    // cache, the answer is true and the read of the second begins. False can thus mean that it is
    // not known yet; contentRead is the time to ask again.
    bool found = false;
    for (const MailMessage& message : row.messages) {
        // Contents dropped for size are not read again for this.
        if (const std::optional<bool> dropped = m_cache.droppedWithAttachments(message.id)) {
            found = found || *dropped;
            continue;
        }
        const std::optional<MailContent> cached = content(message.id);
        if (cached && !cached->attachments.isEmpty())
            found = true;
    }
    return found;
}

bool MailStore::hasDraft(const MailConversation& row) const
{
    // In the Drafts folder the row is itself the draft, so it is not marked as having one.
    if (MailFolder::isDrafts(row.folder) || !row.draft)
        return false;
    // The key is the one the draft's own row has in the Drafts folder. Deleting the draft there
    // takes the mark off its thread at once, while the deletion can still be undone.
    return !m_hiddenForDelete.contains(
        MailRowKey{EmailFolder{EmailFolder::Draft{}}, row.draft->toString(QUuid::WithoutBraces)});
}

void MailStore::setSort(MailSort sort)
{
    // Choosing a sort also sets its usual direction, so a direction of the caller's own has to be
    // set after the sort.
    m_sort = sort;
    m_ascending = MailSortExtension::defaultAscending(sort);
    notify();
}

void MailStore::setSortAscending(bool ascending)
{
    m_ascending = ascending;
    notify();
}

// ----------------------------------------------------------------- contents

QCoro::Task<std::shared_ptr<MailCoreFile>> MailStore::file(QUuid id)
{
    Stream<std::shared_ptr<MailCoreFile>> opening = access().accessContents(id);
    std::shared_ptr<MailCoreFile> file = co_await firstWithin(std::move(opening), kMailCommandWait);
    // An open that gives no file counts as a failure, so callers can use the pointer without a
    // test.
    if (!file)
        throw MailSendException(MailSendError::failed);
    co_return file;
}

QCoro::Task<MailStore::StoredBody> MailStore::readStored(QUuid id)
{
    const std::shared_ptr<MailCoreFile> contents = co_await file(id);
    // The parts are listed for the names, types and sizes of the attachments; of the data only
    // part 0, the body, is read here.
    Stream<QList<EmailPart>> listing = contents->parts();
    const QList<EmailPart> parts = co_await firstWithin(std::move(listing), kMailCommandWait);
    Stream<ReadAll> reading = contents->readPart(0);
    const ReadAll body = co_await firstWithin(std::move(reading), kMailPartWait);
    // No bytes means that the part could not be read, which is not the same as an empty body: that
    // one is present with length 0.
    const QByteArray* bytes = body.bytes();
    if (!bytes)
        throw MailSendException(MailSendError::failed);
    co_return StoredBody{*bytes, attachmentsOf(id, parts)};
}

QCoro::Task<MailContent> MailStore::read(QUuid id)
{
    const StoredBody stored = co_await readStored(id);
    // A received body is outside input of any size: it is decoded and read
    // in a worker thread, so the window keeps drawing meanwhile.
    QFuture<MailContent> converting = QtConcurrent::run([bytes = stored.bytes] {
        MailDeltaDocument document = mailHtmlDeltaDocument(EmailFileCalls::bodyText(bytes));
        return MailContent{std::move(document.operations), document.format, {}};
    });
    MailContent content = co_await converting;
    content.attachments = stored.attachments;
    co_return content;
}

// Returns at once, with the cached contents or with nothing. Nothing means that a read is under
// way or has failed; contentRead is emitted in either case when the read ends.
std::optional<MailContent> MailStore::content(const QUuid& id)
{
    if (const MailContent* cached = m_cache.use(id))
        return *cached;
    // Screens may ask on each repaint, so one read at a time is started for a mail, and a failed
    // one is not repeated. save() lifts the mark for a draft it has written, clearState() for all
    // mails.
    if (!m_failed.contains(id) && !m_fetching.contains(id)) {
        m_fetching.insert(id);
        DetachedTask::start(fetch(id, m_generation));
    }
    return std::nullopt;
}

std::optional<MailContent> MailStore::contentHead(const QUuid& id) const
{
    // Filled only while fetch() is reading a long body, between contentHeadRead and contentRead.
    const auto it = m_heads.constFind(id);
    if (it == m_heads.constEnd())
        return std::nullopt;
    return *it;
}

QCoro::Task<void> MailStore::fetch(QUuid id, int generation)
{
    // A body of this many bytes on (about 40 ms of reading) shows the lines
    // of its first bytes while the whole is read.
    constexpr qsizetype longBody = 256 * 1024;
    constexpr qsizetype headLength = 32 * 1024;
    // Detached: a read still running when the store is destroyed ends
    // without touching it.
    const QPointer<MailStore> alive(this);
    std::optional<MailContent> contents;
    try {
        const StoredBody stored = co_await readStored(id);
        struct Reading {
            std::optional<MailDeltaDocument> head;
            std::optional<MailDeltaDocument> whole;
        };
        // Decoded and read in a worker thread (see read()); a long body's
        // start first, from its first bytes alone (a character they split
        // lies past the cut), then the whole.
        QFuture<Reading> starting = QtConcurrent::run([bytes = stored.bytes] {
            Reading reading;
            // A body of 262144 bytes gets a head from its first 32768, one of 262143 is read whole
            // straight away. If no head can be made, the whole is read in this same step.
            if (bytes.size() >= longBody) {
                const QString start = EmailFileCalls::bodyText(bytes.first(headLength));
                reading.head = mailHtmlDeltaHead(start, start.size() - 1);
            }
            if (!reading.head)
                reading.whole = mailHtmlDeltaDocument(EmailFileCalls::bodyText(bytes));
            return reading;
        });
        Reading reading = co_await starting;
        // The head is shown before the second worker task begins. It carries the complete
        // attachment list, which is known by now.
        if (reading.head && alive && generation == m_generation) {
            m_heads.insert(id, MailContent{std::move(reading.head->operations), reading.head->format, stored.attachments});
            emit contentHeadRead(id);
        }
        if (!reading.whole) {
            QFuture<MailDeltaDocument> rest = QtConcurrent::run([bytes = stored.bytes] {
                MailDeltaDocument whole = mailHtmlDeltaDocument(EmailFileCalls::bodyText(bytes));
                // Reading a long body leaves megabytes of the parse's
                // temporaries free in the heap, which the C library keeps
                // for the process; they go back to the system here, in the
                // worker, once per long body.
                giveBackFreeMemory();
                return whole;
            });
            reading.whole = co_await rest;
        }
        // A failure in either step leaves contents empty, which is how the lines below tell it
        // from success.
        contents = MailContent{std::move(reading.whole->operations), reading.whole->format, stored.attachments};
    } catch (...) {
    }
    if (!alive || generation != m_generation)
        co_return;
    // The head goes whether the whole was read or not, so that contentHead() does not go on
    // offering a shortened text.
    m_heads.remove(id);
    if (contents)
        m_cache.insert(id, *contents);
    else
        m_failed.insert(id);
    // The marks are settled before the signal: a listener that calls content() in its handler then
    // finds the cached contents or the failure, and starts no second read.
    m_fetching.remove(id);
    emit contentRead(id);
}

void MailStore::keepContent(const QSet<QUuid>& ids)
{
    m_cache.keep(ids);
}

QCoro::Task<MailContent> MailStore::readContent(QUuid id)
{
    // For callers that cannot go on without the contents: it waits for them, passes a failure on
    // as an exception, and tries the read even if an earlier fetch() has failed.
    if (const MailContent* cached = m_cache.use(id))
        co_return *cached;
    const int generation = m_generation;
    MailContent contents = co_await read(id);
    // A read that outlived a stop or sign-out is handed to its caller but
    // kept out of the next start's cache.
    if (generation == m_generation)
        m_cache.insert(id, contents);
    co_return contents;
}

// --------------------------------------------------------------- read state

QCoro::Task<void> MailStore::markRead(QUuid id, bool read, int generation)
{
    // The caller has entered the id in m_readPending before starting this; it is taken out here
    // whether the command succeeded or not.
    const QPointer<MailStore> alive(this);
    try {
        Stream<Done> answer = access().setRead(id, read);
        co_await firstWithin(std::move(answer), kMailCommandWait);
    } catch (...) {
        // The rows change only with the folder's next list.
    }
    // clearState() has emptied m_readPending for a new session, and a mark found there now may
    // belong to that session's own command.
    if (alive && generation == m_generation)
        m_readPending.remove(id);
}

QCoro::Task<void> MailStore::setRead(QList<MailConversation> rows, bool read)
{
    const int generation = m_generation;
    const QString me = m_directory->me().address;
    for (const MailConversation& row : rows) {
        if (MailFolder::isDrafts(row.folder))
            continue;
        QList<QUuid> targets;
        // Marking as read covers each unread mail of the row, marking as unread a single one,
        // which is enough to make the row unread.
        if (read) {
            for (const MailMessage& message : row.messages) {
                if (message.unread)
                    targets.append(message.id);
            }
        } else {
            // The newest mail the user did not send, else the newest; the
            // earlier one of two with the same date.
            const MailMessage* chosen = nullptr;
            // Example: a received mail of 10:00 and an own one of 11:00 give the one of 10:00. If
            // both are the user's own, none is passed over and the one of 11:00 is taken.
            const bool allMine = std::all_of(row.messages.begin(), row.messages.end(),
                                             [&](const MailMessage& message) { return message.from == me; });
            for (const MailMessage& message : row.messages) {
                if (!allMine && message.from == me)
                    continue;
                if (!chosen || message.date > chosen->date)
                    chosen = &message;
            }
            if (chosen)
                targets.append(chosen->id);
        }
        for (const QUuid& id : targets) {
            // A command for this mail is still unanswered, perhaps one started by opening it, so
            // no second one is sent.
            if (m_readPending.contains(id))
                continue;
            m_readPending.insert(id);
            co_await markRead(id, read, generation);
            // The remaining rows come from a session that has ended, so nothing more is sent for
            // them.
            if (generation != m_generation)
                co_return;
        }
    }
}

void MailStore::markOpenedRead(const MailConversation& row)
{
    for (const MailMessage& message : row.messages) {
        if (!message.unread || m_readPending.contains(message.id))
            continue;
        // The commands run side by side without being awaited, unlike in setRead(). The mark is
        // set first, so that opening the row again before the answer sends nothing twice.
        m_readPending.insert(message.id);
        DetachedTask::start(markRead(message.id, true, m_generation));
    }
}

// -------------------------------------------------------- moving, deleting

QCoro::Task<MailUndoData> MailStore::move(QList<MailConversation> rows, EmailFolder target)
{
    const int generation = m_generation;
    const std::optional<EmailFolderTag> tag = MailFolder::tag(target);
    QList<MailConversation> selected;
    for (const MailConversation& row : rows) {
        // Hidden rows are passed over, so a row already being moved or deleted cannot be taken a
        // second time. Rows already in the target need no command.
        if (MailFolder::movable(row.folder) && !(row.folder == target) && !isHidden(row))
            selected.append(row);
    }
    if (selected.isEmpty())
        co_return MailUndoData{};
    // Marked before the first wait, so the rows leave the lists at once and not mail by mail.
    for (const MailConversation& row : selected)
        m_moving.insert(keyOf(row));
    notify();

    MailUndoData undo;
    std::exception_ptr failure;
    try {
        for (const MailConversation& row : selected) {
            for (const QUuid& id : row.folderMails()) {
                Stream<Done> answer = access().setFolder(id, tag);
                co_await firstWithin(std::move(answer), kMailCommandWait);
                // Added only after the core has answered, with the folder the mail came from. The
                // undo data thus names the mails known to have moved.
                undo.append({id, MailFolder::tag(row.folder)});
            }
        }
    } catch (...) {
        // A co_await is not allowed inside a catch block, so the exception is kept and the undoing
        // is awaited below.
        failure = std::current_exception();
    }
    if (failure) {
        // All or nothing: if the third of three mails fails, the first two are sent back to their
        // folder. Only after that do the rows show again and does the caller get the original
        // exception.
        co_await restore(undo);
        if (generation == m_generation) {
            for (const MailConversation& row : selected)
                m_moving.remove(keyOf(row));
            notify();
        }
        std::rethrow_exception(failure);
    }
    if (generation == m_generation) {
        // The source folder's list in hand still names these rows. m_gone keeps them out of sight
        // until load() puts in a new list; without it they would show again for a moment.
        for (const MailConversation& row : selected) {
            m_moving.remove(keyOf(row));
            m_gone.insert(keyOf(row));
        }
        notify();
    }
    co_return undo;
}

QCoro::Task<MailUndoData> MailStore::restore(MailUndoData undo, std::shared_ptr<MailCoreAccess> handle)
{
    MailUndoData failed;
    // Each mail is tried even after another has failed, and the pairs that did not succeed are
    // returned, so the caller can pass just those in again.
    for (const auto& pair : undo) {
        try {
            Stream<Done> answer = (handle ? *handle : access()).setFolder(pair.first, pair.second);
            co_await firstWithin(std::move(answer), kMailCommandWait);
        } catch (...) {
            failed.append(pair);
        }
    }
    co_return failed;
}

void MailStore::hideForDelete(const QList<MailConversation>& rows)
{
    // Nothing reaches the core yet. The whole row is kept with its key, so that stop() can carry
    // out the deletion without the screen that asked for it.
    for (const MailConversation& row : rows)
        m_hiddenForDelete.insert(keyOf(row), row);
    notify();
}

void MailStore::undoDelete(const QList<MailConversation>& rows)
{
    for (const MailConversation& row : rows)
        m_hiddenForDelete.remove(keyOf(row));
    notify();
}

QCoro::Task<QList<MailConversation>> MailStore::commitDelete(QList<MailConversation> rows)
{
    // Each row is taken out before any wait, so it is committed once.
    QList<MailConversation> selected;
    for (const MailConversation& row : rows) {
        // remove() tells whether the row was still waiting. One taken back by undoDelete(), or
        // already committed by another call, is not selected.
        if (m_hiddenForDelete.remove(keyOf(row)))
            selected.append(row);
    }
    if (selected.isEmpty())
        co_return QList<MailConversation>{};
    const int generation = m_generation;
    // The rows go from m_hiddenForDelete to m_moving without a wait in between, so they do not
    // show up in the lists meanwhile and no notify() is needed.
    for (const MailConversation& row : selected)
        m_moving.insert(keyOf(row));

    QList<MailConversation> failed;
    for (const MailConversation& row : selected) {
        for (const QUuid& id : row.folderMails()) {
            bool removed = false;
            try {
                Stream<Done> answer = access().remove(id);
                co_await firstWithin(std::move(answer), kMailCommandWait);
                removed = true;
            } catch (...) {
            }
            // One failure ends the work on this row but not on the others. Its mails removed
            // before that stay removed.
            if (!removed) {
                failed.append(row);
                break;
            }
            if (generation == m_generation)
                m_cache.remove(id);
        }
    }
    if (generation == m_generation) {
        for (const MailConversation& row : selected) {
            const MailRowKey key = keyOf(row);
            m_moving.remove(key);
            // A row whose removal failed comes back with what is left of it.
            const bool rowFailed = std::any_of(failed.begin(), failed.end(), [&](const MailConversation& other) {
                return keyOf(other) == key;
            });
            if (!rowFailed)
                m_gone.insert(key);
        }
        // Told once for all rows together, after each has either left m_moving for m_gone or come
        // back into the lists.
        notify();
    }
    co_return failed;
}

// ------------------------------------------------------------------- drafts

QCoro::Task<void> MailStore::enqueue(std::shared_ptr<MailDraft> draft, std::function<QCoro::Task<void>()> operation)
{
    // Operations on one draft form a chain: with A, B and C enqueued in turn, B waits for A and C
    // for B. The draft's address serves as the key; the shared pointer in this frame keeps it from
    // being reused meanwhile. An operation must not enqueue another for its own draft and wait for
    // it, as it would wait for itself; sendNow() and attachNow() therefore call save() directly.
    const MailDraft* key = draft.get();
    const std::shared_ptr<Completer<bool>> previous = m_chains.value(key);
    const std::shared_ptr<Completer<bool>> mine = Completer<bool>::create();
    // Entered before the wait below, so that an operation enqueued meanwhile lines up behind this
    // one and not behind its predecessor.
    m_chains.insert(key, mine);
    if (previous) {
        try {
            co_await previous->wait();
        } catch (...) {
        }
    }
    std::exception_ptr failure;
    try {
        // The function object is a parameter of this coroutine and so lives until the task it
        // returned has ended.
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the last in the chain takes the entry out; otherwise it already belongs to an operation
    // waiting behind this one.
    if (m_chains.value(key) == mine)
        m_chains.remove(key);
    // The next operation starts inside this call.
    mine->complete(true);
    // A failure goes to the caller of the operation that failed. The next one has been released
    // all the same, and runs as if nothing had happened.
    if (failure)
        std::rethrow_exception(failure);
}

namespace {

QList<Uid> uidsOf(const QStringList& addresses, const MailDirectory& directory)
{
    QList<Uid> uids;
    for (const QString& address : addresses) {
        const std::optional<Uid> uid = directory.uidFor(address);
        // An address the directory does not know is left out, and two addresses of one user give a
        // single entry at the first one's place. For a send, mailSendCheck() has already refused
        // unknown addresses.
        if (uid && !uids.contains(*uid))
            uids.append(*uid);
    }
    return uids;
}

} // namespace

QCoro::Task<void> MailStore::save(std::shared_ptr<MailDraft> draft, bool forced)
{
    const int generation = m_generation;
    // Three cases: a draft with content, or a forced save, is written; an emptied draft that was
    // stored before is removed from the core; an empty one never stored is left alone, without a
    // notify().
    if (draft->hasContent() || forced) {
        const std::optional<Uid> own = m_directory->ownUid();
        if (!own)
            throw MailSendException(MailSendError::failed);
        const QString subject = draft->topic.trimmed();
        if (!draft->email) {
            // Only a reply joins its thread; without a thread id the core is asked for a mail
            // outside any known one.
            const std::optional<QUuid> thread = draft->reply ? draft->thread : std::nullopt;
            Stream<QUuid> creating = access().create(thread, subject);
            const QUuid id = co_await firstWithin(std::move(creating), kMailCommandWait);
            // Noted at once, before the next wait. If a later step fails, the next save edits this
            // mail instead of creating a second one.
            draft->email = id;
            Stream<Done> marking = access().setRead(id, true);
            co_await firstWithin(std::move(marking), kMailCommandWait);
        }
        const QUuid id = *draft->email;
        const EmailFields fields{*own, uidsOf(draft->recipients, *m_directory), uidsOf(draft->cc, *m_directory),
                                 uidsOf(draft->bcc, *m_directory), subject};
        Stream<Done> editing = access().editFields(id, fields);
        co_await firstWithin(std::move(editing), kMailCommandWait);
        const std::shared_ptr<MailCoreFile> contents = co_await file(id);
        // Only part 0 is replaced, so the attachments in the parts after it stay.
        Stream<PartResult> writing = contents->replacePart0Bytes(mailBodyHtml(draft->body, draft->format).toUtf8());
        requireOk(co_await firstWithin(std::move(writing), kMailPartWait));
        // The cached contents show the old body. The failure mark goes too, because the mail now
        // has a new body that is worth reading.
        if (generation == m_generation) {
            m_cache.remove(id);
            m_failed.remove(id);
        }
    } else if (draft->email) {
        const QUuid id = *draft->email;
        Stream<Done> removing = access().remove(id);
        co_await firstWithin(std::move(removing), kMailCommandWait);
        // The draft can be filled again after this; its next save then creates a new mail.
        draft->email.reset();
        if (generation == m_generation)
            m_cache.remove(id);
    } else {
        co_return;
    }
    if (generation == m_generation)
        notify();
}

QCoro::Task<void> MailStore::saveDraft(std::shared_ptr<MailDraft> draft)
{
    // The lambda only calls the member coroutine, which copies the draft pointer into its own
    // frame. It runs when its turn comes, so it stores the draft as it is then and not as it was
    // when saveDraft() was called.
    const auto operation = [this, draft] { return save(draft, false); };
    co_await enqueue(draft, operation);
}

QCoro::Task<void> MailStore::settled(std::shared_ptr<MailDraft> draft)
{
    // An empty operation at the end of the chain: when its turn comes, those enqueued before it
    // have ended. Their failures are not reported here.
    const auto nothing = []() -> QCoro::Task<void> { co_return; };
    co_await enqueue(draft, nothing);
}

QCoro::Task<void> MailStore::discardDraft(std::shared_ptr<MailDraft> draft)
{
    const auto operation = [this, draft] { return discardNow(draft); };
    co_await enqueue(draft, operation);
}

QCoro::Task<void> MailStore::discardNow(std::shared_ptr<MailDraft> draft)
{
    // Tested when the operation's turn comes and not when it was enqueued, since a save ahead of
    // it may have created the mail in the meantime.
    if (!draft->email)
        co_return;
    const int generation = m_generation;
    const QUuid id = *draft->email;
    Stream<Done> removing = access().remove(id);
    co_await firstWithin(std::move(removing), kMailCommandWait);
    draft->email.reset();
    if (generation == m_generation) {
        m_cache.remove(id);
        notify();
    }
}

QCoro::Task<std::optional<MailDraft>> MailStore::loadDraft(QUuid id)
{
    const int generation = m_generation;
    Stream<std::optional<Email>> finding = access().emailById(id);
    const std::optional<Email> mail = co_await firstWithin(std::move(finding), kMailCommandWait);
    // A mail that is gone, hidden or already sent can no longer be edited; the caller gets nothing
    // rather than an exception.
    if (!mail || mail->hidden || !mail->draft)
        co_return std::nullopt;
    Stream<EmailThread> threading = access().threadById(mail->threadId);
    const EmailThread thread = co_await firstWithin(std::move(threading), kMailCommandWait);
    const QList<Uid> participants = participantsOf(EmailRecords{*mail});
    // Resolved before mailMessageOf() below, which takes the addresses for the editor's fields
    // from the directory.
    co_await resolve(participants, generation);
    const MailContent contents = co_await read(id);

    MailDraft draft;
    draft.body = contents.body.toJson();
    draft.format = contents.format;
    draft.email = id;
    draft.thread = mail->threadId;
    // The draft counts as a reply if its thread has another mail that is shown: neither a draft
    // nor hidden. A thread with nothing but this draft is a new message.
    draft.reply = std::any_of(thread.emails.begin(), thread.emails.end(),
                              [](const Email& other) { return !other.draft && !other.hidden; });
    draft.topic = mail->subject;
    const MailMessage message = mailMessageOf(*mail, *m_directory);
    draft.recipients = message.to;
    draft.cc = message.cc;
    draft.bcc = message.bcc;
    draft.attachments = contents.attachments;
    co_return draft;
}

QCoro::Task<bool> MailStore::sentAlready(std::shared_ptr<MailDraft> draft)
{
    // Only a mail whose hand-over went unanswered is looked at: the core
    // may have delivered it although the answer never came.
    if (!draft->email || !m_sendUnconfirmed.contains(*draft->email))
        co_return false;
    Stream<std::optional<Email>> finding = access().emailById(*draft->email);
    const std::optional<Email> mail = co_await firstWithin(std::move(finding), kMailCommandWait);
    // A mail that is no longer a draft has been sent. One that cannot be found counts as not sent.
    co_return mail && !mail->draft;
}

QCoro::Task<void> MailStore::sendNow(std::shared_ptr<MailDraft> draft)
{
    const int generation = m_generation;
    const bool sent = co_await sentAlready(draft);
    if (!sent) {
        // Forced, so that there is a stored mail and draft->email is set for the next line, even
        // if the draft counts as empty.
        co_await save(draft, true);
        const QUuid id = *draft->email;
        // Marked before the hand-over and cleared only after an answer. If the answer does not
        // come, the exception leaves the mark in place, and a second try first asks sentAlready();
        // a mail that did go out is then neither saved nor sent again.
        m_sendUnconfirmed.insert(id);
        Stream<Done> sending = access().sendDraft(id);
        co_await firstWithin(std::move(sending), kMailCommandWait);
    }
    const QUuid id = *draft->email;
    m_sendUnconfirmed.remove(id);
    // The stored mail is no longer a draft, so the object lets go of it. A later save of the same
    // object would create a new mail instead of changing the sent one.
    draft->email.reset();
    if (generation == m_generation)
        m_cache.remove(id);
}

QCoro::Task<void> MailStore::send(std::shared_ptr<MailDraft> draft, QString blankSubject)
{
    // Checked before the operation is enqueued, so a refused draft is not written and the caller
    // learns the exact reason.
    if (const std::optional<MailSendError> error = mailSendCheck(*draft, *m_directory))
        throw MailSendException(*error);
    draft->topic = mailStoredSubject(draft->topic, blankSubject);
    const int generation = m_generation;
    const auto operation = [this, draft] { return sendNow(draft); };
    std::exception_ptr failure;
    try {
        co_await enqueue(draft, operation);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever went wrong in the saving or the sending, the caller sees one kind of error; the
    // reasons from the check above are thrown before this point.
    if (failure)
        throw MailSendException(MailSendError::failed);
    if (generation == m_generation)
        notify();
}

// -------------------------------------------------------------- attachments

QCoro::Task<void> MailStore::refreshAttachments(std::shared_ptr<MailDraft> draft, std::shared_ptr<MailCoreFile> file)
{
    const int generation = m_generation;
    Stream<QList<EmailPart>> listing = file->parts();
    const QList<EmailPart> parts = co_await firstWithin(std::move(listing), kMailCommandWait);
    if (!draft->email)
        co_return;
    // Taken anew from the file instead of being adjusted here, because each attachment keeps its
    // part number and that must match the parts as they are now.
    draft->attachments = attachmentsOf(*draft->email, parts);
    if (generation == m_generation) {
        // The contents cached for this mail still carry the earlier attachment list.
        m_cache.remove(*draft->email);
        notify();
    }
}

QCoro::Task<void> MailStore::appendParts(std::shared_ptr<MailDraft> draft, int count, MailPartAppender append)
{
    // The draft must already have a stored mail; the callers make sure of that with a forced save.
    const std::shared_ptr<MailCoreFile> contents = co_await file(*draft->email);
    std::exception_ptr failure;
    try {
        for (int index = 0; index < count; ++index) {
            // The appender gives its stream through a task because preparing a part may itself
            // need waits, such as reading a chat file or the attachment of another mail. The parts
            // are added one at a time, in order, and the first failure ends the loop.
            QCoro::Task<Stream<PartResult>> making = append(*contents, index);
            Stream<PartResult> appending = co_await std::move(making);
            requireOk(co_await firstWithin(std::move(appending), kMailPartWait));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // What was appended before a failure shows too.
    co_await refreshAttachments(draft, contents);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> MailStore::attachNow(std::shared_ptr<MailDraft> draft, QStringList paths)
{
    // Forced, because a part can only be added to a stored mail, even when the draft has no text
    // yet.
    co_await save(draft, true);
    // The task is built before its co_await: g++ 12 destroys converted
    // temporaries of a co_await expression twice.
    MailPartAppender append = [paths](MailCoreFile& contents, int index) -> QCoro::Task<Stream<PartResult>> {
        co_return contents.appendPart(paths[index]);
    };
    // The appender is a coroutine that reads its captures, so the function object has to outlive
    // the tasks it makes. appendParts() takes it by value and keeps it in its frame until the last
    // one has ended.
    QCoro::Task<void> appending = appendParts(draft, int(paths.size()), std::move(append));
    co_await std::move(appending);
}

QCoro::Task<void> MailStore::attach(std::shared_ptr<MailDraft> draft, QStringList paths)
{
    const auto operation = [this, draft, paths] { return attachNow(draft, paths); };
    co_await enqueue(draft, operation);
}

QCoro::Task<void> MailStore::attachChatFilesNow(std::shared_ptr<MailDraft> draft, QList<MailChatFile> files,
                                                std::function<void(int)> progress)
{
    co_await save(draft, true);
    MailPartAppender append = [this, files, progress](MailCoreFile& contents,
                                                      int index) -> QCoro::Task<Stream<PartResult>> {
        const MailChatFile& chatFile = files[index];
        // Called with the index counted from 0, before the file's bytes are fetched, so the screen
        // can name the file being worked on.
        if (progress)
            progress(index);
        const std::optional<QByteArray> bytes = co_await m_chatFileReader(chatFile);
        // The exception ends the remaining files. appendParts() still refreshes the draft's list
        // first, so files added before this one are shown.
        if (!bytes) {
            const QString message = QStringLiteral("The attachment could not be read: ") + chatFile.name;
            throw MervantaError(message);
        }
        co_return contents.appendPartBytes(chatFile.name, chatFile.mimeType, *bytes);
    };
    QCoro::Task<void> appending = appendParts(draft, int(files.size()), std::move(append));
    co_await std::move(appending);
}

QCoro::Task<void> MailStore::attachChatFiles(std::shared_ptr<MailDraft> draft, QList<MailChatFile> files,
                                             std::function<void(int)> progress)
{
    const auto operation = [this, draft, files, progress] { return attachChatFilesNow(draft, files, progress); };
    co_await enqueue(draft, operation);
}

QCoro::Task<void> MailStore::forwardNow(std::shared_ptr<MailDraft> draft, MailMessage source)
{
    // Read before anything is saved: if the original cannot be read, no draft is stored for it.
    const MailContent original = co_await readContent(source.id);
    co_await save(draft, true);
    if (original.attachments.isEmpty())
        co_return;
    MailPartAppender append = [this, attachments = original.attachments](
                                  MailCoreFile& contents, int index) -> QCoro::Task<Stream<PartResult>> {
        const MailAttachment& attachment = attachments[index];
        // Each attachment is read in full and added before the next one is fetched, so they are
        // not all held in memory at once.
        const QByteArray bytes = co_await readAttachment(attachment);
        co_return contents.appendPartBytes(attachment.name, attachment.type, bytes);
    };
    QCoro::Task<void> appending = appendParts(draft, int(original.attachments.size()), std::move(append));
    co_await std::move(appending);
}

QCoro::Task<void> MailStore::forward(std::shared_ptr<MailDraft> draft, MailMessage source)
{
    const auto operation = [this, draft, source] { return forwardNow(draft, source); };
    co_await enqueue(draft, operation);
}

QCoro::Task<void> MailStore::removeAttachmentNow(std::shared_ptr<MailDraft> draft, MailAttachment attachment)
{
    const std::shared_ptr<MailCoreFile> contents = co_await file(attachment.email);
    Stream<PartResult> removing = contents->removePart(uint64_t(attachment.index));
    requireOk(co_await firstWithin(std::move(removing), kMailCommandWait));
    // Removing a part changes what the file holds, so the draft's list and its part numbers are
    // read again from the file.
    co_await refreshAttachments(draft, contents);
}

QCoro::Task<void> MailStore::removeAttachment(std::shared_ptr<MailDraft> draft, MailAttachment attachment)
{
    const auto operation = [this, draft, attachment] { return removeAttachmentNow(draft, attachment); };
    co_await enqueue(draft, operation);
}

QCoro::Task<QByteArray> MailStore::readAttachment(MailAttachment attachment)
{
    const std::shared_ptr<MailCoreFile> contents = co_await file(attachment.email);
    Stream<ReadAll> reading = contents->readPart(uint64_t(attachment.index));
    const ReadAll read = co_await firstWithin(std::move(reading), kMailPartWait);
    const QByteArray* bytes = read.bytes();
    if (!bytes)
        throw MailSendException(MailSendError::failed);
    co_return *bytes;
}

QCoro::Task<void> MailStore::exportAttachment(MailAttachment attachment, QString path)
{
    const std::shared_ptr<MailCoreFile> contents = co_await file(attachment.email);
    // The core writes the part to the path itself; unlike in readAttachment(), the bytes do not
    // pass through this process's own buffers here.
    Stream<PartResult> exporting = contents->exportPart(uint64_t(attachment.index), path);
    requireOk(co_await firstWithin(std::move(exporting), kMailPartWait));
}

// --------------------------------------------------------------- recipients

QCoro::Task<std::optional<MailDirectoryContact>> MailStore::contactFor(Uid uid)
{
    // Without this test access() would open a session for a store that is not started. A failure,
    // a timeout or a session that ended during the wait gives nothing, too.
    if (m_startCount == 0)
        co_return std::nullopt;
    const int generation = m_generation;
    try {
        Stream<MailDirectoryContact> lookup = access().contactByUid(uid);
        MailDirectoryContact contact = co_await firstWithin(std::move(lookup), kMailLookupWait);
        if (generation != m_generation)
            co_return std::nullopt;
        co_return contact;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QStringList> MailStore::groupMembers(MailDirectoryContact group)
{
    const int generation = m_generation;
    // Throws where contactFor() returns nothing, so that the caller can tell a failed expansion
    // from a group without members.
    if (m_startCount == 0) {
        const QString message = QStringLiteral("The mail store is not started");
        throw MervantaError(message);
    }
    Stream<QList<Uid>> stream = access().groupMembers(group);
    const QList<Uid> members = co_await firstWithin(std::move(stream), kMailLookupWait);
    const QString ended = QStringLiteral("The mail session ended");
    if (generation != m_generation)
        throw MervantaError(ended);
    QStringList addresses;
    for (const Uid& member : members) {
        // The user is left out of the result, so that expanding a group does not address the mail
        // to its own sender.
        if (m_directory->ownUid() == member)
            continue;
        const std::optional<MailDirectoryContact> contact = co_await contactFor(member);
        // contactFor() gives nothing both for an unknown member and after the session has ended.
        // This check tells them apart, so that an ended session does not return a shortened list
        // as if it were complete.
        if (generation != m_generation)
            throw MervantaError(ended);
        // Members that cannot be found and groups within the group are passed over, so the result
        // can be shorter than the member list.
        if (!contact || contact->group)
            continue;
        // Registered so that the address returned can be turned back into its user when the draft
        // is checked and saved.
        m_directory->registerContact(*contact);
        addresses.append(contact->mainAlias);
    }
    co_return addresses;
}

QCoro::Task<QStringList> MailStore::expandGroup(QString id)
{
    const MailDirectoryContact* group = m_directory->groupFor(id);
    if (!group)
        co_return QStringList();
    // The pointer leads into the directory, which may change or be cleared during the waits that
    // follow, so the contact is copied first.
    const MailDirectoryContact copy = *group;
    co_return co_await groupMembers(copy);
}

// ---------------------------------------------------------------- hand-over

void MailStore::requestCompose(std::shared_ptr<MailDraft> draft)
{
    // Holds one draft at a time: a second request before the first is taken replaces it. The
    // notify() prompts the compose screen to fetch it.
    m_requested = std::move(draft);
    notify();
}

std::shared_ptr<MailDraft> MailStore::takeRequestedDraft()
{
    // Taking the draft also empties the place, so a second caller gets null and the draft is not
    // opened twice.
    return std::exchange(m_requested, nullptr);
}

} // namespace mervanta

#include "moc_mail_store.cpp"
