#pragma once

#include "contents_file.h"
#include "crypto.h"
#include "mail_record.h"
#include "sqlite_database.h"
#include "uuid.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace localcore {

class Service;
class Session;

// The mailboxes of the accounts of one service, in the service's database
// (tables mail_*, through a connection of their own, so other processes
// that watch the database notice every change). Each mail's subject and its
// parts (names, types and bytes) are sealed to the public key of the account
// whose mailbox holds it; the service keeps only who wrote to whom, when,
// folders, flags and the parts' count and lengths in the clear. A subject
// the account writes itself, and a sealed one once its owner has read it,
// is kept under a key derived from the account's secret key instead
// (subject_form 1): it opens without a key exchange, so a large mailbox
// read cold opens its subjects in one quick pass. Each account has the six
// system folders and its own named folders; every change is published on the
// service's feed as "mail:<uid>" of each account it touched.
//
// Where a mail lies: a mail moved to the archive, the trash or a user folder
// is there; otherwise an unsent draft lies in the drafts, the user's own mail
// in sent and a received mail in the inbox. Sending delivers a copy (a new
// id, the same thread) into the inbox of every recipient that has an account
// at the service, with the blind copy recipients left out of every copy but
// their own; the sender's copy keeps them all, each recipient marked
// delivered, or sent when the service knows no such account.
class MailDatabase : public std::enable_shared_from_this<MailDatabase> {
public:
    static constexpr const char* kPartsTable = "mail_parts";

    struct FolderEntry {
        MailFolder folder;
        // Unread mails (drafts in the drafts folder).
        uint64_t count = 0;
        // Every mail of the folder.
        uint64_t secondCount = 0;
    };
    struct Fields {
        Uuid sender;
        std::vector<Uuid> to;
        std::vector<Uuid> cc;
        std::vector<Uuid> bcc;
        std::string subject;
    };
    struct Thread {
        Uuid id;
        int64_t date = 0;
        // Newest first.
        std::vector<MailRecord> mails;
    };

    // The store of the session's service, opened at first use.
    static std::shared_ptr<MailDatabase> of(Session& session);
    static std::string topic(const Uuid& account) { return "mail:" + account.toString(); }

    MailDatabase(const std::filesystem::path& file, std::shared_ptr<Service> service);

    // The six system folders, then the user's folders in the order made.
    std::vector<FolderEntry> folders(const Uuid& account);
    // Failures (core errors): an empty name, a name that exists, a folder
    // that does not exist (rename). Rename answers false when a folder has
    // the new name; removing gives the folder's mail back to its natural
    // folder.
    void addFolder(const Uuid& account, const std::string& name);
    bool renameFolder(const Uuid& account, const std::string& oldName, const std::string& newName);
    void removeFolder(const Uuid& account, const std::string& name);

    // A new empty draft of the account (in the given thread, else a new one).
    Uuid create(const Uuid& account, const std::optional<Uuid>& thread, const std::string& subject);
    // Only drafts change, and only with the account itself as the sender.
    void editFields(const Uuid& account, const Uuid& id, const Fields& fields);
    std::optional<MailRecord> mail(const Uuid& account, const Uuid& id);
    // Newest first.
    std::vector<MailRecord> mails(const Uuid& account, const MailFolder& folder);
    // The mails of a folder's list without copies: pointers into `all`,
    // every mail of the account, which holds them alive.
    struct Listing {
        std::shared_ptr<const std::vector<MailRecord>> all;
        struct ThreadView {
            Uuid id;
            int64_t date = 0;
            // Newest first.
            std::vector<const MailRecord*> mails;
        };
        std::vector<const MailRecord*> mails;
        std::vector<ThreadView> threads;
    };
    Listing mailListing(const Uuid& account, const MailFolder& folder);
    Listing threadListing(const Uuid& account, const MailFolder& folder);
    // Every mail of the thread, wherever it lies; nothing when it has none.
    std::optional<Thread> thread(const Uuid& account, const Uuid& thread);
    // The threads with mail in the folder, each with every one of its mails
    // whatever their folder, newest first.
    std::vector<Thread> threads(const Uuid& account, const MailFolder& folder);
    // Gone for good, with its contents; an unknown id changes nothing.
    void remove(const Uuid& account, const Uuid& id);
    // Delivers a draft. A mail already sent is left as it is (a retry never
    // delivers twice); a received mail, an unknown id or a draft without
    // recipients fails.
    void send(const Uuid& account, const Uuid& id);
    // `folder` archived, trash or a user folder, or nothing for the mail's
    // natural folder.
    void setFolder(const Uuid& account, const Uuid& id, const std::optional<MailFolder>& folder);
    void setRead(const Uuid& account, const Uuid& id, bool read);
    // Tests and benchmarks: `count` mails from `sender` to the account, put
    // into `folder` in one transaction, `perThread` to a thread (the newest
    // first), one minute apart going back from now, every third unread, each
    // with `body` as its body and `moreRecipients` further recipients of
    // random uids after the first. The sender is the account for its own
    // mail (sent); a user folder must exist. Answers the thread ids, newest
    // first.
    std::vector<Uuid> seed(const Uuid& account, const MailFolder& folder, int64_t count, int64_t perThread,
                           const Uuid& sender, const std::string& body, int64_t moreRecipients = 0);
    // The mail's contents file; null when the account has no such mail.
    // Only a draft's contents change.
    std::shared_ptr<ContentsFile> contents(const std::shared_ptr<Session>& session, const Uuid& id);

private:
    // The keys of the accounts whose profiles use the store in this process:
    // subjects are sealed to their owner's public key and open only here.
    void remember(const Uuid& account, const Crypto::BoxKeys& keys);
    static std::vector<uint8_t> sealSubject(const Crypto::Key& publicKey, const std::string& subject);
    // Parts sealed to an account's key: opened with its keys (known here),
    // or only sealed (a recipient's copy).
    ContentsFile::Sealer sealerOf(const Uuid& account);
    static ContentsFile::Sealer sealerTo(const Crypto::Key& publicKey);
    // A subject as the account keeps its own (subject_form 1).
    std::vector<uint8_t> keyedForOwner(const Uuid& account, const std::string& subject);
    // A keyed subject opened; blank when it does not open or is not UTF-8.
    static std::string keyedSubject(const Crypto::Key& key, std::span<const uint8_t> box);
    // Opened subjects by their sealed bytes.
    using Subjects = std::unordered_map<std::string, std::string>;
    // A row's subject when it needs no opening: kept in the clear, the
    // account's keys unknown here (blank), or opened before; `used` collects
    // the subjects a full read meets.
    std::optional<std::string> knownSubject(const Uuid& account, const SqliteStatement& row, int column, bool plain,
                                            Subjects* used);
    struct SealedSubject {
        size_t mail = 0;
        std::vector<uint8_t> sealed;
        std::string subject;
        int64_t seq = 0;
        bool opened = false;
    };
    // Opens each subject (blank when it does not open).
    static void openSubjects(const Crypto::BoxKeys& keys, std::vector<SealedSubject>& subjects);
    // `unsealed` collects the sealed subjects this read opened.
    // `expected` rows are made room for at once.
    std::vector<MailRecord> load(const Uuid& account, const char* condition, const std::string& value,
                                 Subjects* used = nullptr, std::vector<SealedSubject>* unsealed = nullptr,
                                 size_t expected = 0);
    // How often any connection changed a mail record (a counter the
    // database's triggers keep; -1 when it cannot be read).
    int64_t mailVersion();
    // Keeps the opened subjects keyed from now on; a row changed meanwhile
    // is left as it is, and a failure changes nothing. Answers the mail
    // version after these writes when nothing changed the mails since
    // `version`, else -1.
    int64_t keepKeyed(const Uuid& account, const std::vector<SealedSubject>& opened, int64_t version);
    // Every mail of the account, newest first, read again only after a write.
    std::shared_ptr<const std::vector<MailRecord>> loadAll(const Uuid& account);
    std::optional<MailRecord> loadOne(const Uuid& account, const Uuid& id);
    bool folderExists(const Uuid& account, const std::string& name);
    void require(bool condition, const std::string& message);
    void publish(const std::vector<Uuid>& accounts);

    std::shared_ptr<Service> m_service;
    std::mutex m_mutex;
    std::map<std::string, Crypto::BoxKeys> m_keys;
    // The key of each known account's keyed subjects.
    std::map<std::string, Crypto::Key> m_subjectKeys;
    // What the last full read of an account's mailbox found, so that list
    // queries (the folder counts, every folder's list, each change) do not
    // open every sealed subject again; the database keeps them sealed. The
    // mails hold while no connection, of any process, has changed a mail
    // record since (the mail version; writes to other tables of the
    // service's database leave them). A subject is kept by its sealed bytes, which
    // every rewrite of the row renews, so a kept one is never stale; each
    // full read keeps only those its rows still use.
    struct Opened {
        int64_t version = -1;
        std::shared_ptr<const std::vector<MailRecord>> mails;
        Subjects subjects;
    };
    std::map<std::string, Opened> m_opened;
    std::unique_ptr<SqliteDatabase> m_db;
};

} // namespace localcore
