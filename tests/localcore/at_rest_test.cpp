// What two profiles of one service leave on disk: a text, an attachment, a
// calendar entry and a mail, each carrying a unique marker, go from one
// profile to the other; afterwards no file under either profile or the
// service folder (databases, write-ahead logs and journals included) holds a
// marker in the clear, the service holds no key that opens the attachment,
// and the recipient still reads every marker. A profile database of an
// earlier build, with its contents in the clear, opens and is sealed.

#include "localcore/src/attachment_cipher.h"
#include "localcore/src/attachment_store.h"
#include "localcore/src/attachment_transfers.h"
#include "localcore/src/calendar_book.h"
#include "localcore/src/conversation_store.h"
#include "localcore/src/local_profile.h"
#include "localcore/src/mail_database.h"
#include "localcore/src/server_address.h"
#include "localcore/src/service_attachments.h"
#include "localcore/src/service_hub.h"
#include "localcore/src/sqlite_database.h"
#include "tests/support/test_registry.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>

using namespace localcore;

namespace {

const char* kAtRestServer = "https://at-rest.example";

// Unique markers: none of them occurs in a file by chance.
const std::string kTextMarker = "canary-text-7f3a91c2";
const std::string kAttachmentMarker = "canary-file-5b20e8d4.txt";
const std::string kCalendarMarker = "canary-calendar-c19d0a77";
const std::string kLocationMarker = "canary-place-4e6f1b39";
const std::string kMailMarker = "canary-mail-9a8c3e15";
const std::string kMailBodyMarker = "canary-body-3c71f0aa";
const std::string kMailPartMarker = "canary-part-e2b6490d.pdf";
const std::string kNotesMarker = "canary-notes-a4d8172b";

std::vector<uint8_t> utf8(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Every file under the folder (recursively) that holds the bytes.
QStringList filesHolding(const QString& folder, const QByteArray& needle)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

QByteArray spanBytes(std::span<const uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

bool waitFor(const std::function<bool()>& condition, const std::function<void()>& step = {})
{
    for (int round = 0; round < 250; ++round) {
        if (step)
            step();
        if (condition())
            return true;
        QTest::qWait(20);
    }
    return false;
}

} // namespace

class AtRestTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    // Hubs live as long as the process, as the core's does: a hub's watcher
    // thread, once stopped, may still be waking when the test object goes.
    // Held by statics, so leak checkers stay quiet.
    static inline ServiceHub* const s_hub = new ServiceHub;
    static inline ServiceHub* const s_laterHub = new ServiceHub;
    ServiceHub& m_hub = *s_hub;
    // A second process's hub.
    ServiceHub& m_laterHub = *s_laterHub;
    std::shared_ptr<Service> m_service;

    std::shared_ptr<Session> openProfile(ServiceHub& hub, const char* name)
    {
        const Service::SigninResult made = m_service->signup(
            {name, "User", std::nullopt, std::string(name), std::string(name) + "-Pass", std::nullopt});
        if (!made.ticket)
            throw std::runtime_error("sign-up failed");
        const std::shared_ptr<LocalProfile> profile = hub.profile(m_root.filePath(name).toStdString());
        profile->open(*made.ticket);
        return profile->session();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        qputenv("MERVANTA_SERVICE_DIR", QFile::encodeName(m_root.filePath("service")));
        m_service = m_hub.service(*ServerAddress::parse(kAtRestServer));
    }

    void cleanupTestCase()
    {
        m_hub.stopWatching();
        m_laterHub.stopWatching();
    }

    void nothingInTheClearBetweenTwoProfiles()
    {
        const std::shared_ptr<Session> ann = openProfile(m_hub, "ann");
        const std::shared_ptr<Session> ben = openProfile(m_hub, "ben");
        QVERIFY(ann && ben);
        ConversationStore& annChats = *ConversationStore::of(ann);
        ConversationStore& benChats = *ConversationStore::of(ben);

        // A text.
        annChats.send(ben->account(), ItemPayload::text(kTextMarker));

        // An attachment with a marked name and marked content.
        const std::string content = "content of " + kAttachmentMarker;
        bool given = false;
        const AttachmentRecord uploaded = AttachmentStore::create(
            *ann, "/some/folder/" + kAttachmentMarker,
            [&](std::vector<uint8_t>& chunk) {
                if (given)
                    return false;
                chunk.assign(content.begin(), content.end());
                given = true;
                return true;
            },
            {}, false);
        AttachmentTransfers::instance().start(ann, uploaded);
        QVERIFY(waitFor([&] { return AttachmentStore::isTransferComplete(*ann, uploaded.id); }));
        annChats.send(ben->account(), ItemPayload::attachment(uploaded.id, std::nullopt));

        // A calendar entry with notes on each side.
        for (const auto& session : {ann, ben}) {
            const Uuid entry = CalendarBook::add(*session, {Uuid(), kCalendarMarker, kLocationMarker, 1000, 2000});
            QVERIFY(!CalendarBook::contents(session, entry)->replaceBody(utf8(kNotesMarker)));
        }

        // A mail.
        const std::shared_ptr<MailDatabase> annMail = MailDatabase::of(*ann);
        const Uuid draft = annMail->create(ann->account(), std::nullopt, "draft");
        annMail->editFields(ann->account(), draft, {ann->account(), {ben->account()}, {}, {}, kMailMarker});
        const std::shared_ptr<ContentsFile> draftContents = annMail->contents(ann, draft);
        QVERIFY(!draftContents->replaceBody(utf8(kMailBodyMarker)));
        QVERIFY(!draftContents->append(kMailPartMarker, "application/pdf", utf8(kMailPartMarker)));
        annMail->send(ann->account(), draft);

        // The recipient has all of it, and can open the attachment.
        const auto benItems = [&] {
            std::vector<ConversationItemData> items;
            for (const ConversationStore::SharedItem& encoded : benChats.window(ann->account(), std::nullopt, 100).items) {
                ByteReader reader(encoded->item());
                items.push_back(ConversationItemData::readItem(reader));
            }
            return items;
        };
        QVERIFY(waitFor([&] { return benItems().size() == 2; }, [&] { benChats.receive(); }));
        QCOMPARE(benItems().front().payload.textContents(), std::optional(kTextMarker));
        QCOMPARE(benItems().back().payload.attachmentId(), std::optional(uploaded.id));
        const std::optional<AttachmentRecord> offered = AttachmentStore::offered(*ben, uploaded.id);
        QVERIFY(offered);
        QCOMPARE(offered->name, kAttachmentMarker);
        const AttachmentRecord downloading = AttachmentStore::receive(*ben, *offered);
        AttachmentTransfers::instance().start(ben, downloading);
        QVERIFY(waitFor([&] { return AttachmentStore::isTransferComplete(*ben, uploaded.id); }));
        const std::optional<AttachmentRecord> downloaded = AttachmentStore::find(*ben, uploaded.id);
        QCOMPARE(downloaded->name, kAttachmentMarker);
        QCOMPARE(spanBytes(AttachmentCipher::readAll(downloaded->key, AttachmentStore::filePath(*ben, uploaded.id))),
                 QByteArray::fromStdString(content));
        // The sender learns of the delivery (a receipt sealed to it).
        QVERIFY(waitFor(
            [&] {
                const std::vector<ConversationStore::SharedItem> items = annChats.window(ben->account(), std::nullopt, 2).items;
                return std::all_of(items.begin(), items.end(), [](const ConversationStore::SharedItem& encoded) {
                    ByteReader reader(encoded->item());
                    return ConversationItemData::readItem(reader).status == ConversationItemData::Delivered;
                });
            },
            [&] { annChats.receive(); }));

        const std::vector<MailRecord> inbox = MailDatabase::of(*ben)->mails(ben->account(), {MailFolder::Inbox, {}});
        QCOMPARE(inbox.size(), size_t(1));
        QCOMPARE(inbox.front().subject, kMailMarker);
        const std::shared_ptr<ContentsFile> received = MailDatabase::of(*ben)->contents(ben, inbox.front().id);
        QCOMPARE(std::get<std::vector<uint8_t>>(received->read(0)), utf8(kMailBodyMarker));
        QCOMPARE(std::get<std::vector<uint8_t>>(received->read(1)), utf8(kMailPartMarker));
        QCOMPARE(received->parts().size(), size_t(2));
        QCOMPARE(received->parts()[1].name, kMailPartMarker);
        QCOMPARE(received->parts()[1].mimeType, std::string("application/pdf"));
        QCOMPARE(received->parts()[1].size, int64_t(kMailPartMarker.size()));
        QCOMPARE(annMail->mail(ann->account(), draft)->subject, kMailMarker);
        const std::vector<CalendarBook::Entry> entries = CalendarBook::between(*ben, 0, 5000);
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(entries.front().title, kCalendarMarker);
        QCOMPARE(entries.front().location, std::optional(kLocationMarker));
        QCOMPARE(std::get<std::vector<uint8_t>>(CalendarBook::contents(ben, entries.front().id)->read(0)),
                 utf8(kNotesMarker));

        // Nothing of it in the clear, anywhere.
        for (const std::string& marker :
             {kTextMarker, kAttachmentMarker, kCalendarMarker, kLocationMarker, kMailMarker, kMailBodyMarker,
              kMailPartMarker, kNotesMarker})
            QCOMPARE(filesHolding(m_root.path(), QByteArray::fromStdString(marker)), QStringList());

        // The service holds the sealed file but nothing that opens it.
        const std::optional<ServiceAttachments::Record> held =
            ServiceAttachments::of(m_service->address())->find(uploaded.id);
        QVERIFY(held);
        QVERIFY(!held->legacyKey);
        QVERIFY(held->legacyName.empty());
        QCOMPARE(filesHolding(m_root.filePath("service"), spanBytes(uploaded.key)), QStringList());
        // Nor the profiles: the key is sealed there too.
        QCOMPARE(filesHolding(m_root.path(), spanBytes(uploaded.key)), QStringList());
    }

    // A delivery is sealed to its recipient: another account's keys do not
    // open it, and a body that does not open is dropped unapplied.
    void deliveriesOpenOnlyForTheirRecipient()
    {
        const std::shared_ptr<Session> cleo = openProfile(m_hub, "cleo");
        const std::shared_ptr<Session> dan = openProfile(m_hub, "dan");
        std::shared_ptr<DeliveryQueue> queue = DeliveryQueue::of(*m_service);
        const std::vector<uint8_t> body{1, 2, 3};
        queue->post(cleo->account(), {dan->account()}, DeliveryQueue::Receipt, Uuid::random(), std::nullopt, body);
        const std::vector<DeliveryQueue::Delivery> wrongKeys = queue->waiting(dan->account(), cleo->boxKeys());
        QCOMPARE(wrongKeys.size(), size_t(1));
        QVERIFY(!wrongKeys.front().readable);
        const std::vector<DeliveryQueue::Delivery> waiting = queue->waiting(dan->account(), dan->boxKeys());
        QVERIFY(waiting.front().readable);
        QCOMPARE(waiting.front().body, body);
        queue->remove({waiting.front().seq});

        // An account that has published no key gets no item: it waits.
        const Service::SigninResult keyless =
            m_service->signup({"Eve", "User", std::nullopt, std::string("eve"), std::string("eve-Pass"), std::nullopt});
        QVERIFY(keyless.ticket);
        QVERIFY_THROWS_EXCEPTION(DeliveryQueue::NoKey,
                                 queue->post(cleo->account(), {keyless.ticket->account}, DeliveryQueue::Item,
                                             Uuid::random(), std::nullopt, body));
    }

    // A profile of an earlier build kept payloads, replies, reactions,
    // calendar titles and attachment facts in the clear and had no key pair:
    // it opens with everything readable, and afterwards holds none of it in
    // the clear.
    void earlierProfilesOpenAndAreSealed()
    {
        const std::shared_ptr<Session> fay = openProfile(m_hub, "fay");
        const std::shared_ptr<Session> gus = openProfile(m_hub, "gus");
        const std::string oldText = "legacy-text-2d94b7e0";
        const std::string oldReaction = "legacy-reaction-61fa";
        const std::string oldTitle = "legacy-title-83c5aa10";
        const std::string oldName = "legacy-name-0be4d2f6.bin";
        ConversationStore& store = *ConversationStore::of(fay);
        const Uuid item = store.append(gus->account(), {.payload = ItemPayload::text(oldText), .sender = gus->account()});
        store.react(gus->account(), item, oldReaction);
        const std::string oldNotes = "legacy-notes-5e0c93d1";
        const Uuid entry = CalendarBook::add(*fay, {Uuid(), oldTitle, std::nullopt, 10, 20});
        QVERIFY(!CalendarBook::contents(fay, entry)->replaceBody(utf8(oldNotes)));
        bool given = false;
        const AttachmentRecord file = AttachmentStore::create(
            *fay, oldName,
            [&](std::vector<uint8_t>& chunk) {
                chunk.assign(3, 'x');
                return !std::exchange(given, true);
            },
            {}, false);
        fay->close();

        // Turn the database back into what an earlier build wrote.
        const std::filesystem::path dataDir = m_root.filePath("fay").toStdString() + "/core";
        {
            std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(dataDir / "account.db", false);
            const auto unseal = [&](const std::string& table, const std::string& column) {
                std::vector<std::pair<int64_t, std::vector<uint8_t>>> rows;
                SqliteStatement select = db->prepare("SELECT rowid, " + column + " FROM " + table + " WHERE " +
                                                     column + " IS NOT NULL");
                while (select.step())
                    rows.emplace_back(select.integer(0), *Crypto::open(fay->key(), select.blob(1)));
                for (const auto& [rowid, plain] : rows) {
                    const bool text = column != "payload" && column != "reply" && column != "bytes";
                    SqliteStatement update =
                        db->prepare("UPDATE " + table + " SET " + column + " = ?2 WHERE rowid = ?1");
                    update.bind(1, rowid);
                    if (text)
                        update.bind(2, std::string(plain.begin(), plain.end()));
                    else
                        update.bind(2, std::span<const uint8_t>(plain));
                    update.run();
                }
            };
            // Payloads lay in the item rows.
            db->exec("ALTER TABLE conversation_items ADD COLUMN payload BLOB");
            db->exec("UPDATE conversation_items SET payload ="
                     " (SELECT payload FROM conversation_payloads p WHERE p.seq = conversation_items.seq)");
            db->exec("DROP TRIGGER conversation_items_payload_dropped");
            db->exec("DROP TABLE conversation_payloads");
            unseal("conversation_items", "payload");
            unseal("conversation_reactions", "reaction");
            unseal("calendar_entries", "title");
            for (const char* column : {"name", "mime", "bytes"})
                unseal("calendar_parts", column);
            db->prepare("UPDATE attachments SET name = ?1, size = 3, mimetype = 'application/octet-stream', facts = NULL")
                .bind(1, oldName)
                .run();
            db->exec("ALTER TABLE attachments DROP COLUMN facts");
            db->exec("ALTER TABLE account DROP COLUMN box_public");
            db->exec("ALTER TABLE account DROP COLUMN box_secret");
            db->exec("PRAGMA user_version = 0");
            db->checkpoint();
        }
        // As another process finds it: a copy of the folder that nothing
        // holds open.
        const std::filesystem::path copy = m_root.filePath("fay-later").toStdString();
        std::filesystem::copy(m_root.filePath("fay").toStdString(), copy, std::filesystem::copy_options::recursive);
        QVERIFY(!filesHolding(m_root.filePath("fay-later"), QByteArray::fromStdString(oldText)).isEmpty());

        const std::shared_ptr<LocalProfile> profile = m_laterHub.profile(copy);
        QCOMPARE(profile->state(), LocalProfile::State::Open);
        const std::shared_ptr<Session> reopened = profile->session();
        ConversationStore& reread = *ConversationStore::of(reopened);
        const ConversationStore::SharedItem stored = reread.window(gus->account(), std::nullopt, 10).items.front();
        ByteReader reader(stored->item());
        const ConversationItemData data = ConversationItemData::readItem(reader);
        QCOMPARE(data.payload.textContents(), std::optional(oldText));
        QCOMPARE(data.reactions.size(), size_t(1));
        QCOMPARE(data.reactions.front().second, oldReaction);
        QCOMPARE(CalendarBook::between(*reopened, 0, 100).front().title, oldTitle);
        QCOMPARE(std::get<std::vector<uint8_t>>(CalendarBook::contents(reopened, entry)->read(0)), utf8(oldNotes));
        QCOMPARE(AttachmentStore::find(*reopened, file.id)->name, oldName);
        QCOMPARE(AttachmentStore::find(*reopened, file.id)->size, int64_t(3));
        // It has a key pair now, published for others to seal to.
        QCOMPARE(m_service->publicKey(reopened->account()), std::optional(reopened->boxKeys().publicKey));
        for (const std::string& marker : {oldText, oldReaction, oldTitle, oldName, oldNotes})
            QCOMPARE(filesHolding(m_root.filePath("fay-later"), QByteArray::fromStdString(marker)), QStringList());
    }

    // Listings come from what the last full read of the mailbox opened
    // (the file keeps every subject sealed); a write made since, through
    // the store or by another connection to the file, shows in the next one.
    void mailListsFollowEveryWrite()
    {
        const std::shared_ptr<Session> hal = openProfile(m_hub, "hal");
        const std::shared_ptr<Session> ivy = openProfile(m_hub, "ivy");
        // One store for both: each profile's use makes its key known.
        const std::shared_ptr<MailDatabase> store = MailDatabase::of(*hal);
        QCOMPARE(MailDatabase::of(*ivy), store);
        const MailFolder drafts{MailFolder::Draft, {}};
        const MailFolder sent{MailFolder::Sent, {}};
        const MailFolder inbox{MailFolder::Inbox, {}};
        const MailFolder archive{MailFolder::Archived, {}};
        const auto subjects = [&store](const Session& session, const MailFolder& folder) {
            std::vector<std::string> found;
            for (const MailRecord& mail : store->mails(session.account(), folder))
                found.push_back(mail.subject);
            return found;
        };
        using Subjects = std::vector<std::string>;

        const Uuid draft = store->create(hal->account(), std::nullopt, "First");
        QCOMPARE(subjects(*hal, drafts), Subjects{"First"});
        QCOMPARE(subjects(*hal, drafts), Subjects{"First"});
        store->editFields(hal->account(), draft, {hal->account(), {ivy->account()}, {}, {}, "Second"});
        QCOMPARE(subjects(*hal, drafts), Subjects{"Second"});
        store->send(hal->account(), draft);
        QCOMPARE(subjects(*hal, drafts), Subjects{});
        QCOMPARE(subjects(*hal, sent), Subjects{"Second"});

        QCOMPARE(subjects(*ivy, inbox), Subjects{"Second"});
        const Uuid copy = store->mails(ivy->account(), inbox).front().id;
        QVERIFY(store->mails(ivy->account(), inbox).front().unread);
        store->setRead(ivy->account(), copy, true);
        QVERIFY(!store->mails(ivy->account(), inbox).front().unread);
        store->setFolder(ivy->account(), copy, archive);
        QCOMPARE(subjects(*ivy, inbox), Subjects{});
        QCOMPARE(store->threads(ivy->account(), archive).front().mails.front().id, copy);

        // Another connection (another process's service) marks it unread.
        {
            const std::filesystem::path file = std::filesystem::path(m_root.filePath("service").toStdString())
                                               / m_service->address().folderName() / "service.db";
            std::unique_ptr<SqliteDatabase> other = SqliteDatabase::open(file, false);
            other->prepare("UPDATE mail_messages SET unread = 1 WHERE id = ?1").bind(1, copy.toString()).run();
        }
        QVERIFY(store->mails(ivy->account(), archive).front().unread);
        QVERIFY(store->threads(ivy->account(), archive).front().mails.front().unread);
        const auto archived = [&] {
            for (const MailDatabase::FolderEntry& entry : store->folders(ivy->account())) {
                if (entry.folder == archive)
                    return entry.count;
            }
            return uint64_t(0);
        };
        QCOMPARE(archived(), uint64_t(1));

        store->remove(ivy->account(), copy);
        QCOMPARE(subjects(*ivy, archive), Subjects{});
        QCOMPARE(archived(), uint64_t(0));

        // Writes of another connection to other tables of the file change
        // no listing; its removal of a mail shows in the next one.
        const std::filesystem::path file = std::filesystem::path(m_root.filePath("service").toStdString())
                                           / m_service->address().folderName() / "service.db";
        std::unique_ptr<SqliteDatabase> other = SqliteDatabase::open(file, false);
        other->prepare("INSERT INTO mail_folders(account, name) VALUES(?1, 'Elsewhere')")
            .bind(1, ivy->account().toString())
            .run();
        QCOMPARE(subjects(*hal, sent), Subjects{"Second"});
        other->prepare("DELETE FROM mail_messages WHERE account = ?1").bind(1, hal->account().toString()).run();
        QCOMPARE(subjects(*hal, sent), Subjects{});
    }

    // A read that opens many subjects at once (shared out among threads):
    // each mail has its own subject, in its place, and one that does not
    // open is blank.
    void manySealedSubjectsOpenInPlace()
    {
        const std::shared_ptr<Session> kit = openProfile(m_hub, "kit");
        const std::shared_ptr<MailDatabase> store = MailDatabase::of(*kit);
        const MailFolder inbox{MailFolder::Inbox, {}};
        constexpr int kMails = 1500;
        store->seed(kit->account(), inbox, kMails, 3, Uuid::random(), "<p>x</p>");
        std::vector<MailRecord> mails = store->mails(kit->account(), inbox);
        QCOMPARE(int(mails.size()), kMails);
        // Newest first: "Mail 1" is the newest.
        for (int i = 0; i < kMails; ++i)
            QCOMPARE(mails[size_t(i)].subject, "Mail " + std::to_string(i + 1));

        // Another connection spoils one sealed subject: the next read opens
        // only that one again, and it reads blank.
        const std::string spoiled = mails[700].id.toString();
        {
            const std::filesystem::path file = std::filesystem::path(m_root.filePath("service").toStdString())
                                               / m_service->address().folderName() / "service.db";
            std::unique_ptr<SqliteDatabase> other = SqliteDatabase::open(file, false);
            other->prepare("UPDATE mail_messages SET subject = x'00' WHERE id = ?1").bind(1, spoiled).run();
        }
        mails = store->mails(kit->account(), inbox);
        QCOMPARE(int(mails.size()), kMails);
        for (int i = 0; i < kMails; ++i)
            QCOMPARE(mails[size_t(i)].subject, i == 700 ? std::string() : "Mail " + std::to_string(i + 1));
    }

    // A subject delivered sealed to its owner's public key is kept under
    // the owner's subject key once the owner has read it, and reads the
    // same from then on; the owner's own subjects are keyed when written.
    void sealedSubjectsAreKeptKeyedAfterTheFirstRead()
    {
        const std::shared_ptr<Session> lee = openProfile(m_hub, "lee");
        const std::shared_ptr<Session> max = openProfile(m_hub, "max");
        const std::shared_ptr<MailDatabase> store = MailDatabase::of(*lee);
        QCOMPARE(MailDatabase::of(*max), store);
        const Uuid draft = store->create(lee->account(), std::nullopt, "Draft");
        store->editFields(lee->account(), draft, {lee->account(), {max->account()}, {}, {}, "Keyed subject"});
        store->send(lee->account(), draft);

        const std::filesystem::path file = std::filesystem::path(m_root.filePath("service").toStdString())
                                           / m_service->address().folderName() / "service.db";
        std::unique_ptr<SqliteDatabase> other = SqliteDatabase::open(file, false);
        const auto forms = [&other](const Session& session) {
            std::vector<int64_t> found;
            SqliteStatement select =
                other->prepare("SELECT subject_form FROM mail_messages WHERE account = ?1 ORDER BY seq");
            select.bind(1, session.account().toString());
            while (select.step())
                found.push_back(select.integer(0));
            return found;
        };
        QCOMPARE(forms(*lee), std::vector<int64_t>{1});
        QCOMPARE(forms(*max), std::vector<int64_t>{0});

        const MailFolder inbox{MailFolder::Inbox, {}};
        QCOMPARE(store->mails(max->account(), inbox).front().subject, std::string("Keyed subject"));
        QCOMPARE(forms(*max), std::vector<int64_t>{1});
        // Another connection's write makes the next read read every row
        // again: the keyed subject opens.
        other->prepare("UPDATE mail_messages SET unread = 0 WHERE account = ?1").bind(1, max->account().toString()).run();
        QCOMPARE(store->mails(max->account(), inbox).front().subject, std::string("Keyed subject"));
        QVERIFY(!store->mails(max->account(), inbox).front().unread);
        QCOMPARE(filesHolding(m_root.filePath("service"), "Keyed subject"), QStringList());
    }

    // Signing out writes on the connection the stores write through. A
    // store's transaction under way on another thread when the sign-out
    // comes, and rolled back afterwards, must not take the sign-out's write
    // with it: the next start would open the account again.
    void signingOutOutlivesATransactionRolledBackBesideIt()
    {
        const std::shared_ptr<Session> session = openProfile(m_hub, "ned");
        const std::shared_ptr<LocalProfile> profile = m_hub.profile(m_root.filePath("ned").toStdString());
        std::promise<void> begun;
        std::thread store([&] {
            std::lock_guard lock(session->mutex());
            try {
                session->db().transaction([&] {
                    session->db().exec("UPDATE account SET server = server WHERE id = 1");
                    begun.set_value();
                    // Until the sign-out has closed the session. One that
                    // waits for this transaction, as it must, cannot: then
                    // the wait ends after half a second.
                    for (int round = 0; round < 50 && !session->isClosed(); ++round)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    throw std::runtime_error("rolled back");
                });
            } catch (const std::runtime_error&) {
            }
        });
        begun.get_future().wait();
        profile->signout(false);
        store.join();
        QVERIFY(session->isClosed());

        // What the next start reads.
        std::unique_ptr<SqliteDatabase> db =
            SqliteDatabase::open(std::filesystem::path(m_root.filePath("ned").toStdString()) / "core" / "account.db",
                                 false);
        SqliteStatement select = db->prepare("SELECT signed_in FROM account WHERE id = 1");
        QVERIFY(select.step());
        QCOMPARE(select.integer(0), int64_t(0));
    }
};

MERVANTA_TEST_GUILESS_MAIN(AtRestTest)
#include "at_rest_test.moc"
