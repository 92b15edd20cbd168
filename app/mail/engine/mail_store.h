#pragma once

// The application's cache and command layer over the core library's mail
// store: one process-wide, change-notifying object with a counted start and
// stop. While started it keeps the address directory and the folder list
// current, watches each folder that is listed (one loader per folder, the
// newest list wins), builds its rows, filters and sorts them, reads and
// caches mail contents, and sends every mail command through the session's
// core access, waiting at most 10 seconds for a command and 300 seconds for
// a part of a mail's file on the application clock. Every asynchronous step
// remembers the generation before it waits and changes nothing once a stop,
// a restart or the end of the session moved it on. Operations on one draft
// run one at a time, in call order.

#include "api/async/stream_subscription.h"
#include "api/handles/handle_types.h"
#include "api/mail/email_folder_entry.h"
#include "app/mail/engine/mail_content_cache.h"
#include "app/mail/engine/mail_core_access.h"
#include "app/mail/engine/mail_directory.h"
#include "app/mail/engine/mail_models.h"
#include "app/mail/engine/mail_rows.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace mervanta {

template <typename T>
class Completer;

// What a move did, one pair per mail moved, in order: the mail and the tag
// of the folder it came from (none for a system folder it returns to).
using MailUndoData = QList<std::pair<QUuid, std::optional<EmailFolderTag>>>;

// A chat file handed over to mail: the stored attachment, its id, name and
// MIME type ("main/sub").
struct MailChatFile {
    AttachmentReady attachment;
    QUuid id;
    QString name;
    QString mimeType;
};

class MailStore : public QObject {
    Q_OBJECT

public:
    static MailStore& instance();
    explicit MailStore(QObject* parent = nullptr);
    ~MailStore() override;

    // Where the core library is reached: a new access object is made by
    // this factory at every first start (the signed-in session's by
    // default); tests put a fake in place.
    void setCoreAccessFactory(std::function<std::unique_ptr<MailCoreAccess>()> factory);
    // The directory of the engine the store serves (its own until set).
    void setDirectory(MailDirectory* directory);
    MailDirectory& directory() const { return *m_directory; }

    // Lifecycle.
    void start();
    void stop();
    int startCount() const { return m_startCount; }
    int generation() const { return m_generation; }
    // The own-contact step of the current start has finished.
    bool ready() const { return m_ready; }
    // Waits until ready: true at once or when the own-contact step of the
    // current start finishes, false once `limit` passed first on the
    // application clock.
    QCoro::Task<bool> waitReady(std::chrono::milliseconds limit);
    // The session ended: drops the core access, every subscription, cache
    // and row and the directory, whoever still holds the store; results of
    // the old generation change nothing. The next start begins afresh.
    void teardown();
    // How many times the session ended: a start taken before a teardown is
    // not given back after it.
    int teardowns() const { return m_teardowns; }

    // Folders.
    QList<EmailFolderEntry> folders() const;
    QStringList customFolders() const;
    int64_t count(const EmailFolder& folder) const;
    bool grouped(const EmailFolder& folder) const;
    bool loaded(const EmailFolder& folder) const { return m_loaded.contains(folder); }
    QCoro::Task<void> addFolder(QString name);
    QCoro::Task<void> removeFolder(QString name);
    QCoro::Task<bool> renameFolder(QString oldName, QString newName);
    bool foldersVisible() const { return m_foldersVisible; }
    void setFoldersVisible(bool visible);
    // The pane widths every workspace shares: the folder strip's (220 until
    // a workspace loads the stored one) and the message list's (none for
    // the default). Setting them does not notify; the workspace does.
    double folderPaneWidth() const { return m_folderPaneWidth; }
    void setFolderPaneWidth(double width) { m_folderPaneWidth = width; }
    std::optional<double> listPaneWidth() const { return m_listPaneWidth; }
    void setListPaneWidth(std::optional<double> width) { m_listPaneWidth = width; }
    // Notifies the workspaces after a change of the widths.
    void notifyLayout() { notify(); }
    bool groupByThread() const { return m_groupByThread; }
    // The preference changed: every folder but Drafts and Outbox is listed
    // afresh in the new mode.
    void setGroupByThread(bool group);

    // Listing.
    QList<MailConversation> list(const EmailFolder& folder, const MailListFilter& filter = {});
    std::optional<MailConversation> conversation(const EmailFolder& folder, const std::optional<QString>& key);
    bool hasAttachments(const MailConversation& row);
    bool hasDraft(const MailConversation& row) const;
    MailSort sort() const { return m_sort; }
    bool ascending() const { return m_ascending; }
    void setSort(MailSort sort);
    void setSortAscending(bool ascending);

    // Contents.
    std::optional<MailContent> content(const QUuid& id);
    // The start of a long body whose whole is still being read for the
    // cache: its first lines and the mail's attachments, to show meanwhile.
    std::optional<MailContent> contentHead(const QUuid& id) const;
    QCoro::Task<MailContent> readContent(QUuid id);
    // The mails whose contents stay cached however much else is read (the
    // ones the reading pane shows); the cache is otherwise bounded by size.
    void keepContent(const QSet<QUuid>& ids);
    bool contentFailed(const QUuid& id) const { return m_failed.contains(id); }

    // Read state.
    QCoro::Task<void> setRead(QList<MailConversation> rows, bool read);
    void markOpenedRead(const MailConversation& row);

    // Moving and deleting.
    QCoro::Task<MailUndoData> move(QList<MailConversation> rows, EmailFolder target);
    // Puts each mail back through `handle` (taken with coreAccess() while
    // started, so that an undo still works after the store stopped), else
    // through the store's own; answers the pairs whose move back failed.
    QCoro::Task<MailUndoData> restore(MailUndoData undo, std::shared_ptr<MailCoreAccess> handle = nullptr);
    // The core access the store's commands go through now.
    std::shared_ptr<MailCoreAccess> coreAccess();
    void hideForDelete(const QList<MailConversation>& rows);
    void undoDelete(const QList<MailConversation>& rows);
    // Removes the mails of the rows still hidden for deletion; answers the
    // rows of which a mail could not be removed (those rows come back).
    QCoro::Task<QList<MailConversation>> commitDelete(QList<MailConversation> rows);

    // Drafts. The queued ones run in the draft's chain.
    QCoro::Task<void> saveDraft(std::shared_ptr<MailDraft> draft);
    QCoro::Task<std::optional<MailDraft>> loadDraft(QUuid id);
    QCoro::Task<void> discardDraft(std::shared_ptr<MailDraft> draft);
    QCoro::Task<void> send(std::shared_ptr<MailDraft> draft, QString blankSubject);
    QCoro::Task<void> attach(std::shared_ptr<MailDraft> draft, QStringList paths);
    // Appends chat files, reading each one's bytes from the application's
    // attachment store; `progress` hears the index of each file as it
    // starts. Fails on a file whose bytes cannot be read (its name in the
    // message) or that the draft's file refuses; what was appended before
    // shows in the draft's attachments.
    QCoro::Task<void> attachChatFiles(std::shared_ptr<MailDraft> draft, QList<MailChatFile> files,
                                      std::function<void(int)> progress);
    // Copies the attachments of `source` into the draft.
    QCoro::Task<void> forward(std::shared_ptr<MailDraft> draft, MailMessage source);
    // Where attachChatFiles reads a chat file's bytes (the session's
    // attachment list by default); none when they cannot be read.
    void setChatFileReader(std::function<QCoro::Task<std::optional<QByteArray>>(MailChatFile)> reader);
    QCoro::Task<void> removeAttachment(std::shared_ptr<MailDraft> draft, MailAttachment attachment);
    // Completes once every operation queued on the draft so far has run,
    // whatever their outcome.
    QCoro::Task<void> settled(std::shared_ptr<MailDraft> draft);
    QCoro::Task<QByteArray> readAttachment(MailAttachment attachment);
    QCoro::Task<void> exportAttachment(MailAttachment attachment, QString path);

    // Recipients. A user's contact read from the session's contact list,
    // waited for at most 5 seconds: none on any failure, while stopped, or
    // once the session moved on.
    QCoro::Task<std::optional<MailDirectoryContact>> contactFor(Uid uid);
    // The main aliases of a group's members, each member registered in the
    // directory; the user, members that are groups and members that cannot
    // be read are left out. Fails when the member list does not come within
    // 5 seconds, or when the session moved on meanwhile.
    QCoro::Task<QStringList> groupMembers(MailDirectoryContact group);
    // The members of the registered group whose uid text is `id`; nothing
    // for an unknown id.
    QCoro::Task<QStringList> expandGroup(QString id);

    // Hand-over of a prepared draft to the workspace.
    void requestCompose(std::shared_ptr<MailDraft> draft);
    std::shared_ptr<MailDraft> takeRequestedDraft();

    // The row is hidden for deletion, being moved or gone.
    bool isHidden(const MailConversation& row) const;

signals:
    void changed();
    // A mail's content came into the cache, or could not be read: only what
    // shows that mail's content changes; the folders' rows stay as they are.
    void contentRead(const QUuid& id);
    // The start of a long body can be shown while the whole is read.
    void contentHeadRead(const QUuid& id);
    void readyChanged();

private:
    struct Pending {
        std::shared_ptr<StreamSubscription> subscription;
        // Senders and recipients of the mails that are not hidden, each once.
        QList<Uid> participants;
        std::function<QList<MailConversation>()> build;
    };

    MailCoreAccess& access();
    void notify() { emit changed(); }
    void clearState();
    QCoro::Task<void> subscribe(int generation);
    QCoro::Task<void> registerContacts(MailContactSnapshot snapshot, int generation, bool groups);
    void updateFolders(const QList<EmailFolderEntry>& entries, int generation);
    void unwatch(const EmailFolder& folder);
    void watch(const EmailFolder& folder);
    void receive(const EmailFolder& folder, const std::shared_ptr<StreamSubscription>& subscription, int generation,
                 Pending pending);
    QCoro::Task<void> load(EmailFolder folder, int generation);
    QCoro::Task<void> resolve(QList<Uid> participants, int generation);
    // A mail's body as stored, not yet read, and its attachments.
    struct StoredBody {
        QByteArray bytes;
        QList<MailAttachment> attachments;
    };
    QCoro::Task<StoredBody> readStored(QUuid id);
    QCoro::Task<MailContent> read(QUuid id);
    QCoro::Task<void> fetch(QUuid id, int generation);
    QCoro::Task<void> markRead(QUuid id, bool read, int generation);
    QCoro::Task<std::shared_ptr<MailCoreFile>> file(QUuid id);
    QCoro::Task<void> save(std::shared_ptr<MailDraft> draft, bool forced);
    QCoro::Task<void> refreshAttachments(std::shared_ptr<MailDraft> draft, std::shared_ptr<MailCoreFile> file);
    QCoro::Task<bool> sentAlready(std::shared_ptr<MailDraft> draft);
    QCoro::Task<void> sendNow(std::shared_ptr<MailDraft> draft);
    QCoro::Task<void> discardNow(std::shared_ptr<MailDraft> draft);
    // Starts appending the part of the given index to the contents.
    using MailPartAppender = std::function<QCoro::Task<Stream<PartResult>>(MailCoreFile&, int)>;
    // Appends `count` parts to the draft's contents, one after another, each
    // started by `append` when its turn comes, then lists the draft's
    // attachments again (with what was appended before a failure).
    QCoro::Task<void> appendParts(std::shared_ptr<MailDraft> draft, int count, MailPartAppender append);
    QCoro::Task<void> attachNow(std::shared_ptr<MailDraft> draft, QStringList paths);
    QCoro::Task<void> attachChatFilesNow(std::shared_ptr<MailDraft> draft, QList<MailChatFile> files,
                                         std::function<void(int)> progress);
    QCoro::Task<void> forwardNow(std::shared_ptr<MailDraft> draft, MailMessage source);
    QCoro::Task<void> removeAttachmentNow(std::shared_ptr<MailDraft> draft, MailAttachment attachment);
    // Runs `operation` after every earlier operation on the draft; its
    // failure reaches only this caller.
    QCoro::Task<void> enqueue(std::shared_ptr<MailDraft> draft, std::function<QCoro::Task<void>()> operation);
    MailRowKey keyOf(const MailConversation& row) const { return {row.folder, row.keyText()}; }
    QList<MailConversation> visibleRows(const EmailFolder& folder) const;

    std::function<std::unique_ptr<MailCoreAccess>()> m_accessFactory;
    std::shared_ptr<MailCoreAccess> m_access;
    std::function<QCoro::Task<std::optional<QByteArray>>(MailChatFile)> m_chatFileReader;
    MailDirectory* m_directory = nullptr;

    int m_startCount = 0;
    int m_generation = 0;
    int m_teardowns = 0;
    bool m_ready = false;
    bool m_groupByThread = true;
    bool m_foldersVisible = true;
    double m_folderPaneWidth = 220;
    std::optional<double> m_listPaneWidth;
    MailSort m_sort = MailSort::date;
    bool m_ascending = false;
    std::shared_ptr<MailDraft> m_requested;

    std::optional<QList<EmailFolderEntry>> m_folderEntries;
    QList<std::shared_ptr<StreamSubscription>> m_globalSubscriptions;
    QHash<EmailFolder, std::shared_ptr<StreamSubscription>> m_watched;
    QHash<EmailFolder, Pending> m_pending;
    QSet<EmailFolder> m_loading;
    QSet<EmailFolder> m_loaded;
    QHash<EmailFolder, QList<MailConversation>> m_rows;
    MailContentCache m_cache;
    QHash<QUuid, MailContent> m_heads;
    QSet<QUuid> m_fetching;
    QSet<QUuid> m_failed;
    QSet<QUuid> m_readPending;
    QSet<Uid> m_resolutionTried;
    QHash<MailRowKey, MailConversation> m_hiddenForDelete;
    QSet<MailRowKey> m_moving;
    QSet<MailRowKey> m_gone;
    QHash<const MailDraft*, std::shared_ptr<Completer<bool>>> m_chains;
    // Drafts whose hand-over for delivery was asked and not confirmed.
    QSet<QUuid> m_sendUnconfirmed;
    QMetaObject::Connection m_groupingListener;
};

} // namespace mervanta
